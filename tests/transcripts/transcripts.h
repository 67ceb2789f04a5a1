// The dialogues the built program must hold, each an input and the exact
// output it answers with (as files and pipes get it: Shift_JIS, LF).
#pragma once

#include <string>
#include <vector>

#include "reference.h"

namespace reference {

// The input ended at the card prompt.
inline const std::string kEndAtCardPrompt = kQuitHint + kCardPrompt + "\n";

// What a pass writes after its two prompts.
inline std::string passBody(int m, int n)
{
    // Starts from the deck of m cards in its starting order; each trial below deals the deck the
    // trial before left, not the starting one.
    Deck deck = startingDeck(m);
    // The starting row comes before any trial, so with n of zero or less the body is just this
    // heading, the row and kPassEnd.
    std::string text = kStartHeading + rowText(deck);
    for (int trial = 1; trial <= n; ++trial) {
        // With m = 3 the first deal turns 1 2 3 into 1 3 2 and the second brings back 1 2 3, as
        // the "plain pass" transcript spells out.
        deck = deal(deck);
        // Appended piece by piece: g++ 12 at -O3 gives a false -Wrestrict on the
        // temporaries of a chained "\n" + std::string.
        text += '\n';
        // The trial number follows the line feed directly in decimal, giving "\n1", "\n2" and so
        // on, with kTrialHeadingEnd after it.
        text += std::to_string(trial);
        text += kTrialHeadingEnd;
        text += rowText(deck);
    }
    // kPassEnd closes the pass only after the last trial's row, whatever n is.
    return text + kPassEnd;
}

// The whole output of one pass whose two numbers were both read: the quit hint, both prompts, then
// the body. Each pass begins with the hint again, so passes typed ahead just concatenate.
inline std::string pass(int m, int n)
{
    return kQuitHint + kCardPrompt + kTrialPrompt + passBody(m, n);
}

// One dialogue the built program is checked against.
struct Transcript {
    // A label for the case.
    const char* name;
    // The exact bytes fed as standard input; they may be empty or lack a final line feed.
    std::string input;
    // The exact bytes the program must write for that input.
    std::string output;
};

// Built once, on the first call, and handed out by reference from then on.
inline const std::vector<Transcript>& transcripts()
{
    // After a refused number the card prompt comes back without the quit hint. Those cases are
    // therefore spelled out piece by piece, and where the input ends there they drop the hint from
    // kEndAtCardPrompt with substr.
    static const std::vector<Transcript> all = {
        {"plain pass", "3\n2\n",
         kQuitHint + kCardPrompt + kTrialPrompt + kStartHeading + rowText({1, 2, 3}) + "\n1" +
             kTrialHeadingEnd + rowText({1, 3, 2}) + "\n2" + kTrialHeadingEnd + rowText({1, 2, 3}) +
             kPassEnd + kEndAtCardPrompt},
        {"five cards", "5\n2\n", pass(5, 2) + kEndAtCardPrompt},
        {"both numbers on one line", "5 2\n", pass(5, 2) + kEndAtCardPrompt},
        {"numbers left over go to the next pass", "5 2 3 1\n",
         pass(5, 2) + pass(3, 1) + kEndAtCardPrompt},
        {"two passes typed ahead", "3 1\n5 0\n", pass(3, 1) + pass(5, 0) + kEndAtCardPrompt},
        {"empty lines are skipped", "\n\n3\n\n \t\n2\n", pass(3, 2) + kEndAtCardPrompt},
        {"no trials", "3 0\n", pass(3, 0) + kEndAtCardPrompt},
        {"no cards", "0 2\n", pass(0, 2) + kEndAtCardPrompt},
        {"no cards, more trials than rows", "0 300\n", pass(0, 300) + kEndAtCardPrompt},
        {"negative m counts as none", "-4 2\n", pass(0, 2) + kEndAtCardPrompt},
        {"negative n counts as none", "3 -1\n", pass(3, 0) + kEndAtCardPrompt},
        {"signs and leading zeros", "+003 +2\n", pass(3, 2) + kEndAtCardPrompt},
        {"not a number at the card prompt", "abc 5\n3 2\n",
         kQuitHint + kCardPrompt + kNotANumber + kCardPrompt + kTrialPrompt + passBody(3, 2) +
             kEndAtCardPrompt},
        {"not a number at the trial prompt", "3\nx 9\n2\n",
         kQuitHint + kCardPrompt + kTrialPrompt + kNotANumber + kTrialPrompt + passBody(3, 2) +
             kEndAtCardPrompt},
        {"a sign with no digit", "+\n-x\n3 2\n",
         kQuitHint + kCardPrompt + kNotANumber + kCardPrompt + kNotANumber + kCardPrompt +
             kTrialPrompt + passBody(3, 2) + kEndAtCardPrompt},
        {"a full-width letter is not a number", "\x82\x77\n3 2\n", // Ｘ
         kQuitHint + kCardPrompt + kNotANumber + kCardPrompt + kTrialPrompt + passBody(3, 2) +
             kEndAtCardPrompt},
        {"Japanese that is not a number, in Shift_JIS and in UTF-8",
         "\x83\x4a\n\xe3\x83\xbc 5\n\x82\xa0\n3\n\xe3\x82\xab\n2\n", // カ, ー, あ; カ
         kQuitHint + kCardPrompt + kNotANumber + kCardPrompt + kNotANumber + kCardPrompt +
             kNotANumber + kCardPrompt + kTrialPrompt + kNotANumber + kTrialPrompt +
             passBody(3, 2) + kEndAtCardPrompt},
        {"more than 100 cards", "101 5\n3 2\n",
         kQuitHint + kCardPrompt + kTooManyCards + kCardPrompt + kTrialPrompt + passBody(3, 2) +
             kEndAtCardPrompt},
        {"numbers beyond 32 bits saturate", "99999999999 1\n-99999999999 1\n3 -99999999999\n",
         kQuitHint + kCardPrompt + kTooManyCards + kCardPrompt + kTrialPrompt + passBody(0, 1) +
             pass(3, 0) + kEndAtCardPrompt},
        {"a number beyond 32 bits does not wrap", "4294967299 0\n",
         kQuitHint + kCardPrompt + kTooManyCards + kEndAtCardPrompt.substr(kQuitHint.size())},
        {"input ends at once", "", kEndAtCardPrompt},
        {"input ends at the trial prompt", "3\n", kQuitHint + kCardPrompt + kTrialPrompt + "\n"},
        {"input ends right after the last digit", "3 2", pass(3, 2) + kEndAtCardPrompt},
        {"input ends after a sign", "3 -", kQuitHint + kCardPrompt + kTrialPrompt + "\n"},
        {"input ends in a line that is not a number", "abc",
         kQuitHint + kCardPrompt + kNotANumber + kEndAtCardPrompt.substr(kQuitHint.size())},
        {"a full pass past the table's rows", "100 300\n", pass(100, 300) + kEndAtCardPrompt},
        {"a long pass, then more", "52 300\n7 3\n", pass(52, 300) + pass(7, 3) + kEndAtCardPrompt},
    };
    // The vector is a function-local static, so the reference stays valid for the rest of the run.
    return all;
}

} // namespace reference
