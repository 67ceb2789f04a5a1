// The console dialogue: ask for m and n, print the deck before the trials and
// after each one, and start over.
#pragma once

#include <cstdint>
#include <cstdio>

#include "console/input.h"
#include "console/output.h"
#include "console/status.h"
#include "deal/deal_table.h"

struct DialogueState {
    DealTable table; // not cleared: each pass writes every cell it reads
    std::int32_t m = 0;
    std::int32_t n = 0;
    InputSource input; // standard input and its look-ahead
    Output output;     // standard output and what waits for it
    Outcome outcome;   // why the dialogue stops, which the two sides record
};

// Reads `in` and writes to `out` from here on.
void startDialogue(DialogueState& state, std::FILE* in, std::FILE* out);

// One pass: quit hint, the two questions, the starting deck and n trials.
// Gives whether the dialogue goes on: false once a question has found the
// input ended or a read failed, or a write has failed (the outcome says
// which), with the pass cut short there.
bool runDialoguePass(DialogueState& state);

// Hands over what is left and gives the exit status: 1, with one line on
// standard error saying why, if a read or a write failed; else 0.
int finishDialogue(DialogueState& state);
