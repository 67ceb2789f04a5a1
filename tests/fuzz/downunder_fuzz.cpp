// libFuzzer target: arbitrary bytes as the dialogue's input.
//
// Whatever the bytes, the dialogue must end when they end, write nothing but
// whole passes made of its own texts, print only rows that hold 1..m with 1
// first (m within 0..100), each the deal of the row before, and trip no
// sanitizer; the UTF-8 form must be that output with its texts converted; and
// the same input with its full-width digits, signs and spaces folded to ASCII
// must give the same dialogue. A huge n would run for hours, so the dialogue
// sees every run of digits cut to three; the number reader gets the raw bytes,
// long numbers and all, and is checked against std::from_chars.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/dialogue.h"
#include "console/input.h"
#include "console/read_number.h"
#include "reference.h"

namespace {

void check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One character of the input as the reader sees it: a full-width form, or a byte.
struct Unit {
    std::string_view bytes;
    char ascii; // the form's twin, or the byte itself
};

std::vector<Unit> unitsOf(std::string_view text)
{
    std::vector<Unit> units;
    while (!text.empty()) {
        Unit unit{text.substr(0, 1), text.front()};
        // The full-width forms, from the tests' reference.
        for (const reference::FullWidthForm& form : reference::kFullWidthForms)
            for (const std::string* bytes : {&form.shiftJis, &form.utf8})
                if (!bytes->empty() && text.substr(0, bytes->size()) == *bytes)
                    unit = {*bytes, form.ascii};
        units.push_back(unit);
        text.remove_prefix(unit.bytes.size());
    }
    return units;
}

std::string folded(std::string_view text)
{
    std::string ascii;
    for (const Unit& unit : unitsOf(text))
        ascii += unit.ascii;
    return ascii;
}

// The number that `text` (white space, a sign, digits) stands for, saturated to 32 bits.
std::int32_t expectedNumber(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    check(!text.empty(), "a number with no digits");
    for (char c : text)
        check(isDigit(c), "a number with a stray character");
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error == std::errc::result_out_of_range)
        return negative ? INT32_MIN : INT32_MAX;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX));
}

// Reads numbers from the raw bytes the way the dialogue does, until the end.
void fuzzReader(std::string bytes)
{
    // Read-only: the stream leaves the bytes as they are for the checks below.
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    check(file != nullptr, "fmemopen");
    Outcome outcome;
    InputSource in;
    startInput(in, file, outcome);
    // How far the reads have taken the input: the stream's place less the look-ahead.
    const auto taken = [&] {
        return static_cast<std::size_t>(std::ftell(file)) - (in.end - in.start);
    };
    for (;;) {
        const std::size_t before = taken();
        const NumberRead read = readNumber(in);
        check(read.status != ReadStatus::Failed, "a read from memory failed");
        if (read.status == ReadStatus::Ended)
            break;
        if (read.status == ReadStatus::NotANumber) {
            discardLine(in);
            continue;
        }
        const std::size_t after = taken();
        check(after > before, "a number read from nothing");
        const std::string_view text(bytes.data() + before, after - before);
        check(read.value == expectedNumber(folded(text)), "the number read differs from the text");
        const std::string next = folded(std::string_view(bytes).substr(after));
        check(next.empty() || !isDigit(next.front()), "a number stopped before its last digit");
    }
    std::fclose(file);
}

// The input with every run of digits, of either width, cut to three.
std::string shortenDigitRuns(const std::uint8_t* data, std::size_t size)
{
    std::string shortened;
    std::size_t run = 0;
    for (const Unit& unit : unitsOf({reinterpret_cast<const char*>(data), size})) {
        run = isDigit(unit.ascii) ? run + 1 : 0;
        if (run <= 3)
            shortened += unit.bytes;
    }
    return shortened;
}

using namespace reference;

// Walks the output against the shape of a dialogue.
struct Transcript {
    std::string_view rest;

