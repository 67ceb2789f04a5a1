// The deal table: every deck state of one pass, and the down-under deal that
// makes each row from the one before. Deal the top card, move the next one to
// the bottom, until none is left; five cards:
//
//   pile        row (dealt)
//   1 2 3 4 5
//   3 4 5 2     1
//   5 2 4       1 3
//   4 2         1 3 5
//   2           1 3 5 4
//               1 3 5 4 2
//
// The deal takes the card at each place to the same place every time, so
// dealing 1..m once tells every trial where each of its cards comes from.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

constexpr int kTableRows = 256;
constexpr int kMaxCards = 100;

// Row r, column c; column 0 is the top of the deck. A pass deals only once,
// from row 0 into row 1 (dealOrder), and keeps the order it gives as offsets
// into a row's text in row 2 (cellOrder, in console/rows.h). Cells outside the
// first m columns of the rows a pass has written hold whatever was there before.
struct DealTable {
    std::array<std::array<std::int32_t, kMaxCards>, kTableRows> rows;
};

// Stores 1..m in row 0. Needs m <= kMaxCards; with m <= 0 stores nothing.
void fillInitialRow(DealTable& table, std::int32_t m);

// Deals the first m cards of row `source` (0..kTableRows-2) into row source+1,
// in dealt order. Row `source` is used as the working pile and is overwritten.
// Needs m <= kMaxCards; with m <= 0 touches no row.
void dealTrial(DealTable& table, int source, std::int32_t m);

// Inline and unchecked in optimized builds: the dialogue reads every card of
// every row through it, always within the m <= kMaxCards columns of a row it
// has just written.
inline std::int32_t cardAt(const DealTable& table, int row, int column)
{
    assert(row >= 0 && row < kTableRows && column >= 0 && column < kMaxCards);
    return table.rows[static_cast<std::size_t>(row)].data()[column];
}

// The deal of m cards as one permutation: deals 1..m, which fillInitialRow has
// put in row 0 (and the pass has printed), into row 1 and returns 1, the row
// that now says it. Place c of any deck, once dealt, holds
// the card that was at place cardAt(table, 1, c) - 1 before. Needs
// m <= kMaxCards; with m <= 0 touches no row.
int dealOrder(DealTable& table, std::int32_t m);

// Deals trial number `trial` (1, 2, ... without limit) and returns the row that
// now holds its deck. Past the last row the table starts over at row 0, so the
// same storage serves any number of trials.
int dealNextTrial(DealTable& table, std::int64_t trial, std::int32_t m);
