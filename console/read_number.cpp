#include "console/read_number.h"

#include <algorithm>
#include <limits>

namespace {

// The "C" locale's white space, fixed here so no locale can change it.
bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace

NumberRead readNumber(std::FILE* in)
{
    int c;
    do
        c = std::getc(in);
    while (isSpace(c));

    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = std::getc(in);
    if (c == EOF)
        return {ReadStatus::Ended, 0};
    if (!isDigit(c)) {
        std::ungetc(c, in);
        return {ReadStatus::NotANumber, 0};
    }

    // Accumulate the magnitude in 64 bits and stop growing it at the limit, so
    // any number of digits is read through without overflow.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; isDigit(c); c = std::getc(in))
        magnitude = std::min(limit, magnitude * 10 + (c - '0'));
    if (c != EOF)
        std::ungetc(c, in);
    return {ReadStatus::Number, static_cast<std::int32_t>(negative ? -magnitude : magnitude)};
}

void discardLine(std::FILE* in)
{
    int c;
    do
        c = std::getc(in);
    while (c != '\n' && c != EOF);
}
