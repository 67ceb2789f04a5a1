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
    for (std::int32_t j = 0; j < m; ++j) {
        dealt[j] = pile[0];
        if (j == m - 1)
            break;
        const std::int32_t next = pile[1];
        const std::int32_t left = m - j;
        // Close the gap left by the two top cards, then tuck the second one under.
        std::copy(pile.begin() + 2, pile.begin() + left, pile.begin());
        pile[left - 2] = next;
    }
}

std::int32_t cardAt(const DealTable& table, int row, int column)
{
    return table.rows[row][column];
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
