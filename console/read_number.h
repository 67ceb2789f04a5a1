// Reading a whole number the way "%d" does, without its undefined behaviour on
// numbers that do not fit, and with the full-width forms that a Japanese input
// method types read as their ASCII twins.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/input.h"

// How the reader's read of a number or a line ended. The dialogue answers
// each; the input side records why it ended (DialogueStatus).
enum class ReadStatus {
    Done,       // read to its end: a number (value holds it), or a line
    NotANumber, // the offending character is still in the input
    Ended,      // the input ended first
    Failed,     // a read failed (the run's Outcome records why); what it cut short is not used
};

struct NumberRead {
    ReadStatus status;
    std::int32_t value; // for Done, saturated to the 32-bit range
};

// Skips white space, takes an optional sign and decimal digits, and leaves the
// first other character, whole, in the input. Digits, signs and white space
// may each be ASCII or a full-width form (read_number.cpp's table).
NumberRead readNumber(InputSource& in);

// Drops the input up to and including the next line feed: Done, Ended or Failed.
ReadStatus discardLine(InputSource& in);
