#include "deal/deal_table.h"

#include <cassert>

void fillInitialRow(DealTable& table, std::int32_t m)
{
    assert(m <= kMaxCards);
    for (std::int32_t i = 0; i < m; ++i)
        table.rows[0][i] = i + 1;
}

void makeDealOrder(DealTable& table, std::int32_t m)
{
    fillInitialRow(table, m);
    dealTrial(table, 0, m);
    static_assert(kOrderRow == 0 + 1, "dealTrial deals row 0 into row 1");
}

void dealTrial(DealTable& table, int source, std::int32_t m)
{
    assert(source >= 0 && source < kTableRows - 1 && m <= kMaxCards);
    if (m <= 0)
        return;
    // Read the pile as one line: the row's m cards, then the cards tucked under
    // them in the order tucked. Step j deals place 2j and tucks place 2j+1. The
    // i-th tucked card (place m+i) is kept in cell i, which step j = i fills
    // after the card there has been taken, so the row holds the whole line and
    // a trial takes m steps. Every cell reached lies within the two rows,
    // so plain pointers do, without a bounds check per card.
    std::int32_t* const pile = table.rows[static_cast<std::size_t>(source)].data();
    std::int32_t* const dealt = table.rows[static_cast<std::size_t>(source) + 1].data();
    const auto count = static_cast<unsigned>(m);
    const unsigned last = count - 1;
    unsigned j = 0;
    // Both places in the row.
    for (; j < count / 2; ++j) {
        dealt[j] = pile[2 * j];
        pile[j] = pile[2 * j + 1];
    }
    // Odd m: the row's last card is dealt and the first tucked card (place m,
    // cell 0) is tucked again.
    const std::int32_t* tucked = pile; // place m+i is cell i
    if (count % 2 == 1 && j < last) {
        dealt[j] = pile[last];
        pile[j] = *tucked++;
        ++j;
    }
    // Both places among the tucked cards.
    for (; j < last; ++j, tucked += 2) {
        dealt[j] = tucked[0];
        pile[j] = tucked[1];
    }
    // The last tucked card; with one card, that card.
    dealt[last] = *tucked;
}
