#include "console/input.h"

#include <algorithm>
#include <cassert>
#include <cerrno>

#include "console/terminal.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace {

std::size_t appendUtf8(char32_t code, char* bytes)
{
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code < 0x80) {
        bytes[0] = byte(code);
        return 1;
    }
    if (code < 0x800) {
        bytes[0] = byte(0xc0 | code >> 6);
        bytes[1] = byte(0x80 | (code & 0x3f));
        return 2;
    }
    if (code < 0x10000) {
        bytes[0] = byte(0xe0 | code >> 12);
        bytes[1] = byte(0x80 | (code >> 6 & 0x3f));
        bytes[2] = byte(0x80 | (code & 0x3f));
        return 3;
    }
    bytes[0] = byte(0xf0 | code >> 18);
    bytes[1] = byte(0x80 | (code >> 12 & 0x3f));
    bytes[2] = byte(0x80 | (code >> 6 & 0x3f));
    bytes[3] = byte(0x80 | (code & 0x3f));
    return 4;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

constexpr char32_t kReplacement = 0xfffd; // half a surrogate pair stands for nothing

} // namespace

std::size_t convertConsoleInput(ConsoleInputState& state, std::u16string_view units, char* bytes)
{
    std::size_t size = 0;
    if (units.empty() && !state.ended) {
        if (state.highSurrogate != 0)
            size += appendUtf8(kReplacement, bytes);
        state.highSurrogate = 0;
        state.ended = true;
    }
    for (const char16_t unit : units) {
        if (state.ended)
            break;
        if (state.highSurrogate != 0) {
            const char16_t high = state.highSurrogate;
            state.highSurrogate = 0;
            if (isLowSurrogate(unit)) {
                const char32_t code = 0x10000 + ((char32_t{high} - 0xd800) << 10) + (unit - 0xdc00);
                size += appendUtf8(code, bytes + size);
                continue;
            }
            size += appendUtf8(kReplacement, bytes + size);
        }
        if (unit == u'\x1a' && state.atLineStart) {
            state.ended = true;
            break;
        }
        if (unit == u'\r')
            continue;
        state.atLineStart = unit == u'\n';
        if (isHighSurrogate(unit))
            state.highSurrogate = unit;
        else
            size += appendUtf8(isLowSurrogate(unit) ? kReplacement : unit, bytes + size);
    }
    assert(size <= consoleBytesFor(units.size()));
    return size;
}

#ifndef __EMSCRIPTEN__
// A byte through stdio, the same on POSIX and Windows. Files, pipes and POSIX
// terminals are read a byte at a time, so nothing past the look-ahead is taken.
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
#endif

// Adds at least one byte to the unread bytes, or marks the input ended, with
// the errno of a failed read kept.
#ifdef _WIN32
// A console gives its input as UTF-16 whatever its code page (a byte read in
// code page 65001 loses every character outside ASCII), a line at a time.
static void readInput(InputSource& in)
{
    if (!in.wideConsole) {
        readByte(in);
        return;
    }
    std::array<char16_t, kConsoleReadUnits> units;
    const std::size_t room = (in.bytes.size() - in.end - 3) / 3;
    DWORD count = 0;
    if (!ReadConsoleW(windowsHandleOf(in.file), units.data(),
                      static_cast<DWORD>(std::min(units.size(), room)), &count, nullptr)) {
        in.ended = true;
        in.error = EIO;
        return;
    }
    in.end += convertConsoleInput(in.console, {units.data(), count}, in.bytes.data() + in.end);
    if (in.console.ended)
        in.ended = true;
}
#elif defined(__EMSCRIPTEN__)
// The page's line editor hands over what was typed, a line at a time, as
// UTF-8, and the program waits for it without blocking the page (Asyncify).
// No bytes: the input has ended (Ctrl+D on an empty line).
EM_ASYNC_JS(int, readTypedBytes, (char* bytes, int room), {
    const typed = await Module.takeTyped(room);
    HEAPU8.set(typed, bytes);
    return typed.length;
});

static void readInput(InputSource& in)
{
    const int count =
        readTypedBytes(in.bytes.data() + in.end, static_cast<int>(in.bytes.size() - in.end));
    if (count > 0)
        in.end += static_cast<std::size_t>(count);
    else
        in.ended = true;
}
#else
static void readInput(InputSource& in)
{
    readByte(in);
}
#endif

void startInput(InputSource& in, std::FILE* file)
{
    in.file = file;
    in.wideConsole = isWideConsole(file);
}

int peekByte(InputSource& in, std::size_t ahead)
{
    while (in.end - in.start <= ahead) {
        if (in.ended)
            return EOF;
        if (in.start > 0) { // keep the unread bytes at the front
            std::copy(in.bytes.begin() + static_cast<std::ptrdiff_t>(in.start),
                      in.bytes.begin() + static_cast<std::ptrdiff_t>(in.end), in.bytes.begin());
            in.end -= in.start;
            in.start = 0;
        }
        readInput(in);
    }
    return static_cast<unsigned char>(in.bytes[in.start + ahead]);
}

void takeBytes(InputSource& in, std::size_t count)
{
    assert(count <= in.end - in.start);
    in.start += count;
}
