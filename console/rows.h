// The rows of a pass as the dialogue prints them: every card in five places
// ("%5d"), and the heading before each trial's row. Written straight into the
// pending output: this is the hot path of a pass.
//
// Only the starting row is formatted. Every trial's row is gathered from the
// row before it, still in the pending output, one five-byte cell a card in the
// deal's order:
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

// The places a card takes in a row ("%5d"). The web page's terminal fits its
// columns to whole cards and takes this figure from here through its build.
inline constexpr std::size_t kCardWidth = 5;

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

// The first m cards of `row`, with no line end. Gives where the row's text
// starts in the pending output, for the first trial to gather from.
std::size_t writeRow(Output& out, const DealTable& table, int row, std::int32_t m);

// A pass, as its trials are written.
struct Pass {
    const Texts& texts;
    std::int32_t m;
    std::int32_t n;
    std::size_t startingRowAt; // where the starting row's text is in the pending output
    int orderRow;              // the row of the deal table that holds the deal's order
};

// Trials 1 to n, each a heading and a row: the first gathered from the
// starting row, each next one from the one before, in the deal's order, which
// row pass.orderRow of `table` holds (1..m dealt once). The starting row must be
// the last thing written, and each row is read where it stands in the pending
// output (see flushOutput). Stops early once a write has failed; with n <= 0
// writes nothing.
void writeTrials(Output& out, const Pass& pass, const DealTable& table);
