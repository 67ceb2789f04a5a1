/*
 * Tests the number reader on bytes placed in a temporary file: each case reads once, then checks
 * the status, the value (for numbers only) and exactly which bytes are left unread. A second test
 * checks that discarding a line consumes through its line feed, or to the end when there is none.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/read_number.h"

namespace {

// Returns null if no temporary file can be made; the rewind puts the position back at the first
// written byte, so the reader sees them all.
std::FILE* streamOf(const std::string& bytes)
{
    std::FILE* stream = std::tmpfile();
    if (stream) {
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
        std::rewind(stream);
    }
    return stream;
}

// Drains the stream to its end, so the comparison covers every byte the read left behind.
std::string rest(std::FILE* in)
{
    std::string left;
    for (int c; (c = std::getc(in)) != EOF;)
        left.push_back(static_cast<char>(c));
    return left;
}

struct ReadCase {
    const char* input;
    ReadStatus status;
    std::int32_t value;
    const char* rest; // what the read leaves in the input
};

TEST(ReadNumber, ReadsLikePercentDWithoutOverflow)
{
    // Out-of-range values saturate: "2147483648" gives 2147483647 and "-2147483649" gives the
    // minimum. A sign with no digit after it is consumed ("+-3" leaves "-3"), and at the end of
    // input it reports Ended rather than NotANumber.
    const ReadCase cases[] = {
        {"42", ReadStatus::Number, 42, ""},
        {" \t\n\v\f\r7x", ReadStatus::Number, 7, "x"},
        {"+15 3\n", ReadStatus::Number, 15, " 3\n"},
        {"-15\r\n", ReadStatus::Number, -15, "\r\n"},
        {"007", ReadStatus::Number, 7, ""},
        {"-0", ReadStatus::Number, 0, ""},
        {"2147483647", ReadStatus::Number, 2147483647, ""},
        {"2147483648", ReadStatus::Number, 2147483647, ""},
        {"4294967299 ", ReadStatus::Number, 2147483647, " "},
        {"99999999999999999999999999999999", ReadStatus::Number, 2147483647, ""},
        {"-2147483648", ReadStatus::Number, -2147483647 - 1, ""},
        {"-2147483649", ReadStatus::Number, -2147483647 - 1, ""},
        {"-99999999999999999999999999999999;", ReadStatus::Number, -2147483647 - 1, ";"},
        {"abc", ReadStatus::NotANumber, 0, "abc"},
        {"  x1", ReadStatus::NotANumber, 0, "x1"},
        {"+x", ReadStatus::NotANumber, 0, "x"},
        {"-\n5", ReadStatus::NotANumber, 0, "\n5"},
        {"+-3", ReadStatus::NotANumber, 0, "-3"},
        {"\x82\x52", ReadStatus::NotANumber, 0, "\x82\x52"}, // full-width 3
        {"", ReadStatus::Ended, 0, ""},
        {" \r\n\n", ReadStatus::Ended, 0, ""},
        {"-", ReadStatus::Ended, 0, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
        std::FILE* in = streamOf(c.input);
        ASSERT_NE(in, nullptr);
        const NumberRead read = readNumber(in);
        EXPECT_EQ(read.status, c.status);
        // The other statuses list 0 as their value, so it is compared only for numbers.
        if (c.status == ReadStatus::Number) {
            EXPECT_EQ(read.value, c.value);
        }
        EXPECT_EQ(rest(in), c.rest);
        std::fclose(in);
    }
}

TEST(ReadNumber, DiscardLineStopsAfterTheLineFeedOrAtTheEnd)
{
    const struct {
        const char* input;
        const char* rest;
    } cases[] = {{"abc 5\r\n3\n", "3\n"}, {"\nx", "x"}, {"abc", ""}};
    for (const auto& c : cases) {
        std::FILE* in = streamOf(c.input);
        discardLine(in);
        EXPECT_EQ(rest(in), c.rest) << "input \"" << c.input << "\"";
        std::fclose(in);
    }
}

} // namespace
