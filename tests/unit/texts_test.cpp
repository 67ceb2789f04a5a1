// Every text, through one list of the fields that cannot leave one out: each
// Shift_JIS text is the tests' reference, byte for byte, and each UTF-8 text is
// its Shift_JIS twin converted.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "console/texts.h"
#include "deal/deal_table.h"
#include "reference.h"

namespace {

// Whether `text` holds `number` in decimal, as a whole number.
constexpr bool namesNumber(std::string_view text, int number)
{
    char digits[12] = {};
    std::size_t start = sizeof digits;
    do {
        digits[--start] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    const std::string_view decimal(digits + start, sizeof digits - start);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t at = text.find(decimal); at != std::string_view::npos;
         at = text.find(decimal, at + 1)) {
        const std::size_t end = at + decimal.size();
        if ((at == 0 || !isDigit(text[at - 1])) && (end == text.size() || !isDigit(text[end])))
            return true;
    }
    return false;
}

// The refusal of too many cards names the limit that the deal table sets.
static_assert(namesNumber(kShiftJisTexts.tooManyCards, kMaxCards) &&
              namesNumber(kUtf8Texts.tooManyCards, kMaxCards));

struct Field {
    const char* name;
    std::string_view Texts::*text;
    const std::string& shiftJis; // the reference's bytes
};

const Field kFields[] = {
    {"quitHint", &Texts::quitHint, reference::kQuitHint},
    {"cardPrompt", &Texts::cardPrompt, reference::kCardPrompt},
    {"trialPrompt", &Texts::trialPrompt, reference::kTrialPrompt},
    {"startHeading", &Texts::startHeading, reference::kStartHeading},
    {"trialHeadingEnd", &Texts::trialHeadingEnd, reference::kTrialHeadingEnd},
    {"passEnd", &Texts::passEnd, reference::kPassEnd},
    {"notANumber", &Texts::notANumber, reference::kNotANumber},
    {"tooManyCards", &Texts::tooManyCards, reference::kTooManyCards},
};
// A text added to Texts and not here stops the build.
static_assert(std::size(kFields) * sizeof(std::string_view) == sizeof(Texts),
              "every field of Texts must be in kFields");

TEST(Texts, EveryTextIsTheReferenceInEachForm)
{
    for (const Field& field : kFields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(std::string(kShiftJisTexts.*field.text), field.shiftJis);
        EXPECT_EQ(std::string(kUtf8Texts.*field.text), reference::utf8Of(field.shiftJis));
    }
}

} // namespace
