#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console_input.h"
#include "console/input.h"
#include "console/read_number.h"
#include "reference.h"

namespace {

// An input source over the bytes, as the program reads standard input.
struct Source {
    explicit Source(const std::string& bytes) : file(std::tmpfile())
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        startInput(in, file, outcome);
    }
    ~Source()
    {
        std::fclose(file);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // What the reads have left: the look-ahead not taken, then the rest.
    std::string rest()
    {
        std::string left(in.bytes.data() + in.start, in.end - in.start);
        for (int c; (c = std::getc(file)) != EOF;)
            left.push_back(static_cast<char>(c));
        return left;
    }

    std::FILE* file;
    Outcome outcome;
    InputSource in;
};

struct ReadCase {
    std::string input;
    ReadStatus status;
    std::int32_t value;
    std::string rest; // what the read leaves in the input
};

void expectReads(const std::vector<ReadCase>& cases)
{
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
        Source source(c.input);
        const NumberRead read = readNumber(source.in);
        EXPECT_EQ(read.status, c.status);
        if (c.status == ReadStatus::Done) {
            EXPECT_EQ(read.value, c.value);
        }
        EXPECT_EQ(source.rest(), c.rest);
    }
}

TEST(ReadNumber, ReadsLikePercentDWithoutOverflow)
{
    expectReads({
        {"42", ReadStatus::Done, 42, ""},
        {" \t\n\v\f\r7x", ReadStatus::Done, 7, "x"},
        {"+15 3\n", ReadStatus::Done, 15, " 3\n"},
        {"-15\r\n", ReadStatus::Done, -15, "\r\n"},
        {"007", ReadStatus::Done, 7, ""},
        {"-0", ReadStatus::Done, 0, ""},
        {"2147483647", ReadStatus::Done, 2147483647, ""},
        {"2147483648", ReadStatus::Done, 2147483647, ""},
        {"4294967299 ", ReadStatus::Done, 2147483647, " "},
        {"99999999999999999999999999999999", ReadStatus::Done, 2147483647, ""},
        {"-2147483648", ReadStatus::Done, -2147483647 - 1, ""},
        {"-2147483649", ReadStatus::Done, -2147483647 - 1, ""},
        {"-99999999999999999999999999999999;", ReadStatus::Done, -2147483647 - 1, ";"},
        {"abc", ReadStatus::NotANumber, 0, "abc"},
        {"  x1", ReadStatus::NotANumber, 0, "x1"},
        {"+x", ReadStatus::NotANumber, 0, "x"},
        {"-\n5", ReadStatus::NotANumber, 0, "\n5"},
        {"+-3", ReadStatus::NotANumber, 0, "-3"},
        {"", ReadStatus::Ended, 0, ""},
        {" \r\n\n", ReadStatus::Ended, 0, ""},
        {"-", ReadStatus::Ended, 0, ""},
    });
}

// The full-width forms of an ASCII character, from the tests' reference.
std::string sjis(char ascii)
{
    return reference::fullWidthOf(ascii).shiftJis;
}
std::string utf8(char ascii)
{
    return reference::fullWidthOf(ascii).utf8;
}
const std::string kSjisPlus = sjis('+');
const std::string kSjisMinus = sjis('-');
const std::string kSjisSpace = sjis(' ');
const std::string kUtf8Plus = utf8('+');
const std::string kUtf8Minus = utf8('-');
const std::string kUtf8Space = utf8(' ');
using reference::kUtf8MinusSign;

// Every form, in each encoding that has it, read as its twin would be.
TEST(ReadNumber, EveryFullWidthFormIsItsAsciiTwin)
{
    for (const reference::FullWidthForm& form : reference::kFullWidthForms) {
        for (const std::string& bytes : {form.shiftJis, form.utf8}) {
            if (bytes.empty())
                continue;
            SCOPED_TRACE(testing::Message() << "the form of '" << form.ascii << "'");
            if (form.ascii >= '0' && form.ascii <= '9')
                expectReads({{bytes + "\n", ReadStatus::Done, form.ascii - '0', "\n"}});
            else if (form.ascii == ' ')
                expectReads({{bytes + "3", ReadStatus::Done, 3, ""}});
            else
                expectReads({{bytes + "5", ReadStatus::Done, form.ascii == '-' ? -5 : 5, ""}});
        }
    }
}

