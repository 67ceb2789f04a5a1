// A trial's heading is stepped as text, not formatted: every step must give
// the next number's heading, across every change in the number of digits up
// to the largest trial there can be. A trial's row is gathered from the row
// before it: every row must be the deal of the one before, wherever the rows
// stand in the pending output and however often it is handed over between
// them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "compare.h"
#include "console/rows.h"
#include "console/texts.h"
#include "reference.h"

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

// What standard output gets of a pass's starting row and trials, after
// `before` bytes of other text, from the rows' own functions.
std::string writtenPass(int m, int n, const Texts& texts, std::size_t before)
{
    std::FILE* file = std::tmpfile();
    Outcome outcome;
    auto out = std::make_unique<Output>();
    startOutput(*out, file, outcome);
    writeText(*out, std::string(before, '.'));
    auto table = std::make_unique<DealTable>();
    makeDealOrder(*table, m);
    writeRows(*out, texts, *table, m, n);
    flushOutput(*out);
    std::string written(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    written.resize(std::fread(written.data(), 1, written.size(), file));
    std::fclose(file);
    EXPECT_EQ(outcome.status, DialogueStatus::GoingOn);
    return written.substr(before);
}

TEST(WriteRows, EveryRowIsTheDealOfTheRowBefore)
{
    const struct {
        int m;
        int n;
    } passes[] = {
        {0, 3},      {1, 5},    {3, 2},      {5, 2},
        {7, 30},     {99, 600}, {100, 1000}, // 512 KiB: the output is handed over between rows
        {13, 12000},                         // headings of one to five digits
    };
    // Where the starting row stands: at the start, at an odd place, and so near
    // the end of the pending output that it is handed over before the row.
    const std::size_t befores[] = {0, 13, Output::kCapacity - 510};
    for (const Texts* texts : {&kShiftJisTexts, &kUtf8Texts}) {
        for (const auto& pass : passes) {
            std::string expectedText = reference::rowText(reference::startingDeck(pass.m));
            reference::Deck deck = reference::startingDeck(pass.m);
            for (int trial = 1; trial <= pass.n; ++trial) {
                deck = reference::deal(deck);
                expectedText += expected(static_cast<std::uint64_t>(trial), texts->trialHeadingEnd);
                expectedText += reference::rowText(deck);
            }
            for (const std::size_t before : befores) {
                SCOPED_TRACE(testing::Message()
                             << "m = " << pass.m << ", n = " << pass.n << ", after " << before
                             << " bytes, " << (texts == &kUtf8Texts ? "UTF-8" : "Shift_JIS"));
                const std::string written = writtenPass(pass.m, pass.n, *texts, before);
                ASSERT_PRED_FORMAT2(compare::sameBytes, written, expectedText);
            }
        }
    }
}

} // namespace
