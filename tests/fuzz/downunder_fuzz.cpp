// libFuzzer target: arbitrary bytes as the dialogue's input.
//
// Whatever the bytes, the dialogue must end when they end, write nothing but
// whole passes made of its own texts, print only rows that hold 1..m with 1
// first (m within 0..100), each the deal of the row before, and trip no
// sanitizer; the UTF-8 form must be that output with its texts converted; and
// the same input with its full-width digits, signs and spaces folded to ASCII
// must give the same dialogue. Numbers reach the dialogue whole, n of four
// digits and beyond included; a huge n would run for hours, so the output
// takes kOutputCap bytes and then fails its next write, as a full disk would,
// which cuts the pass short. The number reader is checked against
// std::from_chars. The program's asserts stay on here.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifdef NDEBUG
#error "the fuzz target checks the program's asserts: build it without NDEBUG"
#endif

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

using namespace reference;

// The output ends where the cap cut it, which may be anywhere.
struct CutShort {};

// Walks the output against the shape of a dialogue.
struct Transcript {
    std::string_view rest;
    bool cut;          // the output was cut at the cap
    std::size_t whole; // the output's size, to say where it parts

    // Whatever text is tried, the output may have been cut inside it.
    bool eat(std::string_view text)
    {
        if (cut && rest.size() < text.size() && text.substr(0, rest.size()) == rest)
            throw CutShort{};
        if (rest.substr(0, text.size()) != text)
            return false;
        rest.remove_prefix(text.size());
        return true;
    }
    void expect(std::string_view text, const char* what)
    {
        if (eat(text))
            return;
        const std::string_view there = rest.substr(0, 16);
        std::fprintf(stderr, "at byte %zu of the output, which goes on with %zu bytes:",
                     whole - rest.size(), there.size());
        for (const char c : there)
            std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
        std::fprintf(stderr, "\n");
        check(false, what);
    }
    // Cards of kCardWidth characters each, up to the next line feed or the end.
    std::vector<int> row()
    {
        std::vector<int> cards;
        cards.reserve(kMaxCards);
        while (!rest.empty() && rest.front() != '\n') {
            if (cut && rest.size() < kCardWidth) {
                rest = {}; // a card cut short
                break;
            }
            check(rest.size() >= kCardWidth, "a card cut short");
            std::string_view field = rest.substr(0, kCardWidth);
            rest.remove_prefix(kCardWidth);
            while (!field.empty() && field.front() == ' ')
                field.remove_prefix(1);
            int card = 0;
            const auto [end, error] =
                std::from_chars(field.data(), field.data() + field.size(), card);
            check(error == std::errc() && end == field.data() + field.size() &&
                      field.front() != '0',
                  "a card that is not right-aligned in its cell");
            cards.push_back(card);
        }
        return cards;
    }
};

// A row that the cap cut short must be the start of the right one.
void checkCutRow(const std::vector<int>& cards, const std::vector<int>& right)
{
    check(cards.size() <= right.size() && std::equal(cards.begin(), cards.end(), right.begin()),
          "a row cut short that is not the start of the right one");
    throw CutShort{};
}

void checkTranscript(std::string_view output, bool cut)
{
    Transcript t{output, cut, output.size()};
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
        // The deal moves places, whatever the cards on them: the places 0..m-1
        // dealt once say where each card of every trial comes from. Long passes
        // are checked without a deal, and its allocations, for every trial.
        Deck from(deck.size());
        for (std::size_t i = 0; i < from.size(); ++i)
            from[i] = static_cast<int>(i);
        from = deal(from);
        std::vector<int> dealt(deck.size());
        for (int trial = 1;; ++trial) {
            t.expect("\n", "a row not ended by a line feed");
            if (cut && t.rest.empty())
                throw CutShort{};
            int number = 0;
            const auto [end, error] =
                std::from_chars(t.rest.data(), t.rest.data() + t.rest.size(), number);
            if (error != std::errc())
                break; // that line feed ended the pass
            if (cut && end == t.rest.data() + t.rest.size()) {
                const std::string digits = std::to_string(trial);
                check(digits.substr(0, t.rest.size()) == t.rest, "a trial number cut wrong");
                throw CutShort{};
            }
            check(number == trial, "trials out of order");
            t.rest.remove_prefix(static_cast<std::size_t>(end - t.rest.data()));
            t.expect(kTrialHeadingEnd, "a broken trial heading");
            for (std::size_t i = 0; i < dealt.size(); ++i)
                dealt[i] = deck[static_cast<std::size_t>(from[i])];
            std::vector<int> next = t.row();
            if (cut && t.rest.empty())
                checkCutRow(next, dealt);
            check(next == dealt, "a row that is not the deal of the row before");
            deck.swap(next);
        }
        check(!t.rest.empty(), "the output ends without the next pass");
    }
}

