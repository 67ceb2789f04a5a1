#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "deal/deal_table.h"
#include "reference.h"

namespace {

using reference::deal;
using reference::startingDeck;
using Row = reference::Deck;

Row rowOf(const DealTable& table, int row, int m)
{
    Row cards;
    for (int column = 0; column < m; ++column)
        cards.push_back(cardAt(table, row, column));
    return cards;
}

// Deals trial `trial` (1, 2, ...) from the deck of the trial before, row after
// row; past the last row it starts over at row 0 with the last row's deck.
// Gives the row that holds the trial's deck.
int dealOnward(DealTable& table, std::int64_t trial, int m)
{
    const int source = static_cast<int>((trial - 1) % (kTableRows - 1));
    if (source == 0 && trial > 1 && m > 0)
        std::copy_n(table.rows[kTableRows - 1].begin(), m, table.rows[0].begin());
    dealTrial(table, source, m);
    return source + 1;
}

class DealTableTest : public testing::Test {
  protected:
    void fillWith(std::int32_t value)
    {
        for (auto& row : table.rows)
            row.fill(value);
    }
    DealTable table;
};

struct KnownTrials {
    int m;
    std::vector<Row> trials; // trial 1, 2, ...
};

TEST_F(DealTableTest, DealsTheKnownOrders)
{
    const KnownTrials cases[] = {
        {1, {{1}, {1}}},
        {2, {{1, 2}, {1, 2}}},
        {3, {{1, 3, 2}, {1, 2, 3}}},
        {5, {{1, 3, 5, 4, 2}, {1, 5, 2, 4, 3}}},
        {7, {{1, 3, 5, 7, 4, 2, 6}, {1, 5, 4, 6, 7, 3, 2}, {1, 4, 7, 2, 6, 5, 3}}},
        {10,
         {{1, 3, 5, 7, 9, 2, 6, 10, 8, 4},
          {1, 5, 9, 6, 8, 3, 2, 4, 10, 7},
          {1, 9, 8, 2, 10, 5, 3, 7, 4, 6},
          {1, 8, 10, 3, 4, 9, 5, 6, 7, 2}}},
        {13, {{1, 3, 5, 7, 9, 11, 13, 4, 8, 12, 6, 2, 10}}},
    };
    for (const KnownTrials& known : cases) {
        SCOPED_TRACE(testing::Message() << "m = " << known.m);
        fillInitialRow(table, known.m);
        EXPECT_EQ(rowOf(table, 0, known.m), startingDeck(known.m));
        for (std::size_t t = 0; t < known.trials.size(); ++t) {
            dealTrial(table, static_cast<int>(t), known.m);
            EXPECT_EQ(rowOf(table, static_cast<int>(t) + 1, known.m), known.trials[t]);
        }
    }
}

// Every row of the table dealt from the one before, and on past the last row
// from its deck: each must be the deal of the one before.
TEST_F(DealTableTest, TrialAfterTrialThroughEveryRowMatchesTheRule)
{
    for (int m : {1, 2, 52, 99, 100}) {
        SCOPED_TRACE(testing::Message() << "m = " << m);
        fillInitialRow(table, m);
        Row expected = startingDeck(m);
        for (std::int64_t trial = 1; trial <= 3 * kTableRows; ++trial) {
            expected = deal(expected);
            const int row = dealOnward(table, trial, m);
            ASSERT_EQ(rowOf(table, row, m), expected) << "trial " << trial;
        }
    }
}

// The deal splits where the pile wraps round the row, which depends on m's
// parity, so every m there can be is dealt a few times against the rule.
TEST_F(DealTableTest, EveryCardCountMatchesTheRule)
{
    for (int m = 0; m <= kMaxCards; ++m) {
        fillWith(-7);
        fillInitialRow(table, m);
        Row expected = startingDeck(m);
        for (int source = 0; source < 4; ++source) {
            expected = deal(expected);
            dealTrial(table, source, m);
            ASSERT_EQ(rowOf(table, source + 1, m), expected)
                << "m = " << m << ", trial " << source + 1;
            for (int column = m; column < kMaxCards; ++column)
                ASSERT_EQ(cardAt(table, source + 1, column), -7) << "m = " << m;
        }
    }
}

TEST_F(DealTableTest, StartingOrderReturnsAfterItsPeriod)
{
    const struct {
        int m;
        int period;
    } cases[] = {{3, 2}, {10, 9}, {13, 10}, {100, 270}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "m = " << c.m);
        fillInitialRow(table, c.m);
        int firstReturn = 0;
        for (int trial = 1; trial <= 1000 && firstReturn == 0; ++trial) {
            const int row = dealOnward(table, trial, c.m);
            if (rowOf(table, row, c.m) == startingDeck(c.m))
                firstReturn = trial;
        }
        EXPECT_EQ(firstReturn, c.period);
    }
}