    bool eat(std::string_view text)
    {
        if (rest.substr(0, text.size()) != text)
            return false;
        rest.remove_prefix(text.size());
        return true;
    }
    void expect(std::string_view text, const char* what)
    {
        check(eat(text), what);
    }
    // Cards of five characters each, up to the next line feed or the end.
    std::vector<int> row()
    {
        std::vector<int> cards;
        while (!rest.empty() && rest.front() != '\n') {
            check(rest.size() >= 5, "a card cut short");
            std::string_view field = rest.substr(0, 5);
            rest.remove_prefix(5);
            while (!field.empty() && field.front() == ' ')
                field.remove_prefix(1);
            int card = 0;
            const auto [end, error] =
                std::from_chars(field.data(), field.data() + field.size(), card);
            check(error == std::errc() && end == field.data() + field.size() &&
                      field.front() != '0',
                  "a card that is not \"%5d\"");
            cards.push_back(card);
        }
        return cards;
    }
};

void checkTranscript(std::string_view output)
{
    Transcript t{output};
    for (;;) {
        t.expect(kQuitHint, "a pass that does not start with the quit hint");
        do
            t.expect(kCardPrompt, "no card prompt");
        while (t.eat(kNotANumber) || t.eat(kTooManyCards));
        if (t.eat("\n")) {
            check(t.rest.empty(), "output after the input ended");
            return;
        }
        do
            t.expect(kTrialPrompt, "no trial prompt");
        while (t.eat(kNotANumber));
        if (t.eat("\n")) {
            check(t.rest.empty(), "output after the input ended");
            return;
        }
        t.expect(kStartHeading, "no starting-deck heading");
        std::vector<int> deck = t.row();
        check(deck.size() <= kMaxCards, "more than 100 cards");
        for (std::size_t i = 0; i < deck.size(); ++i)
            check(deck[i] == static_cast<int>(i) + 1, "the starting deck is not 1..m");
        for (int trial = 1;; ++trial) {
            t.expect("\n", "a row not ended by a line feed");
            int number = 0;
            const auto [end, error] =
                std::from_chars(t.rest.data(), t.rest.data() + t.rest.size(), number);
            if (error != std::errc())
                break; // that line feed ended the pass
            check(number == trial, "trials out of order");
            t.rest.remove_prefix(static_cast<std::size_t>(end - t.rest.data()));
            t.expect(kTrialSuffix, "a broken trial heading");
            const std::vector<int> next = t.row();
            check(next == deal(deck), "a row that is not the deal of the row before");
            deck = next;
        }
        check(!t.rest.empty(), "the output ends without the next pass");
    }
}

// The whole output of the dialogue on `input`, written in the given form.
std::string runDialogue(std::string input, OutputForm form)
{
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    char* output = nullptr;
    std::size_t outputSize = 0;
    std::FILE* out = open_memstream(&output, &outputSize);
    check(in != nullptr && out != nullptr, "memory streams");

    // The deal table and the pending output: not on the fuzzer's stack.
    static DialogueState state;
    state.m = 0;
    state.n = 0;
    state.outcome = {};
    state.input = {};
    startInput(state.input, in, state.outcome);
    state.output = {};
    state.output.file = out; // a stream in memory keeps its own buffering
    state.output.form = form;
    state.output.outcome = &state.outcome;
    // Every pass reads at least one byte, so the passes are bounded by the input.
    for (std::size_t passes = 0; runDialoguePass(state); ++passes)
        check(passes < input.size(), "more passes than input bytes");
    check(finishDialogue(state) == 0, "a failure writing to memory");
    std::fclose(in);
    std::fclose(out);
    std::string bytes(output, outputSize);
    std::free(output);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzReader(std::string(reinterpret_cast<const char*>(data), size));

    const std::string input = shortenDigitRuns(data, size);
    const std::string shiftJis = runDialogue(input, OutputForm::ShiftJis);
    checkTranscript(shiftJis);
    check(runDialogue(folded(input), OutputForm::ShiftJis) == shiftJis,
          "full-width input answered otherwise than its ASCII twin");
    // What a UTF-8 screen gets is the same dialogue, only its texts converted.
    check(runDialogue(input, OutputForm::Utf8) == utf8Of(shiftJis),
          "the UTF-8 form is not the Shift_JIS output converted");
    return 0;
}
