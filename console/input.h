// The input side: the bytes of standard input with as much look-ahead as a
// full-width character needs. The platform's reads (streams.h) stand behind it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

#include "console/streams.h"

// The most bytes the reader looks at before taking any: a full-width form in
// UTF-8 is three.
constexpr std::size_t kLookAheadBytes = 3;

struct InputSource {
    InputStream stream;
    // Read, not yet taken: [start, end). Room for one console read after the
    // look-ahead left over from the last.
    std::array<char, consoleBytesFor(kConsoleReadUnits) + kLookAheadBytes> bytes{};
    std::size_t start = 0;
    std::size_t end = 0;
    bool ended = false; // the input has ended, or a read failed
    int error = 0;      // the errno of the read that failed; 0 if none did
};

// Reads `file` from here on.
void startInput(InputSource& in, std::FILE* file);

// The byte `ahead` places past the next one (less than kLookAheadBytes),
// reading as far as needed; EOF if the input ends (or fails) first.
int peekByte(InputSource& in, std::size_t ahead);

// Takes `count` bytes, all of which peekByte has seen.
void takeBytes(InputSource& in, std::size_t count);
