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
    Failed,     // a read failed (the input's error says why); what it cut short is not used
};

struct NumberRead {
    ReadStatus status;
    std::int32_t value; // for Done, saturated to the 32-bit range
};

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

// Skips white space, takes an optional sign and decimal digits, and leaves the
// first other character, whole, in the input. Digits, signs and white space
// may each be ASCII or one of the full-width forms above.
NumberRead readNumber(InputSource& in);

// Drops the input up to and including the next line feed: Done, Ended or Failed.
ReadStatus discardLine(InputSource& in);
