// Runs the built program: bytes in, bytes and exit status out, compared exactly.
// DEAL_COMMAND names the program (it may be a command line, such as a program
// run under an emulator); with DEAL_CRLF set, every line feed is expected to
// come out as CR LF.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "reference.h"

namespace {

using namespace reference;

// The input ended at the card prompt.
const std::string kEndAtCardPrompt = kQuitHint + kCardPrompt + "\n";

std::string programCommand()
{
    const char* command = std::getenv("DEAL_COMMAND");
    return command ? command : "";
}

bool crlfPlatform()
{
    return std::getenv("DEAL_CRLF") != nullptr;
}

std::string withCrlf(const std::string& text)
{
    std::string converted;
    for (char c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::filesystem::path scratchPath(const std::string& suffix)
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(testing::TempDir()) /
           (std::string(test->name()) + "." + std::to_string(getpid()) + suffix);
}

struct ProgramRun {
    std::string output;
    int status;
    std::string errors; // its standard error: under Wine, Wine's own messages
    bool started;       // false only when Wine never loaded the program
};

// Under Wine (DEAL_WINE set, WINEDEBUG with +loaddll) Wine logs every module it
// loads. A run with no deal.exe in that log never reached the program: Wine
// failed to start it, which is no fault of the program.
bool underWine()
{
    return std::getenv("DEAL_WINE") != nullptr;
}

bool wineLoadedTheProgram(const std::string& errors)
{
    const auto loaded = errors.find("trace:loaddll:");
    return loaded != std::string::npos && errors.find(".exe\" at", loaded) != std::string::npos;
}

// Who ran, and what it said on standard error, for a failure message.
std::string diagnosis(const ProgramRun& run)
{
    std::string said = run.errors.empty() ? "(nothing)\n" : run.errors;
    if (!underWine())
        return "exit status " + std::to_string(run.status) + "; standard error: " + said;
    return (run.started ? "Wine started the program, which failed (exit status "
                        : "WINE FAILED TO START THE PROGRAM (exit status ") +
           std::to_string(run.status) + "); Wine's standard error:\n" + said;
}

// Runs the program with the input bytes on standard input and standard output
// going to `outputPath` (a fresh file unless given). A start that Wine itself
// failed is tried again, twice at most, and reported on the test's output; any
// run that reached the program counts as it is.
ProgramRun runProgram(const std::string& input, std::string outputPath = "")
{
    const auto inputPath = scratchPath(".in");
    const auto errorPath = scratchPath(".err");
    std::ofstream(inputPath, std::ios::binary) << input;
    const bool ownOutput = outputPath.empty();
    if (ownOutput)
        outputPath = scratchPath(".out").string();
    const std::string command = programCommand() + " < '" + inputPath.string() + "' > '" +
                                outputPath + "' 2> '" + errorPath.string() + "'";
    ProgramRun run;
    for (int attempt = 1;; ++attempt) {
        const int status = std::system(command.c_str());
        std::string errors = readFile(errorPath);
        const bool started = !underWine() || wineLoadedTheProgram(errors);
        run = {ownOutput ? readFile(outputPath) : "", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
               std::move(errors), started};
        if (run.started || attempt == 3)
            break;
        std::cerr << "attempt " << attempt << ": " << diagnosis(run) << "trying again\n";
    }
    for (const auto& path : {inputPath, errorPath})
        std::filesystem::remove(path);
    if (ownOutput)
        std::filesystem::remove(outputPath);
    return run;
}

std::string cardLine(const Deck& deck)
{
    std::string line;
    char card[16];
    for (int c : deck) {
        std::snprintf(card, sizeof card, "%5d", c);
        line += card;
    }
    return line;
}

// What a pass writes after its two prompts.
std::string passBody(int m, int n)
{
    Deck deck = startingDeck(m);
    std::string text = kStartHeading + cardLine(deck);
    for (int trial = 1; trial <= n; ++trial) {
        deck = deal(deck);
        // Appended piece by piece: g++ 12 at -O3 gives a false -Wrestrict on the
        // temporaries of a chained "\n" + std::string.
        text += '\n';
        text += std::to_string(trial);
        text += kTrialSuffix;
        text += cardLine(deck);
    }
    return text + "\n";
}

std::string pass(int m, int n)
{
    return kQuitHint + kCardPrompt + kTrialPrompt + passBody(m, n);
}

struct Transcript {
    const char* name;
    std::string input;
    std::string output;
};

const std::vector<Transcript>& transcripts()
{
    static const std::vector<Transcript> all = {
        {"plain pass", "3\n2\n",
         kQuitHint + kCardPrompt + kTrialPrompt + kStartHeading + "    1    2    3" + "\n1" +
             kTrialSuffix + "    1    3    2" + "\n2" + kTrialSuffix + "    1    2    3" + "\n" +
             kEndAtCardPrompt},
        {"five cards", "5\n2\n", pass(5, 2) + kEndAtCardPrompt},
        {"both numbers on one line", "5 2\n", pass(5, 2) + kEndAtCardPrompt},
        {"numbers left over go to the next pass", "5 2 3 1\n",
         pass(5, 2) + pass(3, 1) + kEndAtCardPrompt},
        {"empty lines are skipped", "\n\n3\n\n \t\n2\n", pass(3, 2) + kEndAtCardPrompt},
        {"no trials", "3 0\n", pass(3, 0) + kEndAtCardPrompt},
        {"no cards", "0 2\n", pass(0, 2) + kEndAtCardPrompt},
        {"no cards, more trials than rows", "0 300\n", pass(0, 300) + kEndAtCardPrompt},
        {"negative m counts as none", "-4 2\n", pass(0, 2) + kEndAtCardPrompt},
        {"negative n counts as none", "3 -1\n", pass(3, 0) + kEndAtCardPrompt},
        {"signs and leading zeros", "+003 +2\n", pass(3, 2) + kEndAtCardPrompt},
        {"not a number at the card prompt", "abc 5\n3 2\n",
         kQuitHint + kCardPrompt + kNotANumber + kCardPrompt + kTrialPrompt + passBody(3, 2) +
             kEndAtCardPrompt},
        {"not a number at the trial prompt", "3\nx 9\n2\n",
         kQuitHint + kCardPrompt + kTrialPrompt + kNotANumber + kTrialPrompt + passBody(3, 2) +
             kEndAtCardPrompt},
        {"a sign with no digit", "+\n-x\n3 2\n",
         kQuitHint + kCardPrompt + kNotANumber + kCardPrompt + kNotANumber + kCardPrompt +
             kTrialPrompt + passBody(3, 2) + kEndAtCardPrompt},
        {"a full-width digit is not a number", "\x82\x52\n3 2\n",
         kQuitHint + kCardPrompt + kNotANumber + kCardPrompt + kTrialPrompt + passBody(3, 2) +
             kEndAtCardPrompt},
        {"more than 100 cards", "101 5\n3 2\n",
         kQuitHint + kCardPrompt + kTooManyCards + kCardPrompt + kTrialPrompt + passBody(3, 2) +
             kEndAtCardPrompt},
        {"numbers beyond 32 bits saturate", "99999999999 1\n-99999999999 1\n3 -99999999999\n",
         kQuitHint + kCardPrompt + kTooManyCards + kCardPrompt + kTrialPrompt + passBody(0, 1) +
             pass(3, 0) + kEndAtCardPrompt},
        {"a number beyond 32 bits does not wrap", "4294967299 0\n",
         kQuitHint + kCardPrompt + kTooManyCards + kEndAtCardPrompt.substr(kQuitHint.size())},
        {"input ends at once", "", kEndAtCardPrompt},
        {"input ends at the trial prompt", "3\n", kQuitHint + kCardPrompt + kTrialPrompt + "\n"},
        {"input ends right after the last digit", "3 2", pass(3, 2) + kEndAtCardPrompt},
        {"input ends after a sign", "3 -", kQuitHint + kCardPrompt + kTrialPrompt + "\n"},
        {"input ends in a line that is not a number", "abc",
         kQuitHint + kCardPrompt + kNotANumber + kEndAtCardPrompt.substr(kQuitHint.size())},
        {"a full pass past the table's rows", "100 300\n", pass(100, 300) + kEndAtCardPrompt},
        {"a long pass, then more", "52 300\n7 3\n", pass(52, 300) + pass(7, 3) + kEndAtCardPrompt},
    };
    return all;
}

TEST(Transcript, EveryCaseWithLfAndWithCrLfInput)
{
    for (const Transcript& t : transcripts()) {
        const std::string expected = crlfPlatform() ? withCrlf(t.output) : t.output;
        for (const bool crlfInput : {false, true}) {
            SCOPED_TRACE(testing::Message() << t.name << (crlfInput ? " (CR LF input)" : ""));
            const ProgramRun run = runProgram(crlfInput ? withCrlf(t.input) : t.input);
            EXPECT_EQ(run.status, 0) << diagnosis(run);
            // Compare as a whole so that a failure shows where the bytes part.
            EXPECT_EQ(run.output, expected) << diagnosis(run);
        }
    }
}

TEST(Transcript, AFailedWriteIsNotSuccess)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "needs /dev/full";
    for (const char* input : {"3 2\n", ""}) {
        const ProgramRun run = runProgram(input, "/dev/full");
        EXPECT_TRUE(run.started && run.status == 1) << diagnosis(run);
    }
}

TEST(Transcript, AFailedReadIsNotSuccess)
{
    const std::string command = programCommand() + " < / > /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Starts the program with `in` and `out` as its standard input and output, in
// `environment` (this process's own unless given). The child closes every
// descriptor in `closeInChild` so that the ends it must not hold are gone.
pid_t startProgram(int in, int out, std::initializer_list<int> closeInChild,
                   char* const* environment = environ)
{
    const std::string command = "exec " + programCommand();
    const pid_t child = fork();
    if (child == 0) {
        dup2(in, 0);
        dup2(out, 1);
        for (int fd : closeInChild)
            close(fd);
        execle("/bin/sh", "sh", "-c", command.c_str(), nullptr, environment);
        _exit(127);
    }
    return child;
}

// Reads from the program until `expected` has arrived in full, or fails after
// a deadline: a prompt left in a buffer never arrives.
void expectArrives(int fd, const std::string& expected)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char bytes[4096];
        const ssize_t count = read(fd, bytes, sizeof bytes);
        if (count <= 0)
            break;
        got.append(bytes, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(got, expected);
}

TEST(Transcript, APipeSeesEachPromptBeforeTheProgramWaits)
{
    int toProgram[2];
    int fromProgram[2];
    ASSERT_EQ(pipe(toProgram), 0);
    ASSERT_EQ(pipe(fromProgram), 0);
    const pid_t child = startProgram(toProgram[0], fromProgram[1],
                                     {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]});
    ASSERT_GE(child, 0);
    close(toProgram[0]);
    close(fromProgram[1]);
    const auto lineEnds = [](const std::string& text) {
        return crlfPlatform() ? withCrlf(text) : text;
    };
    const auto send = [&](const std::string& text) {
        ASSERT_EQ(write(toProgram[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };

    expectArrives(fromProgram[0], lineEnds(kQuitHint + kCardPrompt));
    send("abc\n");
    expectArrives(fromProgram[0], lineEnds(kNotANumber + kCardPrompt));
    send("3\n");
    expectArrives(fromProgram[0], lineEnds(kTrialPrompt));
    send("2\n");
    expectArrives(fromProgram[0], lineEnds(passBody(3, 2) + kQuitHint + kCardPrompt));
    close(toProgram[1]);
    expectArrives(fromProgram[0], lineEnds("\n"));
    close(fromProgram[0]);

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// On a terminal the texts follow the locale's character set: UTF-8 under a
// UTF-8 locale, the Shift_JIS bytes under any other. Here standard output is a
// pseudo-terminal in its usual settings, which write each line feed as CR LF.
TEST(PseudoTerminal, TheBytesFollowTheLocale)
{
    const std::string input = "abc\n101\n3 2\n";
    const std::string shiftJis =
        withCrlf(kQuitHint + kCardPrompt + kNotANumber + kCardPrompt + kTooManyCards + kCardPrompt +
                 kTrialPrompt + passBody(3, 2) + kEndAtCardPrompt);
    const struct {
        std::vector<std::string> environment;
        bool utf8;
    } cases[] = {
        {{"LANG=C.UTF-8"}, true},
        {{"LC_CTYPE=C.UTF-8", "LANG=C"}, true},
        {{"LC_ALL=C", "LANG=C.UTF-8"}, false}, // as under luit
        {{"LANG=C"}, false},
        {{}, false},
        {{"LANG=xx_XX.UTF-8"}, false}, // a locale that is not there is "C"
    };
    const auto inputPath = scratchPath(".in");
    std::ofstream(inputPath, std::ios::binary) << input;
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& variable : c.environment)
            shown += variable + " ";
        SCOPED_TRACE(shown.empty() ? "no locale variables" : shown);

        std::vector<std::string> environment = c.environment;
        environment.push_back("PATH=/usr/bin:/bin");
        std::vector<char*> pointers;
        for (std::string& variable : environment)
            pointers.push_back(variable.data());
        pointers.push_back(nullptr);

        int terminal = -1;
        int programSide = -1;
        ASSERT_EQ(openpty(&terminal, &programSide, nullptr, nullptr, nullptr), 0);
        const int in = open(inputPath.c_str(), O_RDONLY);
        ASSERT_GE(in, 0);
        const pid_t child =
            startProgram(in, programSide, {in, terminal, programSide}, pointers.data());
        ASSERT_GE(child, 0);
        close(in);
        close(programSide);
        std::string got;
        char bytes[4096];
        ssize_t count;
        while ((count = read(terminal, bytes, sizeof bytes)) > 0) // EIO once the program is gone
            got.append(bytes, static_cast<std::size_t>(count));
        close(terminal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(got, c.utf8 ? utf8Of(shiftJis) : shiftJis);
    }
    std::filesystem::remove(inputPath);
}

} // namespace
