// Each UTF-8 text is its Shift_JIS twin converted, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "console/texts.h"
#include "reference.h"

namespace {

TEST(Texts, EachUtf8TextIsItsShiftJisTwinConverted)
{
    const struct {
        const char* name;
        std::string_view Texts::*text;
    } fields[] = {
        {"quitHint", &Texts::quitHint},
        {"cardPrompt", &Texts::cardPrompt},
        {"trialPrompt", &Texts::trialPrompt},
        {"startHeading", &Texts::startHeading},
        {"trialHeadingEnd", &Texts::trialHeadingEnd},
        {"passEnd", &Texts::passEnd},
        {"notANumber", &Texts::notANumber},
        {"tooManyCards", &Texts::tooManyCards},
    };
    for (const auto& field : fields) {
        const std::string shiftJis(kShiftJisTexts.*field.text);
        EXPECT_EQ(std::string(kUtf8Texts.*field.text), reference::utf8Of(shiftJis)) << field.name;
    }
}

} // namespace
