// The console dialogue: ask for m and n, print the deck before the trials and
// after each one, and start over.
#pragma once

#include <cstdint>
#include <cstdio>

#include "console/terminal.h"
#include "deal/deal_table.h"

struct DialogueState {
    DealTable table; // not cleared: each pass writes every cell it reads
    std::int32_t m = 0;
    std::int32_t n = 0;
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    OutputForm outputForm = OutputForm::ShiftJis; // see chooseOutputForm
    bool inputEnded = false;                      // set once a read met the end of the input
    bool outputFailed = false;                    // set once a write failed
};

// One pass: quit hint, the two questions, the starting deck and n trials. Stops
// early, with inputEnded set, when the input ends at a question.
void runDialoguePass(DialogueState& state);

// A terminal sees every text at once; a file or pipe gets it in large blocks,
// flushed before every read.
void setOutputBuffering(std::FILE* out);

// Flushes what is left and gives the exit status: 1 if a write or a read
// failed at any point, else 0.
int finishDialogue(DialogueState& state);
