#include "console/dialogue.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "console/read_number.h"
#include "console/terminal.h"
#include "console/texts.h"

namespace {

constexpr std::size_t kCardWidth = 5;
// Each card is copied as a fixed eight bytes, which the compiler turns into one
// move; the three after the card are overwritten by the next one, or left as
// spare room at the end of the pending output.
constexpr std::size_t kCardCopy = 8;
constexpr std::size_t kMaxNumberLength = std::numeric_limits<std::uint64_t>::digits10 + 1;
// A trial heading with the longest trial number, then a full row of cards,
// five places each, with the last card's copy running past its five.
constexpr std::size_t kTrialCapacity =
    1 + kMaxNumberLength +
    std::max(kShiftJisTexts.trialHeadingEnd.size(), kUtf8Texts.trialHeadingEnd.size()) +
    kCardWidth * kMaxCards + (kCardCopy - kCardWidth);

void append(PendingOutput& pending, std::string_view text)
{
    assert(pending.size + text.size() <= pending.bytes.size());
    text.copy(pending.bytes.data() + pending.size, text.size());
    pending.size += text.size();
}

// The trial heading, "\n%d" then the heading's text: trial numbers are never
// negative, and come once per row.
void appendTrialHeading(PendingOutput& pending, std::uint64_t trial, std::string_view end)
{
    std::size_t digits = 1;
    for (std::uint64_t rest = trial; rest >= 10; rest /= 10)
        ++digits;
    assert(pending.size + 1 + digits + end.size() <= pending.bytes.size());
    char* const start = pending.bytes.data() + pending.size;
    start[0] = '\n';
    char* next = start + 1 + digits;
    do {
        *--next = static_cast<char>('0' + trial % 10);
        trial /= 10;
    } while (trial != 0);
    end.copy(start + 1 + digits, end.size());
    pending.size += 1 + digits + end.size();
}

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

void appendRow(PendingOutput& pending, const DealTable& table, int row, std::int32_t m)
{
    const std::size_t cards = static_cast<std::size_t>(std::max(m, 0));
    assert(pending.size + kCardWidth * cards + (kCardCopy - kCardWidth) <= pending.bytes.size());
    char* next = pending.bytes.data() + pending.size;
    for (std::size_t column = 0; column < cards; ++column) {
        const std::int32_t card = cardAt(table, row, static_cast<int>(column));
        assert(card >= 1 && card <= kMaxCards);
        // std::copy_n stays inline where _FORTIFY_SOURCE would make memcpy a call.
        std::copy_n(kCardTexts.data()[card].data(), kCardCopy, next);
        next += kCardWidth;
    }
    pending.size = static_cast<std::size_t>(next - pending.bytes.data());
}

const Texts& textsOf(const DialogueState& state)
{
    return state.outputForm == OutputForm::ShiftJis ? kShiftJisTexts : kUtf8Texts;
}

void noteWriteError(DialogueState& state)
{
    state.writeError = errno != 0 ? errno : EIO;
    state.finished = true;
}

// Hands the pending output to standard output. After the first write that
// fails nothing more is written or read: on a full disk or a closed pipe
// (SIGPIPE ignored) the run could only fail on.
void flush(DialogueState& state)
{
    PendingOutput& pending = state.pending;
    if (state.writeError == 0) {
        errno = 0;
        if (!writeOutput(state.out, state.outputForm, {pending.bytes.data(), pending.size}) ||
            std::fflush(state.out) != 0)
            noteWriteError(state);
    }
    pending.size = 0;
}

// Makes room for `bytes` more in the pending output.
void makeRoom(DialogueState& state, std::size_t bytes)
{
    if (state.pending.bytes.size() - state.pending.size < bytes)
        flush(state);
}

void write(DialogueState& state, std::string_view text)
{
    makeRoom(state, text.size());
    append(state.pending, text);
}

// Writes the prompt and reads a number, asking again after anything that is
// not one. Gives nothing once the input has ended or a write has failed.
std::optional<std::int32_t> askNumber(DialogueState& state, std::string_view prompt)
{
    for (;;) {
        write(state, prompt);
        flush(state); // everything, the prompt last, must be seen before we wait
        if (state.finished)
            return std::nullopt;
        const NumberRead read = readNumber(state.input);
        switch (read.status) {
        case ReadStatus::Number:
            return read.value;
        case ReadStatus::NotANumber:
            discardLine(state.input);
            write(state, textsOf(state).notANumber);
            break;
        case ReadStatus::Ended:
            write(state, "\n"); // leave the shell's prompt on a line of its own
            state.finished = true;
            return std::nullopt;
        }
    }
}

std::optional<std::int32_t> askCardCount(DialogueState& state)
{
    for (;;) {
        const std::optional<std::int32_t> m = askNumber(state, textsOf(state).cardPrompt);
        if (!m || *m <= kMaxCards)
            return m;
        discardLine(state.input);
        write(state, textsOf(state).tooManyCards);
    }
}

} // namespace

void runDialoguePass(DialogueState& state)
{
    const Texts& texts = textsOf(state);
    write(state, texts.quitHint);
    const std::optional<std::int32_t> m = askCardCount(state);
    if (!m)
        return;
    state.m = *m;
    const std::optional<std::int32_t> n = askNumber(state, texts.trialPrompt);
    if (!n)
        return;
    state.n = *n;

    static_assert(kTrialCapacity <= PendingOutput::kCapacity);
    PendingOutput& out = state.pending;
    write(state, texts.startHeading);
    fillInitialRow(state.table, state.m);
    makeRoom(state, kTrialCapacity);
    appendRow(out, state.table, 0, state.m);

    // 64 bits, so that counting up to the largest n cannot overflow.
    for (std::int64_t trial = 1; trial <= state.n && !state.finished; ++trial) {
        makeRoom(state, kTrialCapacity);
        appendTrialHeading(out, static_cast<std::uint64_t>(trial), texts.trialHeadingEnd);
        const int row = dealNextTrial(state.table, trial, state.m);
        appendRow(out, state.table, row, state.m);
    }
    write(state, texts.passEnd);
}

void setOutputBuffering(std::FILE* out)
{
    std::setvbuf(out, nullptr, _IONBF, 0);
}

int finishDialogue(DialogueState& state)
{
    flush(state);
    // One line for the first failure, in the words coreutils use.
    if (state.input.error != 0)
        std::fprintf(stderr, "deal: standard input: %s\n", std::strerror(state.input.error));
    else if (state.writeError != 0)
        std::fprintf(stderr, "deal: write error: %s\n", std::strerror(state.writeError));
    return state.input.error != 0 || state.writeError != 0 ? 1 : 0;
}
