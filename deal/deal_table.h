// The deal table: decks in rows, and the down-under deal that makes a row from
// the one before. Deal the top card, move the next one to the bottom, until
// none is left; five cards:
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
// dealing 1..m once, the deal's order, tells every trial where each of its
// cards comes from: place c of any deck, once dealt, holds the card that was
// at place order[c] - 1 before (places counted from 0, cards from 1).
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

constexpr int kTableRows = 256;
constexpr int kMaxCards = 100;

// The row that holds the deal's order once makeDealOrder has made it.
constexpr int kOrderRow = 1;

// Row r, column c; column 0 is the top of the deck. Every cell holds a card.
//
// A pass of the dialogue uses two rows. Row 0 is the pile: makeDealOrder lays
// 1..m out there and deals it, which uses it up. Row 1 (kOrderRow) is the
// dealt 1..m: the deal's order for all the pass's trials. The other rows are
// for the tests, which deal trial after trial, each row from the one before;
// a run never touches them. Cells past the first m of a row hold whatever was
// there before.
struct DealTable {
    std::array<std::array<std::int32_t, kMaxCards>, kTableRows> rows;
};

// Stores 1..m in row 0. Needs m <= kMaxCards; with m <= 0 stores nothing.
void fillInitialRow(DealTable& table, std::int32_t m);

// Deals the first m cards of row `source` (0..kTableRows-2) into row source+1,
// in dealt order. Row `source` is used as the working pile and is overwritten.
// Needs m <= kMaxCards; with m <= 0 touches no row.
void dealTrial(DealTable& table, int source, std::int32_t m);

// The deal's order in row kOrderRow: 1..m laid out in row 0 and dealt once
// (see above). Needs m <= kMaxCards; with m <= 0 touches no row.
void makeDealOrder(DealTable& table, std::int32_t m);

// The card in row `row`, column `column`. Inline and unchecked in optimized
// builds: the dialogue reads the deal's order through it.
inline std::int32_t cardAt(const DealTable& table, int row, int column)
{
    assert(row >= 0 && row < kTableRows && column >= 0 && column < kMaxCards);
    return table.rows[static_cast<std::size_t>(row)].data()[column];
}
