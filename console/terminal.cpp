#include "console/terminal.h"

#include <cerrno>

#include "console/input.h"

// A byte through stdio, the same on every platform.
static void readByte(InputSource& in)
{
    errno = 0;
    const int c = std::getc(in.file);
    if (c != EOF) {
        in.bytes[in.end++] = static_cast<char>(c);
        return;
    }
    in.ended = true;
    if (std::ferror(in.file))
        in.error = errno != 0 ? errno : EIO;
}

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX // keep std::min from the windows.h macro
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>

static HANDLE handleOf(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

bool isWideConsole(std::FILE* stream)
{
    DWORD mode = 0; // GetConsoleMode fails on files and pipes
    return GetConsoleMode(handleOf(stream), &mode) != 0;
}

// A console shows UTF-16 right in any code page, so every console takes that
// path; files and pipes keep the bytes.
OutputForm chooseOutputForm(std::FILE* out)
{
    return isWideConsole(out) ? OutputForm::WideConsole : OutputForm::ShiftJis;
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
                                         &written, nullptr)) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(take);
    }
    return true;
}

// A console gives its input as UTF-16 whatever its code page (a byte read in
// code page 65001 loses every character outside ASCII), a line at a time.
void readInput(InputSource& in)
{
    if (!in.wideConsole) {
        readByte(in);
        return;
    }
    std::array<char16_t, kConsoleReadUnits> units;
    const std::size_t room = (in.bytes.size() - in.end - 3) / 3;
    DWORD count = 0;
    if (!ReadConsoleW(handleOf(in.file), units.data(),
                      static_cast<DWORD>(std::min(units.size(), room)), &count, nullptr)) {
        in.ended = true;
        in.error = EIO;
        return;
    }
    in.end += convertConsoleInput(in.console, {units.data(), count}, in.bytes.data() + in.end);
    if (count == 0 || in.console.ended)
        in.ended = true;
}
#else
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>
#include <unistd.h>

static bool isTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

static bool containsIgnoringCase(std::string_view text, std::string_view lowerCaseWord)
{
    const auto same = [](char c, char lower) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
    };
    return std::search(text.begin(), text.end(), lowerCaseWord.begin(), lowerCaseWord.end(),
                       same) != text.end();
}

// A locale that names UTF-8 but is not installed here (as in most containers,
// or LC_CTYPE=UTF-8 from a Mac over ssh) still says what the terminal shows;
// tmux and less read the variables themselves in that case too.
static bool localeNamesUtf8()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return containsIgnoringCase(value, "utf-8") || containsIgnoringCase(value, "utf8");
    }
    return false;
}

// As less and lv decide: the character set of the user's locale is what the
// terminal shows. The program itself goes on in the "C" locale.
OutputForm chooseOutputForm(std::FILE* out)
{
    if (!isTerminal(out))
        return OutputForm::ShiftJis;
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr)
        utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    else
        utf8 = localeNamesUtf8();
    std::setlocale(LC_CTYPE, "C");
    return utf8 ? OutputForm::Utf8 : OutputForm::ShiftJis;
}

bool writeOutput(std::FILE* out, OutputForm, std::string_view bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

bool isWideConsole(std::FILE*)
{
    return false;
}

void readInput(InputSource& in)
{
    readByte(in);
}
#endif