// What the dialogue writes reaches memory up to kOutputCap bytes; the write
// that passes the cap goes out in part and fails, as on a full disk, and the
// dialogue must write nothing after it. The cap lets a pass hand its output
// over once and gather on from the row it left behind; the hand-over after
// that is cut, which stops the pass. Each byte past the first hand-over costs
// checking, and inputs with a large n reach the cap often.
constexpr std::size_t kOutputCap = Output::kCapacity + Output::kCapacity / 8;

struct CappedOutput {
    std::string bytes;
    bool cut = false;
};

// Says how much it took, never -1: glibc 2.36's fwrite on an unbuffered
// stream counts -1 as all of it written, and a run whose failed write went
// unseen would go on for 2^31 trials. A write after the cut is caught here,
// whatever fwrite made of the one before.
ssize_t writeCapped(void* cookie, const char* data, std::size_t size)
{
    auto& out = *static_cast<CappedOutput*>(cookie);
    check(!out.cut, "a write after a failed write");
    const std::size_t taken = std::min(size, kOutputCap - out.bytes.size());
    if (taken < size) {
        out.cut = true;
        errno = ENOSPC;
    }
    out.bytes.append(data, taken);
    return static_cast<ssize_t>(taken);
}

// The output of the dialogue on `input`, written in the given form, into
// `output`, whose buffer is kept from one input to the next: a fresh one of
// this size would cost more than the dialogue itself.
void runDialogue(std::string input, OutputForm form, CappedOutput& output)
{
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    output.bytes.clear();
    output.cut = false;
    std::FILE* out = fopencookie(&output, "w", {nullptr, writeCapped, nullptr, nullptr});
    check(in != nullptr && out != nullptr, "memory streams");
    std::setvbuf(out, nullptr, _IONBF, 0); // as standard output: each write as it comes

    // The deal table and the pending output: not on the fuzzer's stack.
    static DialogueState state;
    state.m = 0;
    state.n = 0;
    state.outcome = {};
    state.input = {};
    startInput(state.input, in, state.outcome);
    state.output = {};
    state.output.file = out;
    state.output.form = form;
    state.output.outcome = &state.outcome;
    // Every pass reads at least one byte, so the passes are bounded by the input.
    for (std::size_t passes = 0; runDialoguePass(state); ++passes)
        check(passes < input.size(), "more passes than input bytes");
    // What is still pending goes out first, and may be what the cap cuts. A cut
    // run would say so on standard error, a line for every such input.
    flushOutput(state.output);
    check(!output.cut || state.outcome.status == DialogueStatus::WriteFailed,
          "a failed write unseen");
    if (!output.cut)
        check(finishDialogue(state) == 0, "a failure writing to memory");
    std::fclose(in);
    std::fclose(out);
}

// The output up to its last line feed: a cut there leaves no character in two.
std::string wholeLines(const std::string& bytes)
{
    return bytes.substr(0, bytes.rfind('\n') + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzReader(std::string(reinterpret_cast<const char*>(data), size));

    const std::string input(reinterpret_cast<const char*>(data), size);
    static CappedOutput shiftJis, ascii, utf8;
    runDialogue(input, OutputForm::ShiftJis, shiftJis);
    try {
        checkTranscript(shiftJis.bytes, shiftJis.cut);
    } catch (const CutShort&) {
    }
    runDialogue(folded(input), OutputForm::ShiftJis, ascii);
    check(ascii.bytes == shiftJis.bytes && ascii.cut == shiftJis.cut,
          "full-width input answered otherwise than its ASCII twin");
    // What a UTF-8 screen gets is the same dialogue, only its texts converted,
    // as far as both forms got before the cap.
    runDialogue(input, OutputForm::Utf8, utf8);
    const std::string converted = utf8Of(wholeLines(shiftJis.bytes));
    if (!shiftJis.cut && !utf8.cut)
        check(utf8.bytes == utf8Of(shiftJis.bytes),
              "the UTF-8 form is not the Shift_JIS output converted");
    else
        check(utf8.cut && std::string_view(utf8.bytes).substr(0, converted.size()) ==
                              std::string_view(converted).substr(0, utf8.bytes.size()),
              "the UTF-8 form is not the Shift_JIS output converted, as far as it goes");
    return 0;
}
