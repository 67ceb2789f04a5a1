// What the console read of a Windows program becomes: UTF-16 from the
// console, turned into the bytes the reader sees. Platform-free, so that it is
// tested on every platform; only the Windows side of the streams calls it.
#pragma once

#include <cstddef>
#include <string_view>

// What a console read of UTF-16 units carries over to the next read.
struct ConsoleInputState {
    bool atLineStart = true;
    bool ended = false;       // Ctrl+Z began a line, or a read gave nothing: nothing more counts
    char16_t highSurrogate{}; // the first half of a pair cut by the end of a read
};

// UTF-8 takes at most three bytes a unit (a pair of surrogates, four for two
// units); a high surrogate pending from the read before may add U+FFFD.
constexpr std::size_t kBytesPerUnit = 3;
constexpr std::size_t kPendingReplacementBytes = 3;

// The most UTF-8 bytes that convertConsoleInput makes of `units` UTF-16 units.
constexpr std::size_t consoleBytesFor(std::size_t units)
{
    return kBytesPerUnit * units + kPendingReplacementBytes;
}

// Its inverse: the most units whose bytes fit in `room` bytes.
constexpr std::size_t consoleUnitsFor(std::size_t room)
{
    return room < kPendingReplacementBytes ? 0 : (room - kPendingReplacementBytes) / kBytesPerUnit;
}

// Turns UTF-16 read from a Windows console into the bytes the reader sees, as
// the C runtime's text mode would: UTF-8, each carriage return dropped, and the
// input ended by Ctrl+Z at the start of a line. A read of no units is the end of
// the input, which a pending half of a surrogate pair cannot outlast. Writes at most
// consoleBytesFor(units.size()) bytes to `bytes` and returns how many.
std::size_t convertConsoleInput(ConsoleInputState& state, std::u16string_view units, char* bytes);