std::string repeated(const std::string& text, int times)
{
    std::string all;
    while (times-- > 0)
        all += text;
    return all;
}

TEST(ReadNumber, FullWidthFormsReadAsTheirTwins)
{
    const std::string sjis5 = sjis('5');
    const std::string utf5 = utf8('5');
    expectReads({
        // mixed widths and encodings
        {std::string("1") + sjis('0'), ReadStatus::Done, 10, ""}, // g++ 12 -O3: no false -Wrestrict
        {utf8('1') + "0" + sjis('0') + " 2", ReadStatus::Done, 100, " 2"},
        // signs
        {kSjisPlus + sjis5, ReadStatus::Done, 5, ""},
        {kSjisMinus + sjis5, ReadStatus::Done, -5, ""},
        {kUtf8Plus + utf5, ReadStatus::Done, 5, ""},
        {kUtf8Minus + utf5, ReadStatus::Done, -5, ""},
        {kUtf8MinusSign + "5", ReadStatus::Done, -5, ""},
        {"-" + utf5, ReadStatus::Done, -5, ""},
        // the ideographic space is white space, among the ASCII kinds
        {kSjisSpace + kUtf8Space + " \n" + kSjisSpace + "3" + kUtf8Space, ReadStatus::Done, 3,
         kUtf8Space},
        // a character that ends a number stays whole in the input
        {"3" + kUtf8Plus + "1", ReadStatus::Done, 3, kUtf8Plus + "1"},
        {sjis5 + "\x83\x4a", ReadStatus::Done, 5, "\x83\x4a"},        // カ
        {utf5 + "\xef\xbc\xb8", ReadStatus::Done, 5, "\xef\xbc\xb8"}, // Ｘ
        // saturation
        {repeated(sjis('9'), 11), ReadStatus::Done, 2147483647, ""},
        {repeated(utf8('9'), 11) + "7", ReadStatus::Done, 2147483647, ""},
        {kUtf8Minus + "2147483649", ReadStatus::Done, -2147483647 - 1, ""},
    });
}

TEST(ReadNumber, EverythingElseIsStillRefused)
{
    expectReads({
        {"\x83\x4a\n", ReadStatus::NotANumber, 0, "\x83\x4a\n"},         // カ, Shift_JIS
        {"\xe3\x82\xab\n", ReadStatus::NotANumber, 0, "\xe3\x82\xab\n"}, // カ, UTF-8
        {"\x82\xa0", ReadStatus::NotANumber, 0, "\x82\xa0"},             // あ
        {"\xe3\x83\xbc", ReadStatus::NotANumber, 0, "\xe3\x83\xbc"},     // ー U+30FC
        {"\x82\x77", ReadStatus::NotANumber, 0, "\x82\x77"},             // Ｘ
        {"\xef\xbc\xb8", ReadStatus::NotANumber, 0, "\xef\xbc\xb8"},     // Ｘ
        {"\xe2\x88\x93"
         "5",
         ReadStatus::NotANumber, 0,
         "\xe2\x88\x93"
         "5"}, // ∓
        {"\xe3\x80\x81"
         "5",
         ReadStatus::NotANumber, 0,
         "\xe3\x80\x81"
         "5"}, // 、
        {kSjisPlus + "x", ReadStatus::NotANumber, 0, "x"},
        {kUtf8Minus + kUtf8Space + "5", ReadStatus::NotANumber, 0, kUtf8Space + "5"},
        {"+" + kSjisMinus + "3", ReadStatus::NotANumber, 0, kSjisMinus + "3"},
        // a form cut short by the end of the input is an ordinary character
        {"\x82", ReadStatus::NotANumber, 0, "\x82"},
        {"\xef\xbc", ReadStatus::NotANumber, 0, "\xef\xbc"},
        {"\xe3\x80", ReadStatus::NotANumber, 0, "\xe3\x80"},
        {"7\xef\xbc", ReadStatus::Done, 7, "\xef\xbc"},
        {"7\x82", ReadStatus::Done, 7, "\x82"},
        {kUtf8Minus, ReadStatus::Ended, 0, ""},
        {kSjisSpace + kUtf8Space, ReadStatus::Ended, 0, ""},
    });
}

