// The console dialogue: ask for m and n, print the deck before the trials and
// after each one, and start over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "console/input.h"
#include "console/terminal.h"
#include "deal/deal_table.h"

// What the dialogue has written and not yet handed to standard output. It is
// the only buffer: it goes out whole before every read and whenever it is
// full, so a file, a pipe or a terminal gets one write for dozens of rows.
struct PendingOutput {
    static constexpr std::size_t kCapacity = 16 * 1024;
    std::array<char, kCapacity> bytes;
    std::size_t size = 0;
};

struct DialogueState {
    DealTable table; // not cleared: each pass writes every cell it reads
    std::int32_t m = 0;
    std::int32_t n = 0;
    InputSource input; // standard input and its look-ahead
    std::FILE* out = nullptr;
    OutputForm outputForm = OutputForm::ShiftJis; // see chooseOutputForm
    PendingOutput pending;
    bool finished = false; // the input ended, or a read or a write failed
    int writeError = 0;    // errno of the write that failed; 0 if none did
};

// One pass: quit hint, the two questions, the starting deck and n trials. Stops
// early, with finished set, when the input ends at a question or a write fails.
void runDialoguePass(DialogueState& state);

// Leaves the buffering to the dialogue's own pending output.
void setOutputBuffering(std::FILE* out);

// Flushes what is left and gives the exit status: 1, with one line on
// standard error saying why, if a read or a write failed; else 0.
int finishDialogue(DialogueState& state);
