#include "console/dialogue.h"

#include <cstddef>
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
        // Everything, the prompt last, must be seen before we wait. A failed
        // write stops the dialogue here, before it reads any more.
        if (!flushOutput(state.output))
            return std::nullopt;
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

void startDialogue(DialogueState& state, std::FILE* in, std::FILE* out)
{
    startInput(state.input, in, state.outcome);
    startOutput(state.output, out, state.outcome);
}

bool runDialoguePass(DialogueState& state)
{
    const Texts& texts = textsOf(state);
    Output& out = state.output;
    writeText(out, texts.quitHint);
    const std::optional<std::int32_t> m = askCardCount(state);
    if (!m)
        return false;
    state.m = *m;
    const std::optional<std::int32_t> n = askNumber(state, texts.trialPrompt);
    if (!n)
        return false;
    state.n = *n;

    // Every trial deals alike: 1..m dealt once is the deal's order, and each
    // trial's row is gathered by it from the one before.
    makeDealOrder(state.table, state.m);
    writeText(out, texts.startHeading);
    writeRows(out, texts, state.table, state.m, state.n);
    writeText(out, texts.passEnd);
    // A failed write cuts the pass short: nothing more would reach anyone.
    return state.outcome.status != DialogueStatus::WriteFailed;
}

int finishDialogue(DialogueState& state)
{
    flushOutput(state.output);
    // One line for the first failure, in the words coreutils use.
    const Outcome& outcome = state.outcome;
    switch (outcome.status) {
    case DialogueStatus::GoingOn:
    case DialogueStatus::InputEnded:
        return 0;
    case DialogueStatus::ReadFailed:
        std::fprintf(stderr, "downunder: standard input: %s\n", std::strerror(outcome.error));
        return 1;
    case DialogueStatus::WriteFailed:
        std::fprintf(stderr, "downunder: write error: %s\n", std::strerror(outcome.error));
        return 1;
    }
    return 1;
}
