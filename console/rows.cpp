#include "console/rows.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <limits>

#include "console/texts.h"

namespace {

constexpr std::size_t kCardWidth = 5;
// Each card is copied as a fixed eight bytes, which the compiler turns into one
// move; the three after the card are overwritten by the next one, or left as
// spare room at the end of the pending output.
constexpr std::size_t kCardCopy = 8;
constexpr std::size_t kRowCapacity = kCardWidth * kMaxCards + (kCardCopy - kCardWidth);
// A heading with the longest trial number and the longest heading text, then a row.
constexpr std::size_t kMaxHeadingEnd =
    std::max(kShiftJisTexts.trialHeadingEnd.size(), kUtf8Texts.trialHeadingEnd.size());
constexpr std::size_t kTrialCapacity =
    1 + std::numeric_limits<std::uint64_t>::digits10 + 1 + kMaxHeadingEnd + kRowCapacity;
static_assert(kTrialCapacity <= Output::kCapacity);

using CardText = std::array<char, kCardCopy>;

// "%5d" of every card there can be, worked out once by the compiler, so a row
// is formatted by one fixed-size copy a card.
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

void appendRow(Output& out, const DealTable& table, int row, std::int32_t m)
{
    const std::size_t cards = static_cast<std::size_t>(std::max(m, 0));
    assert(out.size + kCardWidth * cards + (kCardCopy - kCardWidth) <= out.pending.size());
    char* next = out.pending.data() + out.size;
    for (std::size_t column = 0; column < cards; ++column) {
        const std::int32_t card = cardAt(table, row, static_cast<int>(column));
        assert(card >= 1 && card <= kMaxCards);
        // std::copy_n stays inline where _FORTIFY_SOURCE would make memcpy a call.
        std::copy_n(kCardTexts.data()[card].data(), kCardCopy, next);
        next += kCardWidth;
    }
    out.size = static_cast<std::size_t>(next - out.pending.data());
}

// Trial numbers are never negative, and come once per row: no "%d" needed.
void appendTrialHeading(Output& out, std::uint64_t trial, std::string_view end)
{
    assert(end.size() <= kMaxHeadingEnd);
    std::size_t digits = 1;
    for (std::uint64_t rest = trial; rest >= 10; rest /= 10)
        ++digits;
    assert(out.size + 1 + digits + end.size() <= out.pending.size());
    char* const start = out.pending.data() + out.size;
    start[0] = '\n';
    char* next = start + 1 + digits;
    do {
        *--next = static_cast<char>('0' + trial % 10);
        trial /= 10;
    } while (trial != 0);
    end.copy(start + 1 + digits, end.size());
    out.size += 1 + digits + end.size();
}

} // namespace

void writeRow(Output& out, const DealTable& table, int row, std::int32_t m)
{
    makeRoom(out, kRowCapacity);
    appendRow(out, table, row, m);
}

void writeTrial(Output& out, std::uint64_t trial, std::string_view end, const DealTable& table,
                int row, std::int32_t m)
{
    makeRoom(out, kTrialCapacity); // once for the heading and the row
    appendTrialHeading(out, trial, end);
    appendRow(out, table, row, m);
}