TEST(ReadNumber, DiscardLineStopsAfterTheLineFeedOrAtTheEnd)
{
    const struct {
        std::string input;
        std::string rest;
        ReadStatus status;
    } cases[] = {
        {"abc 5\r\n3\n", "3\n", ReadStatus::Done},
        {"\nx", "x", ReadStatus::Done},
        {"abc", "", ReadStatus::Ended},
        {"\xe3\x82\xab\n5", "5", ReadStatus::Done},
    };
    for (const auto& c : cases) {
        Source source(c.input);
        EXPECT_EQ(discardLine(source.in), c.status) << "input \"" << c.input << "\"";
        EXPECT_EQ(source.rest(), c.rest) << "input \"" << c.input << "\"";
    }
}

// A stream that gives its bytes, then fails as a connection reset by the peer.
struct FailingStream {
    std::string bytes;
    std::size_t at = 0;
};

ssize_t readThenFail(void* cookie, char* buffer, std::size_t size)
{
    auto& stream = *static_cast<FailingStream*>(cookie);
    if (stream.at == stream.bytes.size()) {
        errno = ECONNRESET;
        return -1;
    }
    const std::size_t count = std::min(size, stream.bytes.size() - stream.at);
    stream.bytes.copy(buffer, count, stream.at);
    stream.at += count;
    return static_cast<ssize_t>(count);
}

const char* nameOf(ReadStatus status)
{
    switch (status) {
    case ReadStatus::Done:
        return "Done";
    case ReadStatus::NotANumber:
        return "NotANumber";
    case ReadStatus::Ended:
        return "Ended";
    case ReadStatus::Failed:
        return "Failed";
    }
    return "?";
}

// Reads as the dialogue does, a line dropped after anything not a number,
// until the input ends or fails: each status, and each number read.
std::string readsOf(InputSource& in)
{
    std::string reads;
    for (;;) {
        const NumberRead read = readNumber(in);
        reads += nameOf(read.status);
        // Appended piece by piece: g++ 12 at -O3 gives a false -Wrestrict on
        // the temporaries of a chained " " + std::string.
        if (read.status == ReadStatus::Done) {
            reads += ' ';
            reads += std::to_string(read.value);
        }
        if (read.status == ReadStatus::Ended || read.status == ReadStatus::Failed)
            return reads;
        if (read.status == ReadStatus::NotANumber) {
            const ReadStatus dropped = discardLine(in);
            reads += ", line ";
            reads += nameOf(dropped);
            if (dropped == ReadStatus::Failed)
                return reads;
        }
        reads += ", ";
    }
}

// A number is whole once a byte that cannot go on with it has been read, be
// it the first byte of a character cut in two; the failed read after it is
// met by the next read. Whatever a failed read cut short before that, a
// number, a full-width character or a line being dropped, is Failed, never a
// number or the end of the input.
TEST(ReadNumber, AFailedReadIsFailedWhateverItCutShort)
{
    const struct {
        std::string before; // what the stream gives before it fails
        std::string reads;
    } cases[] = {
        {"", "Failed"},
        {"5 3", "Done 5, Failed"},
        {"5 3\n", "Done 5, Done 3, Failed"},
        {"abc", "NotANumber, line Failed"},
        {"abc\n7 ", "NotANumber, line Done, Done 7, Failed"},
        {"-", "Failed"},
        {"\x82", "Failed"},      // the first byte of a full-width digit
        {"4\xef\xbc", "Failed"}, // a full-width digit cut after two of its bytes
        {"\xe3\x80", "Failed"},  // an ideographic space cut short
        {"5 3x", "Done 5, Done 3, NotANumber, line Failed"},
        {"5 3-", "Done 5, Done 3, Failed"},
        {"5 3\xe2\x88", "Done 5, Done 3, Failed"}, // − U+2212 cut: no digit starts so
        {"5\xe3\x80", "Done 5, Failed"},           // an ideographic space cut
        {"5\x81", "Done 5, Failed"},               // a Shift_JIS sign or space cut
        {"5 3\x82", "Done 5, Failed"},             // a Shift_JIS digit's first byte
        {"5 3\xef\xbc", "Done 5, Failed"},         // a UTF-8 digit's first two bytes
        {"5 3\xef\xbd", "Done 5, Done 3, NotANumber, line Failed"}, // no digit's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "before the failure \"" << c.before << "\"");
        FailingStream failing{c.before};
        std::FILE* file = fopencookie(&failing, "r", {readThenFail, nullptr, nullptr, nullptr});
        ASSERT_NE(file, nullptr);
        Outcome outcome;
        InputSource in;
        startInput(in, file, outcome);
        EXPECT_EQ(readsOf(in), c.reads);
        EXPECT_EQ(outcome.status, DialogueStatus::ReadFailed);
        EXPECT_EQ(outcome.error, ECONNRESET);
        std::fclose(file);
    }
}

