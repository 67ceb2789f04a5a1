// The rows of a pass as the dialogue prints them: every card right-aligned in
// its cell of kCardWidth bytes ("%5d"), and the heading before each trial's row. This is
// the hot path of a pass.
//
// Only the starting row is formatted. Every trial's row is gathered from the
// row before it, one cell a card in the deal's order, into a row of the pass's
// own, then copied into the pending output:
//
//   before     "    1    2    3    4    5"
//   order       1    3    5    4    2       (the deal of 1..5)
//   trial      "    1    3    5    4    2"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/output.h"
#include "console/texts.h"
#include "deal/deal_table.h"

// A card's cell: the bytes it takes in a row ("%5d"). The web page's terminal
// fits its columns to whole cells and takes this figure from here through its
// build.
inline constexpr std::size_t kCardWidth = 5;
static_assert(80 % kCardWidth == 0,
              "kCardWidth must divide 80, so that an 80-column console holds whole cards");

// A trial's heading as text: "\n", the trial number, then the heading's end.
// Stepped from one trial to the next, so no number is formatted per trial.
struct TrialHeading {
    // The number ends at a fixed place, with room for every 32-bit trial
    // number before it and for a fixed-size copy of the whole heading after
    // its start.
    static constexpr std::size_t kDigitsEnd = 1 + 10;
    static constexpr std::size_t kCopy = 32;
    std::array<char, kDigitsEnd + kCopy> text;
    std::size_t start; // where its "\n" is
    std::size_t size;
};

// The heading of trial `trial` (1 or more), ending in `end`.
TrialHeading trialHeading(std::uint32_t trial, std::string_view end);

// The next trial's heading. Needs a trial number below 9999999999.
void stepTrialHeading(TrialHeading& heading);

// The starting row 1..m, then trials 1 to n, each its heading and its row,
// gathered by the deal's order that row kOrderRow of `table` holds
// (makeDealOrder). No line end after the last row. Stops early once a write
// has failed; with m <= 0 the rows are empty, with n <= 0 there is no trial.
void writeRows(Output& out, const Texts& texts, const DealTable& table, std::int32_t m,
               std::int32_t n);
