#include "console/read_number.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

// The full-width forms that a Japanese input method types, each read as its
// ASCII twin, in Shift_JIS and in UTF-8 (none: no form of its own there).
struct FullWidthForm {
    char ascii;
    std::string_view shiftJis;
    std::string_view utf8;
};
// clang-format off
constexpr FullWidthForm kFullWidthForms[] = {
    {'0', "\x82\x4f", "\xef\xbc\x90"}, // ０ U+FF10
    {'1', "\x82\x50", "\xef\xbc\x91"}, // １
    {'2', "\x82\x51", "\xef\xbc\x92"}, // ２
    {'3', "\x82\x52", "\xef\xbc\x93"}, // ３
    {'4', "\x82\x53", "\xef\xbc\x94"}, // ４
    {'5', "\x82\x54", "\xef\xbc\x95"}, // ５
    {'6', "\x82\x55", "\xef\xbc\x96"}, // ６
    {'7', "\x82\x56", "\xef\xbc\x97"}, // ７
    {'8', "\x82\x57", "\xef\xbc\x98"}, // ８
    {'9', "\x82\x58", "\xef\xbc\x99"}, // ９ U+FF19
    {'+', "\x81\x7b", "\xef\xbc\x8b"}, // ＋ U+FF0B
    {'-', "\x81\x7c", "\xef\xbc\x8d"}, // － U+FF0D
    {'-', "",         "\xe2\x88\x92"}, // − U+2212: Shift_JIS has only －
    {' ', "\x81\x40", "\xe3\x80\x80"}, // the ideographic space U+3000
};
// clang-format on

// Every form is seen whole within the look-ahead.
static_assert([] {
    for (const FullWidthForm& form : kFullWidthForms)
        if (form.shiftJis.size() > kLookAheadBytes || form.utf8.size() > kLookAheadBytes)
            return false;
    return true;
}());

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

// What an ASCII character stands for, taking `length` bytes of the input.
Character asciiCharacter(int c, std::size_t length)
{
    if (c >= '0' && c <= '9')
        return {Kind::Digit, c - '0', length};
    if (c == '+')
        return {Kind::Plus, 0, length};
    if (c == '-')
        return {Kind::Minus, 0, length};
    if (isAsciiSpace(c))
        return {Kind::Space, 0, length};
    return {Kind::Other, 0, 0};
}

// Whether the input goes on with `bytes`. Looks no further than the first byte
// that differs, so a line feed ends the look and a typed line never waits for
// the next one.
bool comesNext(InputSource& in, std::string_view bytes)
{
    if (bytes.empty())
        return false;
    for (std::size_t place = 0; place < bytes.size(); ++place)
        if (peekByte(in, place) != static_cast<unsigned char>(bytes[place]))
            return false;
    return true;
}

Character nextCharacter(InputSource& in)
{
    const int first = peekByte(in, 0);
    if (first == EOF)
        return {Kind::End, 0, 0};
    if (first < 0x80)
        return asciiCharacter(first, 1);
    for (const FullWidthForm& form : kFullWidthForms)
        for (const std::string_view bytes : {form.shiftJis, form.utf8})
            if (comesNext(in, bytes))
                return asciiCharacter(form.ascii, bytes.size());
    return {Kind::Other, 0, 0};
}

// Whether the bytes read and not yet taken could still be the start of a
// digit: none, or the first bytes of a full-width digit.
bool mayBeADigit(const InputSource& in)
{
    const std::string_view unread(in.bytes.data() + in.start, in.end - in.start);
    if (unread.empty())
        return true;
    for (const FullWidthForm& form : kFullWidthForms)
        if (form.ascii >= '0' && form.ascii <= '9')
            for (const std::string_view bytes : {form.shiftJis, form.utf8})
                if (unread.size() < bytes.size() && bytes.substr(0, unread.size()) == unread)
                    return true;
    return false;
}

// How a read that ran into the end of the input ended.
ReadStatus endOf(const InputSource& in)
{
    return readFailed(in) ? ReadStatus::Failed : ReadStatus::Ended;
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
    // A number is whole once a byte that cannot go on with it has been read:
    // a failed read after that byte is met by the next read. A failed read
    // before it cut the number short, or whatever else was being read.
    if (readFailed(in) && (read.status != ReadStatus::Done || mayBeADigit(in)))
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
