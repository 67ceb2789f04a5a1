// The deal table: deck states, and the down-under deal that makes each row
// from the one before. Deal the top card, move the next one to the bottom,
// until none is left; five cards:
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
// dealing 1..m once tells every trial where each of its cards comes from:
// place c of any deck, once dealt, holds the card that was at place
// (card c of the dealt 1..m) - 1 before.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

constexpr int kTableRows = 256;
constexpr int kMaxCards = 100;

// The two rows a pass of the dialogue uses: the starting row 1..m, and that row
// dealt once, which is the deal's order for all its trials.
constexpr int kStartingRow = 0;
constexpr int kOrderRow = kStartingRow + 1; // dealTrial deals a row into the next

// Row r, column c; column 0 is the top of the deck. Every cell holds a card.
//
// A pass of the dialogue uses kStartingRow and kOrderRow only: it fills the
// first with 1..m and prints it, then deals it once into the second, which is
// then the deal's order for all its trials (see above; console/rows.h gathers
// each trial's row by it); the deal leaves the starting row overwritten.
// The other rows are there for dealing trial after trial, each row from the
// one before. Cells outside the first m columns of the rows a pass has written
// hold whatever was there before.
struct DealTable {
    std::array<std::array<std::int32_t, kMaxCards>, kTableRows> rows;
};

// Stores 1..m in row 0. Needs m <= kMaxCards; with m <= 0 stores nothing.
void fillInitialRow(DealTable& table, std::int32_t m);

// Deals the first m cards of row `source` (0..kTableRows-2) into row source+1,
// in dealt order. Row `source` is used as the working pile and is overwritten.
// Needs m <= kMaxCards; with m <= 0 touches no row.
void dealTrial(DealTable& table, int source, std::int32_t m);

// The card in row `row`, column `column`. Inline and unchecked in optimized
// builds: the dialogue reads every card it prints through it, always within
// the m <= kMaxCards columns of a row it has just written.
inline std::int32_t cardAt(const DealTable& table, int row, int column)
{
    assert(row >= 0 && row < kTableRows && column >= 0 && column < kMaxCards);
    return table.rows[static_cast<std::size_t>(row)].data()[column];
}
