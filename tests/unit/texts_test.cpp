// Every text, through one list of the fields that cannot leave one out: each
// Shift_JIS text is the tests' reference, byte for byte, and each UTF-8 text is
// its Shift_JIS twin converted.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "console/texts.h"
#include "reference.h"

namespace {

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
    {"trialHeadingEnd", &Texts::trialHeadingEnd, reference::kTrialSuffix},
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
