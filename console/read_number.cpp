#include "console/read_number.h"

#include <algorithm>
#include <limits>

namespace {

// What the next character in the input stands for, and how many bytes it
// takes. Anything not listed is Other, and is never taken.
enum class Kind { Space, Plus, Minus, Digit, Other, End };

struct Character {
    Kind kind;
    int digit; // for Digit
    std::size_t length;
};

// The "C" locale's white space, fixed here so no locale can change it.
bool isAsciiSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

Character nextCharacter(InputSource& in)
{
    const int first = peekByte(in, 0);
    if (first == EOF)
        return {Kind::End, 0, 0};
    if (first >= '0' && first <= '9')
        return {Kind::Digit, first - '0', 1};
    if (first == '+')
        return {Kind::Plus, 0, 1};
    if (first == '-')
        return {Kind::Minus, 0, 1};
    if (isAsciiSpace(first))
        return {Kind::Space, 0, 1};
    // Only the lead bytes of the full-width forms need a look further on; a
    // line feed ends the look, so a typed line never waits for the next one.
    if (first != 0x81 && first != 0x82 && first != 0xe2 && first != 0xe3 && first != 0xef)
        return {Kind::Other, 0, 0};
    const int second = peekByte(in, 1);
    if (first == 0x81) { // Shift_JIS
        if (second == 0x40)
            return {Kind::Space, 0, 2};
        if (second == 0x7b)
            return {Kind::Plus, 0, 2};
        if (second == 0x7c)
            return {Kind::Minus, 0, 2};
        return {Kind::Other, 0, 0};
    }
    if (first == 0x82) {
        if (second >= 0x4f && second <= 0x58)
            return {Kind::Digit, second - 0x4f, 2};
        return {Kind::Other, 0, 0};
    }
    // UTF-8: EF BC xx, E2 88 92, E3 80 80
    if ((first == 0xef && second != 0xbc) || (first == 0xe2 && second != 0x88) ||
        (first == 0xe3 && second != 0x80))
        return {Kind::Other, 0, 0};
    const int third = peekByte(in, 2);
    if (first == 0xef) {
        if (third >= 0x90 && third <= 0x99)
            return {Kind::Digit, third - 0x90, 3};
        if (third == 0x8b)
            return {Kind::Plus, 0, 3};
        if (third == 0x8d)
            return {Kind::Minus, 0, 3};
        return {Kind::Other, 0, 0};
    }
    if (first == 0xe2 && third == 0x92)
        return {Kind::Minus, 0, 3};
    if (first == 0xe3 && third == 0x80)
        return {Kind::Space, 0, 3};
    return {Kind::Other, 0, 0};
}

// How a read that ran into the end of the input ended.
ReadStatus endOf(const InputSource& in)
{
    return in.error != 0 ? ReadStatus::Failed : ReadStatus::Ended;
}

// The number as "%d" reads it, as if no read could fail.
NumberRead readAnyNumber(InputSource& in)
{
    Character c = nextCharacter(in);
    for (; c.kind == Kind::Space; c = nextCharacter(in))
        takeBytes(in, c.length);

    const bool negative = c.kind == Kind::Minus;
    if (c.kind == Kind::Plus || c.kind == Kind::Minus) {
        takeBytes(in, c.length);
        c = nextCharacter(in);
    }
    if (c.kind == Kind::End)
        return {ReadStatus::Ended, 0};
    if (c.kind != Kind::Digit)
        return {ReadStatus::NotANumber, 0};

    // Accumulate the magnitude in 64 bits and stop growing it at the limit, so
    // any number of digits is read through without overflow.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; c.kind == Kind::Digit; c = nextCharacter(in)) {
        magnitude = std::min(limit, magnitude * 10 + c.digit);
        takeBytes(in, c.length);
    }
    return {ReadStatus::Done, static_cast<std::int32_t>(negative ? -magnitude : magnitude)};
}

} // namespace

NumberRead readNumber(InputSource& in)
{
    const NumberRead read = readAnyNumber(in);
    // A read that failed on the way may have cut short what was read: a
    // number, or a full-width character that would have made one.
    if (in.error != 0)
        return {ReadStatus::Failed, 0};
    return read;
}

ReadStatus discardLine(InputSource& in)
{
    for (int c = peekByte(in, 0); c != EOF; c = peekByte(in, 0)) {
        takeBytes(in, 1);
        if (c == '\n')
            return ReadStatus::Done;
    }
    return endOf(in);
}
