// The input side: the bytes of standard input with as much look-ahead as a
// full-width character needs, read from a file or pipe as they are, and from a
// Windows console as UTF-8. The platform reads, each in its POSIX, Windows and
// web forms, live behind it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

// What a console read of UTF-16 units carries over to the next read.
struct ConsoleInputState {
    bool atLineStart = true;
    bool ended = false;       // Ctrl+Z began a line, or a read gave nothing: nothing more counts
    char16_t highSurrogate{}; // the first half of a pair cut by the end of a read
};

// How many UTF-16 units one console read asks for.
constexpr std::size_t kConsoleReadUnits = 256;

// The most UTF-8 bytes that convertConsoleInput makes of `units` UTF-16 units.
constexpr std::size_t consoleBytesFor(std::size_t units)
{
    return 3 * units + 3;
}

// Turns UTF-16 read from a Windows console into the bytes the reader sees, as
// the C runtime's text mode would: UTF-8, each carriage return dropped, and the
// input ended by Ctrl+Z at the start of a line. A read of no units is the end of
// the input, which a pending half of a surrogate pair cannot outlast. Writes at most
// consoleBytesFor(units.size()) bytes to `bytes` and returns how many.
std::size_t convertConsoleInput(ConsoleInputState& state, std::u16string_view units, char* bytes);

struct InputSource {
    std::FILE* file = nullptr;
    bool wideConsole = false; // a Windows console: read as UTF-16
    ConsoleInputState console;
    // Read, not yet taken: [start, end). Room for one console read after the
    // look-ahead left over from the last.
    std::array<char, consoleBytesFor(kConsoleReadUnits) + 8> bytes{};
    std::size_t start = 0;
    std::size_t end = 0;
    bool ended = false; // the input has ended, or a read failed
    int error = 0;      // the errno of the read that failed; 0 if none did
};

// Reads `file` from here on.
void startInput(InputSource& in, std::FILE* file);

// The byte `ahead` places past the next one, reading as far as needed; EOF if
// the input ends (or fails) first.
int peekByte(InputSource& in, std::size_t ahead);

// Takes `count` bytes, all of which peekByte has seen.
void takeBytes(InputSource& in, std::size_t count);
