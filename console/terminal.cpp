#include "console/terminal.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX // keep std::min from the windows.h macro
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>

bool isTerminal(std::FILE* stream)
{
    return _isatty(_fileno(stream)) != 0;
}

static HANDLE handleOf(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// A console shows UTF-16 right in any code page, so every console takes that
// path; files and pipes (where GetConsoleMode fails) keep the bytes.
OutputForm chooseOutputForm(std::FILE* out)
{
    DWORD mode = 0;
    return GetConsoleMode(handleOf(out), &mode) ? OutputForm::WideConsole : OutputForm::ShiftJis;
}

bool writeOutput(std::FILE* out, OutputForm form, std::string_view bytes)
{
    if (form != OutputForm::WideConsole)
        return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Piece by piece, never splitting a UTF-8 character; each line feed goes
    // out as CR LF, as the text mode would write it.
    constexpr std::size_t kPiece = 1024;
    static std::array<wchar_t, kPiece> wide;
    static std::array<wchar_t, 2 * kPiece> lines;
    while (!bytes.empty()) {
        std::size_t take = std::min(bytes.size(), kPiece);
        for (int back = 0; back < 3 && take < bytes.size() &&
                           (static_cast<unsigned char>(bytes[take]) & 0xc0) == 0x80;
             ++back)
            --take;
        const int count = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(take),
                                              wide.data(), static_cast<int>(wide.size()));
        std::size_t length = 0;
        for (int i = 0; i < count; ++i) {
            if (wide[i] == L'\n')
                lines[length++] = L'\r';
            lines[length++] = wide[i];
        }
        DWORD written = 0;
        if (count == 0 || !WriteConsoleW(handleOf(out), lines.data(), static_cast<DWORD>(length),
                                         &written, nullptr))
            return false;
        bytes.remove_prefix(take);
    }
    return true;
}
#else
#include <clocale>
#include <cstring>

#include <langinfo.h>
#include <unistd.h>

bool isTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

// As less and lv decide: the character set of the user's locale is what the
// terminal shows. The program itself goes on in the "C" locale.
OutputForm chooseOutputForm(std::FILE* out)
{
    if (!isTerminal(out))
        return OutputForm::ShiftJis;
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    return utf8 ? OutputForm::Utf8 : OutputForm::ShiftJis;
}

bool writeOutput(std::FILE* out, OutputForm, std::string_view bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}
#endif