TEST_F(DealTableTest, LastCardOfFirstTrialFollowsThePowersOfTwo)
{
    for (int m = 1; m <= kMaxCards; ++m) {
        int power = 1;
        while (power * 2 < m)
            power *= 2;
        const int expected = power * 2 == m || m == 1 ? m : 2 * (m - power);
        fillInitialRow(table, m);
        dealTrial(table, 0, m);
        EXPECT_EQ(cardAt(table, 1, m - 1), expected) << "m = " << m;
    }
}

// Whether every cell but the first m of rows `source` and source+1 still holds -7.
testing::AssertionResult onlyTheTwoRowsTouched(const DealTable& table, int source, int m)
{
    for (int row = 0; row < kTableRows; ++row)
        for (int column = row == source || row == source + 1 ? std::max(m, 0) : 0;
             column < kMaxCards; ++column)
            if (cardAt(table, row, column) != -7)
                return testing::AssertionFailure() << "row " << row << " column " << column;
    return testing::AssertionSuccess();
}

// The deal writes the first m cells of its two rows and nothing else, from
// any source row; with no cards it touches nothing, and so does the filling.
TEST_F(DealTableTest, TouchesOnlyTheFirstMCellsOfItsTwoRows)
{
    const struct {
        int m;
        int source;
    } cases[] = {{0, 0},  {1, 0},   {5, 0},    {kMaxCards, 0}, {-5, 0},
                 {0, 1},  {0, 254}, {-5, 254}, {5, 17},        {kMaxCards, kTableRows - 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "m = " << c.m << ", source " << c.source);
        fillWith(-7);
        if (c.source == 0)
            fillInitialRow(table, c.m);
        else
            for (int column = 0; column < c.m; ++column)
                table.rows[static_cast<std::size_t>(c.source)][column] = column + 1;
        dealTrial(table, c.source, c.m);
        EXPECT_EQ(rowOf(table, c.source + 1, std::max(c.m, 0)), deal(startingDeck(c.m)));
        EXPECT_TRUE(onlyTheTwoRowsTouched(table, c.source, c.m));
    }
}

// The source row is the deal's working pile: what it holds afterwards is the
// pile's last moves, exactly.
TEST_F(DealTableTest, TheSourceRowIsUsedUpAsThePile)
{
    const KnownTrials cases[] = {
        {1, {{1}}},               // one card: nothing moves
        {2, {{2, 2}}},
        {5, {{2, 4, 2, 2, 5}}},
    };
    for (const KnownTrials& known : cases) {
        SCOPED_TRACE(testing::Message() << "m = " << known.m);
        fillInitialRow(table, known.m);
        dealTrial(table, 0, known.m);
        EXPECT_EQ(rowOf(table, 0, known.m), known.trials[0]);
    }
}

// The deal's order, 1..m dealt once into row kOrderRow, applied to any deck
// must deal it as the rule does: a deck of distinct values other than 1..m, so
// that a place is not mistaken for the card there. Only the two rows change.
TEST_F(DealTableTest, TheDealOrderDealsAnyDeckAsTheRuleDoes)
{
    for (int m = -1; m <= kMaxCards; ++m) {
        SCOPED_TRACE(testing::Message() << "m = " << m);
        fillWith(-7);
        makeDealOrder(table, m);
        Row deck;
        for (int place = 0; place < m; ++place)
            deck.push_back(1000 - 7 * place);
        const Row order = rowOf(table, kOrderRow, std::max(m, 0));
        ASSERT_EQ(order, deal(startingDeck(m)));
        EXPECT_EQ(reference::dealtBy(order, deck), deal(deck));
        EXPECT_TRUE(onlyTheTwoRowsTouched(table, kOrderRow - 1, m));
    }
}

} // namespace
