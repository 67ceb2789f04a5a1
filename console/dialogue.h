// The console dialogue: ask for m and n, print the deck before the trials and
// after each one, and start over.
#pragma once

#include <cstdint>
#include <cstdio>

#include "console/input.h"
#include "console/terminal.h"
#include "deal/deal_table.h"

struct DialogueState {
    DealTable table; // not cleared: each pass writes every cell it reads
    std::int32_t m = 0;
    std::int32_t n = 0;
    InputSource input; // standard input and its look-ahead
    std::FILE* out = nullptr;
    OutputForm outputForm = OutputForm::ShiftJis; // see chooseOutputForm
    bool finished = false;                        // the input ended, or a read or a write failed
    int writeError = 0;                           // errno of the write that failed; 0 if none did
};

// One pass: quit hint, the two questions, the starting deck and n trials. Stops
// early, with finished set, when the input ends at a question or a write fails.
void runDialoguePass(DialogueState& state);

// A terminal sees every text at once; a file or pipe gets it in large blocks,
// flushed before every read.
void setOutputBuffering(std::FILE* out);

// Flushes what is left and gives the exit status: 1, with one line on
// standard error saying why, if a read or a write failed; else 0.
int finishDialogue(DialogueState& state);
