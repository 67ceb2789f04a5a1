// Reading a whole number the way "%d" does, without its undefined behaviour on
// numbers that do not fit.
#pragma once

#include <cstdint>
#include <cstdio>

enum class ReadStatus {
    Number,     // value holds the number, saturated to the 32-bit range
    NotANumber, // the offending character is still in the input
    Ended,      // the input ended (or failed) before a number was complete
};

struct NumberRead {
    ReadStatus status;
    std::int32_t value;
};

// Skips white space, takes an optional sign and decimal digits, and leaves the
// first other character in the input.
NumberRead readNumber(std::FILE* in);

// Drops the input up to and including the next line feed.
void discardLine(std::FILE* in);
