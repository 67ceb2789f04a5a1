// The input side: the bytes of standard input with as much look-ahead as a
// full-width character needs. The platform's reads (streams.h) stand behind it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

#include "console/status.h"
#include "console/streams.h"

// The most bytes the reader looks at before taking any: a full-width form in
// UTF-8 is three.
constexpr std::size_t kLookAheadBytes = 3;

// The room one read of the platform is given. POSIX and Windows read files and
// pipes a byte at a time; a Windows console gives a typed line, and the web
// page what was typed, as far as this room holds.
constexpr std::size_t kReadBytes = 1024;
static_assert(kReadBytes >= kLeastReadRoom);

struct InputSource {
    std::FILE* file = nullptr;
    // Read, not yet taken: [start, end). Room for one read after the
    // look-ahead left over from the last.
    std::array<char, kLookAheadBytes + kReadBytes> bytes{};
    std::size_t start = 0;
    std::size_t end = 0;
    // Where the end of the input, or a failed read, is recorded; once either
    // is, nothing more is read. (A failed write is recorded there too, and the
    // dialogue reads nothing after it: see askNumber.)
    Outcome* outcome = nullptr;
};

// Reads `file` from here on, recording in `outcome`.
void startInput(InputSource& in, std::FILE* file, Outcome& outcome);

// The byte `ahead` places past the next one (less than kLookAheadBytes),
// reading as far as needed; EOF if the input ends (or fails) first.
int peekByte(InputSource& in, std::size_t ahead);

// Takes `count` bytes, all of which peekByte has seen.
void takeBytes(InputSource& in, std::size_t count);

// Whether a read has failed.
inline bool readFailed(const InputSource& in)
{
    return in.outcome->status == DialogueStatus::ReadFailed;
}
