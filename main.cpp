// deal: deals the deck 1..m by the down-under rule n times and shows every
// order, asking again and again until Ctrl+C or the end of the input.
#include <cstdio>

#include "console/dialogue.h"

int main()
{
    DialogueState state; // holds the deal table for the whole run
    startInput(state.input, stdin);
    startOutput(state.output, stdout);
    while (!state.finished)
        runDialoguePass(state);
    return finishDialogue(state);
}
