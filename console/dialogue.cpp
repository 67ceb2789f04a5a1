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
// spare room at the end of the line.
constexpr std::size_t kCardCopy = 8;
constexpr std::size_t kMaxNumberLength = std::numeric_limits<std::uint64_t>::digits10 + 1;
// A trial heading with the longest trial number, then a full row of cards,
// five places each.
constexpr std::size_t kLineCapacity =
    1 + kMaxNumberLength +
    std::max(kShiftJisTexts.trialHeadingEnd.size(), kUtf8Texts.trialHeadingEnd.size()) +
    kCardWidth * kMaxCards + (kCardCopy - kCardWidth);

// One heading and one row go out in a single write, so a terminal gets one
// system call per trial instead of one per card.
struct Line {
    std::array<char, kLineCapacity> bytes;
    std::size_t size = 0;
};

void append(Line& line, std::string_view text)
{
    assert(line.size + text.size() <= line.bytes.size());
    text.copy(line.bytes.data() + line.size, text.size());
    line.size += text.size();
}

// "%d": trial numbers are never negative, and come once per row.
void appendNumber(Line& line, std::uint64_t value)
{
    std::size_t length = 1;
    for (std::uint64_t rest = value; rest >= 10; rest /= 10)
        ++length;
    assert(line.size + length <= line.bytes.size());
    char* next = line.bytes.data() + line.size + length;
    line.size += length;
    do {
        *--next = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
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

void appendRow(Line& line, const DealTable& table, int row, std::int32_t m)
{
    const std::size_t cards = static_cast<std::size_t>(std::max(m, 0));
    assert(line.size + kCardWidth * cards + (kCardCopy - kCardWidth) <= line.bytes.size());
    char* next = line.bytes.data() + line.size;
    for (std::size_t column = 0; column < cards; ++column) {
        const std::int32_t card = cardAt(table, row, static_cast<int>(column));
        assert(card >= 1 && card <= kMaxCards);
        // std::copy_n stays inline where _FORTIFY_SOURCE would make memcpy a call.
        std::copy_n(kCardTexts.data()[card].data(), kCardCopy, next);
        next += kCardWidth;
    }
    line.size = static_cast<std::size_t>(next - line.bytes.data());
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

// After the first write that fails nothing more is written or read: on a
// full disk or a closed pipe (SIGPIPE ignored) the run could only fail on.
void write(DialogueState& state, std::string_view text)
{
    if (state.writeError == 0 && !writeOutput(state.out, state.outputForm, text))
        noteWriteError(state);
}

void flush(DialogueState& state)
{
    if (state.writeError == 0 && std::fflush(state.out) != 0)
        noteWriteError(state);
}

// Writes the prompt and reads a number, asking again after anything that is
// not one. Gives nothing once the input has ended or a write has failed.
std::optional<std::int32_t> askNumber(DialogueState& state, std::string_view prompt)
{
    for (;;) {
        write(state, prompt);
        flush(state); // the prompt must be seen before we wait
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

    Line line;
    append(line, texts.startHeading);
    fillInitialRow(state.table, state.m);
    appendRow(line, state.table, 0, state.m);
    write(state, {line.bytes.data(), line.size});

    // 64 bits, so that counting up to the largest n cannot overflow.
    for (std::int64_t trial = 1; trial <= state.n && !state.finished; ++trial) {
        line.size = 0;
        append(line, "\n");
        appendNumber(line, static_cast<std::uint64_t>(trial));
        append(line, texts.trialHeadingEnd);
        const int row = dealNextTrial(state.table, trial, state.m);
        appendRow(line, state.table, row, state.m);
        write(state, {line.bytes.data(), line.size});
    }
    write(state, texts.passEnd);
}

void setOutputBuffering(std::FILE* out)
{
    static char buffer[1 << 16];
    if (isTerminal(out))
        std::setvbuf(out, nullptr, _IONBF, 0);
    else
        std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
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
