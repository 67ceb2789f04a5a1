#include "console/output.h"

#include <cassert>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

// Writes the bytes as the form needs them; false, with errno saying why, if
// the write failed.
#ifdef _WIN32
static bool writeBytes(std::FILE* file, OutputForm form, std::string_view bytes)
{
    if (form != OutputForm::WideConsole)
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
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
        if (count == 0 || !WriteConsoleW(windowsHandleOf(file), lines.data(),
                                         static_cast<DWORD>(length), &written, nullptr)) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(take);
    }
    return true;
}
#elif defined(__EMSCRIPTEN__)
// Hands the bytes to the terminal on the page and waits until it has taken
// them, so that a long pass neither floods it nor keeps Ctrl+C from being seen.
EM_ASYNC_JS(void, showOnPage, (const char* bytes, int size),
            { await Module.showOutput(HEAPU8.slice(bytes, bytes + size)); });

static bool writeBytes(std::FILE*, OutputForm, std::string_view bytes)
{
    showOnPage(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}
#else
static bool writeBytes(std::FILE* file, OutputForm, std::string_view bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}
#endif

void startOutput(Output& out, std::FILE* file)
{
    out.file = file;
    out.form = chooseOutputForm(file);
    std::setvbuf(file, nullptr, _IONBF, 0);
}

bool flushOutput(Output& out)
{
    if (out.error == 0) {
        errno = 0;
        if (!writeBytes(out.file, out.form, {out.pending.data(), out.size}) ||
            std::fflush(out.file) != 0)
            out.error = errno != 0 ? errno : EIO;
    }
    out.size = 0;
    return out.error == 0;
}

void makeRoom(Output& out, std::size_t bytes)
{
    if (out.pending.size() - out.size < bytes)
        flushOutput(out);
}

void writeText(Output& out, std::string_view text)
{
    makeRoom(out, text.size());
    assert(out.size + text.size() <= out.pending.size());
    text.copy(out.pending.data() + out.size, text.size());
    out.size += text.size();
}
