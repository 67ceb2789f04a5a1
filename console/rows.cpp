#include "console/rows.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>

#include "console/texts.h"

namespace {

static_assert(
    [] {
        std::size_t digits = 1;
        for (int rest = kMaxCards; rest >= 10; rest /= 10)
            ++digits;
        return kCardWidth > digits;
    }(),
    "kCardWidth must leave a space before the largest card there can be (kMaxCards)");

// Each cell is copied as a fixed kCardCopy bytes, which the compiler turns into
// one move; the bytes past the cell are overwritten by the next one, or left
// as spare room after the row. Reading a cell reads as many, so a row keeps
// that spare room after its last cell.
constexpr std::size_t kCardCopy = std::bit_ceil(kCardWidth);
// One of the pass's own two rows: every cell there can be, and the spare room.
constexpr std::size_t kRowCapacity = kCardWidth * kMaxCards + (kCardCopy - kCardWidth);

constexpr std::size_t kMaxHeadingEnd =
    std::max(kShiftJisTexts.trialHeadingEnd.size(), kUtf8Texts.trialHeadingEnd.size());
static_assert(TrialHeading::kDigitsEnd - 1 >= std::numeric_limits<std::uint32_t>::digits10 + 1,
              "TrialHeading::kDigitsEnd must leave room for every 32-bit trial number");
static_assert(TrialHeading::kDigitsEnd + kMaxHeadingEnd <= TrialHeading::kCopy,
              "TrialHeading::kCopy must hold the longest heading");
// A trial in the pending output: its heading, copied as a fixed
// TrialHeading::kCopy bytes, then its row.
constexpr std::size_t kTrialCapacity = TrialHeading::kCopy + kCardWidth * kMaxCards;
static_assert(kTrialCapacity <= Output::kCapacity, "Output::kCapacity must hold a whole trial");

// The cell of every card there can be, worked out once by the compiler, so the
// starting row is formatted by one fixed-size copy a card.
constexpr std::array<std::array<char, kCardCopy>, kMaxCards + 1> kCells = [] {
    std::array<std::array<char, kCardCopy>, kMaxCards + 1> cells{};
    for (int card = 0; card <= kMaxCards; ++card) {
        int rest = card;
        for (std::size_t place = kCardWidth; place-- > 0; rest /= 10)
            cells[static_cast<std::size_t>(card)][place] =
                place + 1 == kCardWidth || rest != 0 ? static_cast<char>('0' + rest % 10) : ' ';
    }
    return cells;
}();

// Where each card of a trial's row comes from: the byte offset of its cell in
// the row before, column by column.
using SourceOffsets = std::array<std::int32_t, kMaxCards>;

// Gathers a trial's row into `row` from the row before it, `from`.
void gatherRow(char* row, const char* from, const SourceOffsets& sources, std::size_t cards)
{
    // `slot`: the card's place within the step of four that `row` points to.
    const auto gather = [&](std::size_t column, std::size_t slot) {
        const auto offset = static_cast<std::size_t>(sources.data()[column]);
        assert(offset % kCardWidth == 0 && offset < kCardWidth * cards);
        // std::copy_n stays inline where _FORTIFY_SOURCE would make memcpy a call.
        std::copy_n(from + offset, kCardCopy, row + kCardWidth * slot);
    };
    // Four cards a step: the loop's own count and jump would cost as much as a card.
    std::size_t column = 0;
    for (; column + 4 <= cards; column += 4, row += 4 * kCardWidth) {
        gather(column, 0);
        gather(column + 1, 1);
        gather(column + 2, 2);
        gather(column + 3, 3);
    }
    for (; column < cards; ++column, row += kCardWidth)
        gather(column, 0);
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

void writeRows(Output& out, const Texts& texts, const DealTable& table, std::int32_t m,
               std::int32_t n)
{
    assert(m <= kMaxCards);
    const std::size_t cards = static_cast<std::size_t>(std::max(m, 0));
    const std::size_t rowSize = kCardWidth * cards;
    // The row before and the row being gathered, in turn. Every byte a trial
    // reads has been written: each cell's copy writes its spare room too.
    std::array<std::array<char, kRowCapacity>, 2> rows;
    char* before = rows[0].data();
    char* next = rows[1].data();

    // The starting row: card column + 1 in each column, formatted once.
    for (std::size_t column = 0; column < cards; ++column)
        std::copy_n(kCells.data()[column + 1].data(), kCardCopy, before + kCardWidth * column);
    if (!makeRoom(out, rowSize))
        return;
    std::copy_n(before, rowSize, out.pending.data() + out.size);
    out.size += rowSize;

    // sources[c]: where in the row before the card that lands at place c
    // starts. The deal order holds that card's place there counted from 1.
    SourceOffsets sources; // the first m set, the only ones read
    for (std::size_t column = 0; column < cards; ++column)
        sources[column] = static_cast<std::int32_t>(kCardWidth) *
                          (cardAt(table, kOrderRow, static_cast<int>(column)) - 1);
    TrialHeading heading = trialHeading(1, texts.trialHeadingEnd);
    // Counting down, so that the largest n cannot overflow the count.
    for (std::int32_t left = n; left > 0 && makeRoom(out, kTrialCapacity); --left) {
        gatherRow(next, before, sources, cards);
        // The heading in two halves: each is one move, where a whole copy_n of
        // 32 bytes is a call. Then the row, over the heading's spare bytes.
        // In bounds: the heading starts before kDigitsEnd, its text holds kCopy
        // bytes past that, and kTrialCapacity counts the kCopy written here.
        char* const at = out.pending.data() + out.size;
        constexpr std::size_t kHalf = TrialHeading::kCopy / 2;
        const char* const headingText = heading.text.data() + heading.start;
        std::copy_n(headingText, kHalf, at);
        std::copy_n(headingText + kHalf, kHalf, at + kHalf);
        std::copy_n(next, rowSize, at + heading.size);
        out.size += heading.size + rowSize;
        std::swap(before, next);
        stepTrialHeading(heading);
    }
}
