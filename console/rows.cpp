#include "console/rows.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "console/texts.h"

namespace {

// Each card is copied as a fixed eight bytes, which the compiler turns into one
// move; the three after the card are overwritten by the next one, or left as
// spare room at the end of the pending output. Reading a cell reads the same
// eight bytes, so a row's last three spare bytes must be in the buffer too.
constexpr std::size_t kCardCopy = 8;
constexpr std::size_t kRowCapacity = kCardWidth * kMaxCards + (kCardCopy - kCardWidth);

constexpr std::size_t kMaxHeadingEnd =
    std::max(kShiftJisTexts.trialHeadingEnd.size(), kUtf8Texts.trialHeadingEnd.size());
static_assert(TrialHeading::kDigitsEnd - 1 >=
              std::numeric_limits<std::uint32_t>::digits10 + 1); // every 32-bit number
static_assert(TrialHeading::kDigitsEnd + kMaxHeadingEnd <= TrialHeading::kCopy);
// The heading is copied whole, then the row, each with its spare bytes.
constexpr std::size_t kTrialCapacity = TrialHeading::kCopy + kRowCapacity;
// When a trial finds no room and the pending output goes out, it is written at
// the start, [0, kTrialCapacity), while its row is gathered from the previous
// row, which starts no earlier than kCapacity - kTrialCapacity - kRowCapacity
// (else there would have been room): the two must not meet.
static_assert(2 * kTrialCapacity + kRowCapacity <= Output::kCapacity);

using CardText = std::array<char, kCardCopy>;

// "%5d" of every card there can be, worked out once by the compiler, so the
// starting row is formatted by one fixed-size copy a card.
constexpr std::array<CardText, kMaxCards + 1> kCardTexts = [] {
    std::array<CardText, kMaxCards + 1> texts{};
    for (int card = 0; card <= kMaxCards; ++card) {
        CardText& text = texts[static_cast<std::size_t>(card)];
        int rest = card;
        for (std::size_t place = kCardWidth; place-- > 0;) {
            text[place] =
                place + 1 == kCardWidth || rest != 0 ? static_cast<char>('0' + rest % 10) : ' ';
            rest /= 10;
        }
    }
    return texts;
}();

std::size_t cardsOf(std::int32_t m)
{
    return static_cast<std::size_t>(std::max(m, 0));
}

} // namespace

TrialHeading trialHeading(std::uint32_t trial, std::string_view end)
{
    assert(trial >= 1 && end.size() <= kMaxHeadingEnd);
    TrialHeading heading{};
    std::size_t place = TrialHeading::kDigitsEnd;
    do {
        heading.text[--place] = static_cast<char>('0' + trial % 10);
        trial /= 10;
    } while (trial != 0);
    heading.text[--place] = '\n';
    heading.start = place;
    end.copy(heading.text.data() + TrialHeading::kDigitsEnd, end.size());
    heading.size = TrialHeading::kDigitsEnd + end.size() - place;
    return heading;
}

void stepTrialHeading(TrialHeading& heading)
{
    char* digit = heading.text.data() + TrialHeading::kDigitsEnd;
    while (*--digit == '9')
        *digit = '0';
    if (*digit != '\n') {
        ++*digit;
        return;
    }
    // All nines: the "\n" before them becomes the new leading 1.
    assert(heading.start > 0);
    *digit = '1';
    digit[-1] = '\n';
    --heading.start;
    ++heading.size;
}

std::size_t writeRow(Output& out, const DealTable& table, int row, std::int32_t m)
{
    makeRoom(out, kRowCapacity);
    const std::size_t start = out.size;
    char* next = out.pending.data() + start;
    for (std::size_t column = 0; column < cardsOf(m); ++column) {
        const std::int32_t card = cardAt(table, row, static_cast<int>(column));
        assert(card >= 1 && card <= kMaxCards);
        // std::copy_n stays inline where _FORTIFY_SOURCE would make memcpy a call.
        std::copy_n(kCardTexts.data()[card].data(), kCardCopy, next);
        next += kCardWidth;
    }
    out.size = static_cast<std::size_t>(next - out.pending.data());
    return start;
}

namespace {

// Where each card of a trial's row comes from: the byte offset of its cell in
// the row before, column by column.
using CellOffsets = std::array<std::int32_t, kMaxCards>;

// The deal's order (row `order` of the table: the dealt 1..m) as cell offsets.
void makeCellOffsets(CellOffsets& cells, const DealTable& table, int order, std::size_t cards)
{
    for (std::size_t column = 0; column < cards; ++column)
        cells[column] = static_cast<std::int32_t>(kCardWidth) *
                        (cardAt(table, order, static_cast<int>(column)) - 1);
}

// A trial's heading, then its row, gathered from the row at `previous`; gives
// where the new row starts. The caller has made room for kTrialCapacity.
std::size_t appendTrial(Output& out, const TrialHeading& heading, std::size_t previous,
                        const CellOffsets& cells, std::size_t cards)
{
    assert(out.size + kTrialCapacity <= out.pending.size());
    assert(previous + kCardWidth * cards + (kCardCopy - kCardWidth) <= out.pending.size());
    char* const pending = out.pending.data();
    // Two halves: each is one move, where a whole copy_n of 32 bytes is a call.
    constexpr std::size_t kHalf = TrialHeading::kCopy / 2;
    const char* const headingText = heading.text.data() + heading.start;
    std::copy_n(headingText, kHalf, pending + out.size);
    std::copy_n(headingText + kHalf, kHalf, pending + out.size + kHalf);
    const std::size_t start = out.size + heading.size;
    const char* const from = pending + previous;
    char* next = pending + start;
    const auto gather = [&](std::size_t column, std::size_t cell) {
        const auto offset = static_cast<std::size_t>(cells.data()[column]);
        assert(offset % kCardWidth == 0 && offset < kCardWidth * cards);
        std::copy_n(from + offset, kCardCopy, next + kCardWidth * cell);
    };
    // Four cards a step: the loop's own count and jump would cost as much as a card.
    std::size_t column = 0;
    for (; column + 4 <= cards; column += 4, next += 4 * kCardWidth) {
        gather(column, 0);
        gather(column + 1, 1);
        gather(column + 2, 2);
        gather(column + 3, 3);
    }
    for (; column < cards; ++column, next += kCardWidth)
        gather(column, 0);
    out.size = start + kCardWidth * cards;
    return start;
}

} // namespace

void writeTrials(Output& out, const Pass& pass, const DealTable& table)
{
    const std::size_t cards = cardsOf(pass.m);
    CellOffsets cells; // the first m set, the only ones read
    makeCellOffsets(cells, table, pass.orderRow, cards);
    std::size_t previous = pass.startingRowAt;
    TrialHeading heading = trialHeading(1, pass.texts.trialHeadingEnd);
    // Counting down, so that the largest n cannot overflow the count.
    for (std::int32_t left = pass.n; left > 0 && makeRoom(out, kTrialCapacity); --left) {
        previous = appendTrial(out, heading, previous, cells, cards);
        stepTrialHeading(heading);
    }
}
