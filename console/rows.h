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
#include "deal/deal_table.h"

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

// The deal's order in row `order` (see dealOrder) as where each card's cell
// starts in a row's text, in bytes: written into row order + 1, which it
// returns, so that a trial reads each cell with no arithmetic. Needs
// order + 1 < kTableRows and m <= kMaxCards; with m <= 0 writes nothing.
int cellOrder(DealTable& table, int order, std::int32_t m);

// Trials 1 to n, each a heading and a row: the first gathered from the row
// whose text starts at `previous` in the pending output, each next one from the
// one before, by the cells in row `cells` of the table (see cellOrder). The
// previous row must be the last thing written: handing the pending output over
// leaves its bytes where they were. Stops early once a write has failed; with
// n <= 0 writes nothing.
void writeTrials(Output& out, std::string_view end, std::size_t previous, const DealTable& table,
                 int cells, std::int32_t m, std::int32_t n);
