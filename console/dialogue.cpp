#include "console/dialogue.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/read_number.h"
#include "console/rows.h"
#include "console/texts.h"

namespace {

const Texts& textsOf(const DialogueState& state)
{
    return state.output.form == OutputForm::ShiftJis ? kShiftJisTexts : kUtf8Texts;
}

// No more questions: the input has ended or a read failed. The prompt's line
// is ended, so that the shell's prompt or the error stands on a line of its own.
void stopAsking(DialogueState& state)
{
    writeText(state.output, "\n");
    state.finished = true;
}

// Drops the rest of a refused answer's line and says why it was refused.
// False, with the dialogue stopped, if a read failed on the way: what it cut
// short is not used. At the end of the input the question is still asked
// again, and that read ends the dialogue.
bool refuseLine(DialogueState& state, std::string_view why)
{
    if (discardLine(state.input) == ReadStatus::Failed) {
        stopAsking(state);
        return false;
    }
    writeText(state.output, why);
    return true;
}

// Writes the prompt and reads a number, asking again after anything that is
// not one. Gives nothing once the input has ended or a read or a write failed.
std::optional<std::int32_t> askNumber(DialogueState& state, std::string_view prompt)
{
    for (;;) {
        writeText(state.output, prompt);
        // Everything, the prompt last, must be seen before we wait.
        if (!flushOutput(state.output)) {
            state.finished = true;
            return std::nullopt;
        }
        const NumberRead read = readNumber(state.input);
        switch (read.status) {
        case ReadStatus::Done:
            return read.value;
        case ReadStatus::NotANumber:
            if (!refuseLine(state, textsOf(state).notANumber))
                return std::nullopt;
            break;
        case ReadStatus::Ended:
        case ReadStatus::Failed: // what the failed read cut short is not used
            stopAsking(state);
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
        if (!refuseLine(state, textsOf(state).tooManyCards))
            return std::nullopt;
    }
}

} // namespace

void runDialoguePass(DialogueState& state)
{
    const Texts& texts = textsOf(state);
    Output& out = state.output;
    writeText(out, texts.quitHint);
    const std::optional<std::int32_t> m = askCardCount(state);
    if (!m)
        return;
    state.m = *m;
    const std::optional<std::int32_t> n = askNumber(state, texts.trialPrompt);
    if (!n)
        return;
    state.n = *n;

    writeText(out, texts.startHeading);
    fillInitialRow(state.table, state.m);
    writeRow(out, state.table, 0, state.m);
    // 64 bits, so that counting up to the largest n cannot overflow. A failed
    // write cuts the pass short: nothing more would reach anyone.
    for (std::int64_t trial = 1; trial <= state.n && out.error == 0; ++trial) {
        const int row = dealNextTrial(state.table, trial, state.m);
        writeTrial(out, static_cast<std::uint64_t>(trial), texts.trialHeadingEnd, state.table, row,
                   state.m);
    }
    writeText(out, texts.passEnd);
    if (out.error != 0)
        state.finished = true;
}

int finishDialogue(DialogueState& state)
{
    flushOutput(state.output);
    // One line for the first failure, in the words coreutils use.
    const int readError = state.input.error;
    const int writeError = state.output.error;
    if (readError != 0)
        std::fprintf(stderr, "downunder: standard input: %s\n", std::strerror(readError));
    else if (writeError != 0)
        std::fprintf(stderr, "downunder: write error: %s\n", std::strerror(writeError));
    return readError != 0 || writeError != 0 ? 1 : 0;
}