// The room a console read needs and the units that fit in a room are inverse:
// the most units whose bytes fit, and never more.
TEST(ConsoleInput, UnitsForARoomAreTheMostWhoseBytesFit)
{
    for (std::size_t room = 0; room < 64; ++room) {
        const std::size_t units = consoleUnitsFor(room);
        if (units > 0) {
            EXPECT_LE(consoleBytesFor(units), room) << "room " << room;
        }
        EXPECT_GT(consoleBytesFor(units + 1), room) << "room " << room;
    }
    for (std::size_t units = 1; units <= 1000; ++units)
        EXPECT_EQ(consoleUnitsFor(consoleBytesFor(units)), units);
}

// What a Windows console's UTF-16 becomes, read by read.
std::string converted(ConsoleInputState& state, const std::u16string& units)
{
    std::string bytes(consoleBytesFor(units.size()), '\0');
    bytes.resize(convertConsoleInput(state, units, bytes.data()));
    return bytes;
}

TEST(ConsoleInput, ReadsAsTheCRuntimesTextModeWould)
{
    const struct {
        const char* name;
        std::vector<std::u16string> reads;
        std::string bytes;
        bool ended;
    } cases[] = {
        {"CR LF becomes LF", {u"5 2\r\n"}, "5 2\n", false},
        {"full-width text becomes UTF-8",
         {u"\uff15\u3000\u2212\uff12\r\n"},
         "\xef\xbc\x95\xe3\x80\x80\xe2\x88\x92\xef\xbc\x92\n",
         false},
        {"Ctrl+Z at the start of a line ends the input",
         {u"3\r\n", u"\x1a\r\n", u"4\r\n"},
         "3\n",
         true},
        {"Ctrl+Z later in a line is a character", {u"3\x1a\r\n"}, "3\x1a\n", false},
        {"Ctrl+Z at the start of a read within a line is a character",
         {u"12", u"\x1a\r\n"},
         "12\x1a\n",
         false},
        {"a line longer than one read",
         {u"1234", u"5678", u"9\r", u"\n", u"\x1a"},
         "123456789\n",
         true},
        {"a surrogate pair cut between two reads",
         {u"\xd83c", u"\xdccf\r\n"},
         "\xf0\x9f\x83\x8f\n",
         false},
        {"half a surrogate pair",
         {u"\xdc00"
          u"1\xd800\r\n"},
         "\xef\xbf\xbd"
         "1\xef\xbf\xbd\n",
         false},
        // A read of no units is the end of the input.
        {"the end of the input", {u"3\r\n", u"", u"4"}, "3\n", true},
        {"half a pair pending at the end of the input", {u"1\xd83c", u""}, "1\xef\xbf\xbd", true},
    };
    for (const auto& c : cases) {
        ConsoleInputState state;
        std::string bytes;
        for (const std::u16string& read : c.reads)
            bytes += converted(state, read);
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(state.ended, c.ended) << c.name;
    }
}

} // namespace
