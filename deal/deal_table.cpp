#include "deal/deal_table.h"

#include <algorithm>
#include <cassert>

void fillInitialRow(DealTable& table, std::int32_t m)
{
    assert(m <= kMaxCards);
    for (std::int32_t i = 0; i < m; ++i)
        table.rows[0][i] = i + 1;
}

void dealTrial(DealTable& table, int source, std::int32_t m)
{
    assert(source >= 0 && source < kTableRows - 1 && m <= kMaxCards);
    auto& pile = table.rows[source];
    auto& dealt = table.rows[source + 1];
    // Read the pile as one line: the row's m cards, then the cards tucked under
    // them in the order tucked. Step j deals place 2j and tucks place 2j+1. The
    // j-th tucked card (place m+j) is stored in cell j, which holds a card
    // already taken by then, so the row holds the whole line and a trial takes m
    // steps.
    const auto place = [&pile, m](std::int32_t i) { return pile[i < m ? i : i - m]; };
    for (std::int32_t j = 0; j + 1 < m; ++j) {
        dealt[j] = place(2 * j);
        pile[j] = place(2 * j + 1);
    }
    if (m > 0)
        dealt[m - 1] = place(2 * m - 2);
}

int dealNextTrial(DealTable& table, std::int64_t trial, std::int32_t m)
{
    assert(trial >= 1);
    const int source = static_cast<int>((trial - 1) % (kTableRows - 1));
    if (source == 0 && trial > 1 && m > 0)
        std::copy_n(table.rows[kTableRows - 1].begin(), m, table.rows[0].begin());
    dealTrial(table, source, m);
    return source + 1;
}
