// A trial's heading is stepped as text, not formatted: every step must give
// the next number's heading, across every change in the number of digits up
// to the largest trial there can be. The cells a trial gathers by are the
// deal's order as five-byte places in a row's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "console/rows.h"
#include "console/texts.h"

namespace {

std::string textOf(const TrialHeading& heading)
{
    return std::string(heading.text.data() + heading.start, heading.size);
}

// Appended piece by piece: g++ 12 at -O3 gives a false -Wrestrict on the
// temporaries of a chained "\n" + std::string.
std::string expected(std::uint64_t trial, std::string_view end)
{
    std::string text = "\n";
    text += std::to_string(trial);
    text += end;
    return text;
}

TEST(TrialHeading, StepsToTheNextNumber)
{
    // Runs of steps from each start, over every power of ten up to the
    // largest 32-bit trial number and one past it.
    const std::uint32_t starts[] = {1,         8,          95,         990,      9990,
                                    99990,     999990,     9999990,    99999990, 999999990,
                                    123456789, 2147483640, 4294967290u};
    for (const std::string_view end :
         {kShiftJisTexts.trialHeadingEnd, kUtf8Texts.trialHeadingEnd}) {
        for (const std::uint32_t start : starts) {
            TrialHeading heading = trialHeading(start, end);
            ASSERT_EQ(textOf(heading), expected(start, end));
            for (std::uint64_t trial = start + std::uint64_t{1}; trial <= start + std::uint64_t{20};
                 ++trial) {
                stepTrialHeading(heading);
                ASSERT_EQ(textOf(heading), expected(trial, end)) << "from " << start;
            }
        }
    }
}

TEST(TrialHeading, TwelveThousandStepsFromOne)
{
    const std::string_view end = kShiftJisTexts.trialHeadingEnd;
    TrialHeading heading = trialHeading(1, end);
    for (std::uint64_t trial = 1; trial <= 12000; ++trial) {
        ASSERT_EQ(textOf(heading), expected(trial, end));
        stepTrialHeading(heading);
    }
}

TEST(CellOrder, IsTheDealOrderAsPlacesInARowsText)
{
    DealTable table;
    for (int m = -1; m <= kMaxCards; ++m) {
        for (auto& row : table.rows)
            row.fill(-7);
        fillInitialRow(table, m);
        const int order = dealOrder(table, m);
        const int cells = cellOrder(table, order, m);
        EXPECT_EQ(cells, order + 1);
        for (int column = 0; column < kMaxCards; ++column) {
            const int expected = column < m ? 5 * (cardAt(table, order, column) - 1) : -7;
            ASSERT_EQ(cardAt(table, cells, column), expected) << "m = " << m;
            ASSERT_EQ(cardAt(table, cells + 1, column), -7) << "m = " << m;
        }
    }
}

} // namespace
