// Reading a whole number the way "%d" does, without its undefined behaviour on
// numbers that do not fit, and with the full-width forms that a Japanese input
// method types read as their ASCII twins.
#pragma once

#include <cstdint>

#include "console/input.h"

// How a read ended: the one status the dialogue acts on.
enum class ReadStatus {
    Done,       // read to its end: a number (value holds it), or a line
    NotANumber, // the offending character is still in the input
    Ended,      // the input ended first
    Failed,     // a read failed (the input's error says why); what it cut short is not used
};

struct NumberRead {
    ReadStatus status;
    std::int32_t value; // for Done, saturated to the 32-bit range
};

// Skips white space, takes an optional sign and decimal digits, and leaves the
// first other character, whole, in the input. Digits, signs and white space
// may each be ASCII or full-width, in Shift_JIS or in UTF-8:
//   ０-９ (U+FF10-FF19)       82 4F-82 58   EF BC 90-EF BC 99
//   ＋ (U+FF0B)               81 7B         EF BC 8B
//   － (U+FF0D), − (U+2212)   81 7C         EF BC 8D, E2 88 92
//   the ideographic space     81 40         E3 80 80
NumberRead readNumber(InputSource& in);

// Drops the input up to and including the next line feed: Done, Ended or Failed.
ReadStatus discardLine(InputSource& in);
