// How a test says that two long outputs differ: the first byte where they
// part, with a few bytes on each side, in memory bounded by that window. Never
// a comparison that prints both outputs, or diffs them line by line, which for
// megabytes of rows takes gigabytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace compare {

// The bytes as C would write them: printable ASCII as it is, the rest escaped.
inline std::string escaped(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\\' || c == '"')
            (text += '\\') += c;
        else if (byte >= 0x20 && byte < 0x7f)
            text += c;
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            text += hex;
        }
    }
    return text;
}

// "" if `got` is `expected`; else where they part, counted from `offset` (the
// bytes compared before these), and up to `window` bytes on each side of it in
// both.
inline std::string firstDifference(std::string_view got, std::string_view expected,
                                   std::uint64_t offset = 0, std::size_t window = 32)
{
    const auto parted = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(parted.first - got.begin());
    if (at == got.size() && at == expected.size())
        return "";
    const std::size_t from = at - std::min(at, window);
    // Appended piece by piece: g++ 12 at -O3 gives a false -Wrestrict on the
    // temporaries of a chained std::string +.
    std::string said = "they part at byte ";
    said += std::to_string(offset + at);
    said += " (| marks it):";
    for (const bool ours : {true, false}) {
        const std::string_view bytes = ours ? got : expected;
        said += ours ? "\n  got      \"" : "\n  expected \"";
        if (at >= bytes.size()) {
            said += escaped(bytes.substr(from));
            said += "\" and then the end (";
            said += std::to_string(offset + bytes.size());
            said += " bytes)";
        } else {
            said += escaped(bytes.substr(from, at - from));
            said += "\" | \"";
            said += escaped(bytes.substr(at, window));
            said += "\"";
        }
    }
    return said;
}

// For EXPECT_PRED_FORMAT2(compare::sameBytes, got, expected): a failure says
// where the two part, and nothing more of them.
inline testing::AssertionResult sameBytes(const char* gotExpression, const char* expectedExpression,
                                          std::string_view got, std::string_view expected)
{
    const std::string parted = firstDifference(got, expected);
    if (parted.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << gotExpression << " (" << got.size() << " bytes) is not "
                                       << expectedExpression << " (" << expected.size()
                                       << " bytes): " << parted;
}

} // namespace compare
