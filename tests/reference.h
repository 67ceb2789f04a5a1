// What the program must do, written down apart from its code, so that a wrong
// byte or a wrong move there is caught: its texts as Shift_JIS bytes, the
// full-width forms it reads, the down-under rule in its plainest form, and a
// deck as a row shows it. Of the program it takes the card width alone, the
// one figure that the tests, the page and the program all follow.
#pragma once

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <iconv.h>

#include "console/rows.h" // kCardWidth

namespace reference {

// clang-format off
inline const std::string kQuitHint = "Ctrl+C\x82\xc5\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\n";
inline const std::string kCardPrompt = "\x83\x4a\x81\x5b\x83\x68\x96\x87\x90\x94\x81\x46" "m = ";
inline const std::string kTrialPrompt = "\x8e\x8e\x8d\x73\x89\xf1\x90\x94\x81\x46" "n = ";
inline const std::string kStartHeading = "\x8e\x8e\x8d\x73\x91\x4f\x81\x46\n";
inline const std::string kTrialHeadingEnd = "\x89\xf1\x96\xda:\n";
inline const std::string kPassEnd = "\n"; // the last row's line end
inline const std::string kNotANumber =
    "\x90\xae\x90\x94\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\n";
inline const std::string kTooManyCards =
    "\x83\x4a\x81\x5b\x83\x68\x96\x87\x90\x94\x82\xcd" "100"
    "\x88\xc8\x89\xba\x82\xc9\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\n";
// The full-width forms a Japanese input method types, and the ASCII each reads
// as: Shift_JIS (empty: no form of its own there), and UTF-8.
struct FullWidthForm {
    char ascii;
    std::string shiftJis;
    std::string utf8;
};
inline const std::string kUtf8MinusSign = "\xe2\x88\x92"; // −
inline const std::vector<FullWidthForm> kFullWidthForms = {
    {'0', "\x82\x4f", "\xef\xbc\x90"}, {'1', "\x82\x50", "\xef\xbc\x91"},
    {'2', "\x82\x51", "\xef\xbc\x92"}, {'3', "\x82\x52", "\xef\xbc\x93"},
    {'4', "\x82\x53", "\xef\xbc\x94"}, {'5', "\x82\x54", "\xef\xbc\x95"},
    {'6', "\x82\x55", "\xef\xbc\x96"}, {'7', "\x82\x56", "\xef\xbc\x97"},
    {'8', "\x82\x57", "\xef\xbc\x98"}, {'9', "\x82\x58", "\xef\xbc\x99"},
    {'+', "\x81\x7b", "\xef\xbc\x8b"}, // ＋
    {'-', "\x81\x7c", "\xef\xbc\x8d"}, // －
    {'-', "", kUtf8MinusSign},
    {' ', "\x81\x40", "\xe3\x80\x80"}, // the ideographic space
};
// clang-format on

// The first full-width form of `ascii`.
inline const FullWidthForm& fullWidthOf(char ascii)
{
    for (const FullWidthForm& form : kFullWidthForms)
        if (form.ascii == ascii)
            return form;
    throw std::invalid_argument(std::string("no full-width form of ") + ascii);
}

// What a UTF-8 screen must show for Shift_JIS (code page 932) text: the C
// library's own conversion, not the program's.
inline std::string utf8Of(const std::string& shiftJis)
{
    const iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv has no CP932");
    std::string in = shiftJis;
    std::string out(4 * in.size(), '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size();
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(converter, &from, &fromLeft, &to, &toLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1))
        throw std::runtime_error("not Shift_JIS: " + shiftJis);
    out.resize(out.size() - toLeft);
    return out;
}

using Deck = std::vector<int>;

inline Deck startingDeck(int m)
{
    Deck deck;
    for (int card = 1; card <= m; ++card)
        deck.push_back(card);
    return deck;
}

// Deal the top card, move the next one to the bottom, until none is left.
inline Deck deal(const Deck& deck)
{
    std::deque<int> pile(deck.begin(), deck.end());
    Deck dealt;
    while (!pile.empty()) {
        dealt.push_back(pile.front());
        pile.pop_front();
        if (!pile.empty()) {
            pile.push_back(pile.front());
            pile.pop_front();
        }
    }
    return dealt;
}

// A deck dealt by the deal's order (1..m dealt once): place c of the dealt deck
// holds the card at place order[c] - 1 of `deck` (places from 0, cards from 1).
inline Deck dealtBy(const Deck& order, const Deck& deck)
{
    Deck dealt;
    for (const int card : order)
        dealt.push_back(deck.at(static_cast<std::size_t>(card - 1)));
    return dealt;
}

// A deck as a row shows it: each card right-aligned in its cell of kCardWidth
// bytes, no line end. Every row the tests expect is made here.
inline std::string rowText(const Deck& deck)
{
    std::string row;
    for (const int card : deck) {
        const std::string digits = std::to_string(card);
        row.append(kCardWidth - std::min(kCardWidth, digits.size()), ' ');
        row += digits;
    }
    return row;
}

} // namespace reference
