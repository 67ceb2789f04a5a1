// Writes the transcripts as JSON for the browser test, each output as a UTF-8
// screen shows it, so that the page is held to the same dialogues as the
// program itself. Only transcripts whose input can be typed (ASCII) go out,
// and one more: a pass long enough to pass the terminal's scrollback on any
// screen, for the session the page keeps.
#include <cstdio>
#include <string>

#include "transcripts/transcripts.h"

namespace {

std::string json(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool typeable(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

int main()
{
    using namespace reference;
    std::printf("{\"cardPrompt\": %s,\n \"trialPrompt\": %s,\n \"transcripts\": [",
                json(utf8Of(kCardPrompt)).c_str(), json(utf8Of(kTrialPrompt)).c_str());
    const char* separator = "\n";
    for (const Transcript& t : transcripts()) {
        if (!typeable(t.input))
            continue;
        std::printf("%s  {\"name\": %s, \"input\": %s, \"output\": %s}", separator,
                    json(t.name).c_str(), json(t.input).c_str(), json(utf8Of(t.output)).c_str());
        separator = ",\n";
    }
    std::printf(",\n  {\"name\": \"a long pass\", \"input\": \"100 2000\\n\", \"output\": %s}",
                json(utf8Of(pass(100, 2000) + kEndAtCardPrompt)).c_str());
    std::printf("\n]}\n");
}
