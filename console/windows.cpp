// The Windows side of the streams: a stream is a C runtime stream in text
// mode, or a console, which is read and written as UTF-16 so that every code
// page reads and shows alike.
#include <algorithm>
#include <array>
#include <cerrno>

#include <io.h>
#include <windows.h>

#include "console/console_input.h"
#include "console/streams.h"

namespace {

// How many UTF-16 units one console read asks for at most.
constexpr std::size_t kConsoleReadUnits = 256;
static_assert(consoleBytesFor(1) <= kLeastReadRoom);

// Standard input, when it is a console: read as UTF-16, with what one read
// leaves to the next. One program has one standard input.
struct ConsoleInput {
    bool wide = false;
    ConsoleInputState state;
};
ConsoleInput consoleInput;

HANDLE handleOf(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

bool isConsole(std::FILE* stream)
{
    DWORD mode = 0; // GetConsoleMode fails on files and pipes
    return GetConsoleMode(handleOf(stream), &mode) != 0;
}

// UTF-8 to the console, piece by piece, never splitting a character; each line
// feed goes out as CR LF, as the text mode would write it.
bool writeToConsole(std::FILE* out, std::string_view bytes)
{
    constexpr std::size_t kPiece = 1024;
    // Static, off the stack: 6 KiB of locals would be probed page by page
    // (__chkstk) on every write; one thread writes, so one copy serves.
    static std::array<wchar_t, kPiece> wide;
    static std::array<wchar_t, 2 * kPiece> lines; // every unit may be a line feed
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
        if (count == 0) {
            errno = EIO;
            return false;
        }
        // A console may take part of a piece; what it did not take is written
        // again, and a write that takes nothing is a failure, not a wait.
        for (const wchar_t* rest = lines.data(); length > 0;) {
            DWORD written = 0;
            if (!WriteConsoleW(handleOf(out), rest, static_cast<DWORD>(length), &written,
                               nullptr) ||
                written == 0 || written > length) {
                errno = EIO;
                return false;
            }
            rest += written;
            length -= written;
        }
        bytes.remove_prefix(take);
    }
    return true;
}

// A console gives its input as UTF-16 whatever its code page (a byte read in
// code page 65001 loses every character outside ASCII), a line at a time.
StreamRead readFromConsole(std::FILE* in, char* bytes, std::size_t room)
{
    std::array<char16_t, kConsoleReadUnits> units;
    const auto asked = static_cast<DWORD>(std::min(units.size(), consoleUnitsFor(room)));
    // A read of nothing but carriage returns, or of half a surrogate pair,
    // gives no bytes yet: read on.
    while (!consoleInput.state.ended) {
        DWORD count = 0;
        if (!ReadConsoleW(handleOf(in), units.data(), asked, &count, nullptr))
            return {0, EIO};
        const std::size_t size =
            convertConsoleInput(consoleInput.state, {units.data(), count}, bytes);
        if (size > 0)
            return {size, 0};
    }
    return {};
}

} // namespace

// A console shows UTF-16 right in any code page, so every console gets the
// UTF-8 texts, handed over as UTF-16; files and pipes keep the bytes.
OutputForm chooseOutputForm(std::FILE* out)
{
    return isConsole(out) ? OutputForm::Utf8 : OutputForm::ShiftJis;
}

// Only a console is given the UTF-8 form here (chooseOutputForm).
bool writeBytes(std::FILE* out, OutputForm form, std::string_view bytes)
{
    if (form == OutputForm::Utf8)
        return writeToConsole(out, bytes);
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

void startReading(std::FILE* in)
{
    consoleInput = {isConsole(in), {}};
}

// Files and pipes a byte at a time through the C runtime's text mode, which
// turns CR LF into LF and ends the input at a Ctrl+Z byte. Its streams block,
// so a read never waits to be made again.
StreamRead readBytes(std::FILE* in, char* bytes, std::size_t room)
{
    if (consoleInput.wide)
        return readFromConsole(in, bytes, room);
    return readByte(in, bytes, nullptr);
}
