/*
 * Turns each console read of UTF-16 into UTF-8, keeping a ConsoleInputState between reads. A high
 * surrogate cut off at the end of one read is paired with the next read's first unit. Carriage
 * returns are dropped, and unpaired surrogates become U+FFFD. Ctrl+Z ends the input only as a
 * line's first character, and once ended is set, later calls write nothing.
 */
#include "console/console_input.h"

#include <cassert>

namespace {

// Writes the shortest UTF-8 form of code and returns its length: U+00E9 takes the second branch
// and gives 0xc3 0xa9.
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
                // For example, 0xd83d 0xde00 gives 0x10000 + (0x3d << 10) + 0x200 = U+1F600, four
                // bytes from two units.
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
        // This is dropped before atLineStart is updated, so in CR LF the flag is left to the LF
        // that follows.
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
