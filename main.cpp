// downunder: deals the deck 1..m by the down-under rule n times and shows
// every order, asking again and again until Ctrl+C or the end of the input.
#include <cstdio>

#include "console/dialogue.h"

int main()
{
    DialogueState state; // holds the deal table for the whole run
    startDialogue(state, stdin, stdout);
    while (runDialoguePass(state))
        ;
    return finishDialogue(state);
}
