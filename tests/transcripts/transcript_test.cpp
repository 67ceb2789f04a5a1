// Runs the built program: bytes in, bytes and exit status out, compared exactly.
// DOWNUNDER_COMMAND names the program (it may be a command line, such as a program
// run under an emulator); with DOWNUNDER_CRLF set, every line feed is expected to
// come out as CR LF.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "compare.h"
#include "transcripts.h"

namespace {

using namespace reference;

// The program to run, from DOWNUNDER_COMMAND; without it the test fails and
// says so, rather than compare the expected bytes with no program's.
std::string programCommand()
{
    const char* command = std::getenv("DOWNUNDER_COMMAND");
    if (command == nullptr || *command == '\0') {
        ADD_FAILURE() << "DOWNUNDER_COMMAND is not set: it names the program to test "
                         "(ctest sets it; by hand, DOWNUNDER_COMMAND=build/dev/downunder)";
        return "false";
    }
    return command;
}

bool crlfPlatform()
{
    return std::getenv("DOWNUNDER_CRLF") != nullptr;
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

// Under Wine (DOWNUNDER_WINE set, WINEDEBUG with +loaddll) Wine logs every module it
// loads. A run with no downunder.exe in that log never reached the program: Wine
// failed to start it, which is no fault of the program.
bool underWine()
{
    return std::getenv("DOWNUNDER_WINE") != nullptr;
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

// The output as the platform writes it: on Windows every line feed is CR LF.
std::string asWritten(const std::string& text)
{
    return crlfPlatform() ? withCrlf(text) : text;
}

// Runs the program on `input`, which must answer as the transcript says.
void expectTranscript(const Transcript& t, const std::string& input)
{
    const ProgramRun run = runProgram(input);
    EXPECT_EQ(run.status, 0) << diagnosis(run);
    EXPECT_PRED_FORMAT2(compare::sameBytes, run.output, asWritten(t.output)) << diagnosis(run);
}

TEST(Transcript, EveryCaseWithLfAndWithCrLfInput)
{
    for (const Transcript& t : transcripts()) {
        for (const bool crlfInput : {false, true}) {
            SCOPED_TRACE(testing::Message() << t.name << (crlfInput ? " (CR LF input)" : ""));
            expectTranscript(t, crlfInput ? withCrlf(t.input) : t.input);
        }
    }
}

// Passes many times longer than the output buffer, one after another in one
// run: each trial's row is gathered from the row before, which handing the
// output over in between must not lose, and the trial numbers pass several
// changes in their number of digits.
TEST(Transcript, LongPassesMatchTheRuleByteForByte)
{
    const struct {
        int m;
        int n;
    } passes[] = {{100, 1200}, {1, 12000}, {37, 2500}, {0, 12000}, {99, 1100}, {2, 3}};
    Transcript t{"long passes", "", ""};
    for (const auto& p : passes) {
        t.input += std::to_string(p.m) + " " + std::to_string(p.n) + "\n";
        t.output += pass(p.m, p.n);
    }
    t.output += kEndAtCardPrompt;
    expectTranscript(t, t.input);
}

// The input typed with a Japanese input method on: every ASCII digit, sign and
// space in its full-width form, in one encoding.
std::string fullWidth(const std::string& ascii, bool utf8)
{
    std::string wide;
    for (char c : ascii) {
        if ((c >= '0' && c <= '9') || c == '+' || c == ' ') {
            const reference::FullWidthForm& form = reference::fullWidthOf(c);
            wide += utf8 ? form.utf8 : form.shiftJis;
        } else if (c == '-') {
            wide += utf8 ? reference::kUtf8MinusSign : reference::fullWidthOf(c).shiftJis;
        } else {
            wide += c;
        }
    }
    return wide;
}

TEST(Transcript, FullWidthInputAnswersAsItsAsciiTwin)
{
    for (const Transcript& t : transcripts()) {
        for (const bool utf8 : {false, true}) {
            SCOPED_TRACE(testing::Message() << t.name << (utf8 ? " (UTF-8)" : " (Shift_JIS)"));
            expectTranscript(t, fullWidth(t.input, utf8));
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

struct ShellRun {
    int status; // -1 if the program did not end by itself within the deadline
    std::string errors;
};

// Runs a bash script in which $DEAL stands for the program, with its standard
// error captured; it is ended after a deadline.
ShellRun runShell(std::string script)
{
    for (std::size_t at; (at = script.find("$DEAL")) != std::string::npos;)
        script.replace(at, 5, programCommand());
    const auto scriptPath = scratchPath(".sh");
    const auto errorPath = scratchPath(".err");
    std::ofstream(scriptPath) << script << "\n";
    const std::string command =
        "timeout 60 bash '" + scriptPath.string() + "' 2> '" + errorPath.string() + "'";
    const int status = std::system(command.c_str());
    ShellRun run{WIFEXITED(status) && WEXITSTATUS(status) != 124 ? WEXITSTATUS(status) : -1,
                 readFile(errorPath)};
    for (const auto& path : {scriptPath, errorPath})
        std::filesystem::remove(path);
    return run;
}

// The program's own lines on standard error; under Wine, Wine adds its own.
std::vector<std::string> ownLines(const std::string& errors)
{
    std::vector<std::string> lines;
    std::istringstream stream(errors);
    for (std::string line; std::getline(stream, line);)
        if (!underWine() || line.rfind("downunder: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// A read or write that fails ends the run with status 1 and one line saying
// why; the reason is the system's own, so natively it is known exactly, and
// under Wine where the READMEs say what Windows gives.
TEST(Transcript, AFailureSaysWhyOnStandardError)
{
    const struct {
        const char* name;
        const char* line;
        const char* said;                    // natively
        const char* saidUnderWine = nullptr; // any line of the program's if none
    } cases[] = {
        {"a directory as input", "exec $DEAL < / > /dev/null",
         "downunder: standard input: Is a directory",
         "downunder: standard input: Invalid argument"},
        {"a closed standard input", "exec $DEAL <&- > /dev/null",
         "downunder: standard input: Bad file descriptor"},
        {"a full disk", "echo 3 2 | $DEAL > /dev/full",
         "downunder: write error: No space left on device"},
        {"a closed standard output", "echo 3 2 | $DEAL >&-",
         "downunder: write error: Bad file descriptor"},
        // Cut off at once, not after 2^31 trials of failed writes.
        {"a full disk under a pass that would not end", "echo 100 2147483647 | $DEAL > /dev/full",
         "downunder: write error: No space left on device"},
        // A reader that has gone away, with SIGPIPE ignored as by a service:
        // endless input must not keep the program writing into nothing.
        // Windows has no SIGPIPE.
        {"a closed pipe, SIGPIPE ignored",
         "yes 5 5 | (trap '' PIPE; exec $DEAL) | head -c 100 > /dev/null; exit ${PIPESTATUS[1]}",
         "downunder: write error: Broken pipe", "downunder: write error: Invalid argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShellRun run = runShell(c.line);
        EXPECT_EQ(run.status, 1) << "standard error: " << run.errors;
        const std::vector<std::string> lines = ownLines(run.errors);
        ASSERT_EQ(lines.size(), 1u) << "standard error: " << run.errors;
        if (underWine() && c.saidUnderWine != nullptr) // its line end in text mode
            EXPECT_EQ(lines[0], std::string(c.saidUnderWine) + "\r");
        else if (underWine())
            EXPECT_EQ(lines[0].rfind("downunder: ", 0), 0u);
        else
            EXPECT_EQ(lines[0], c.said);
    }
}

// A write(2) that takes nothing and gives no error, as strace makes every
// write to standard output here, is a failed write (ENOSPC, as coreutils take
// it): waiting for room and writing again would go on for ever.
TEST(Transcript, AWriteThatTakesNothingIsAFailedWrite)
{
    if (underWine())
        GTEST_SKIP() << "strace sees Linux system calls";
    if (std::system("command -v strace > /dev/null") != 0) {
        if (std::getenv("DOWNUNDER_REQUIRE_ALL_TOOLS") != nullptr)
            FAIL() << "strace is missing (Debian package strace)";
        GTEST_SKIP() << "needs strace (Debian package strace)";
    }
    // LeakSanitizer cannot run under ptrace.
    const ShellRun run =
        runShell("export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\n"
                 "echo 3 2 | strace -o /dev/null -P /dev/null -e trace=write "
                 "-e inject=write:retval=0 $DEAL > /dev/null");
    EXPECT_EQ(run.status, 1) << "standard error: " << run.errors;
    EXPECT_EQ(run.errors, "downunder: write error: No space left on device\n");
}

TEST(Transcript, ACleanRunSaysNothingOnStandardError)
{
    const char* const scripts[] = {
        "echo 3 2 | $DEAL > /dev/null",
        "printf 'abc\\n101\\n' | $DEAL > /dev/null",
        "exec $DEAL < /dev/null > /dev/null",
    };
    for (const char* line : scripts) {
        SCOPED_TRACE(line);
        const ShellRun run = runShell(line);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(ownLines(run.errors).empty()) << "standard error: " << run.errors;
    }
}

// Starts the program with `in` and `out` as its standard input and output (and
// `err` as its standard error), in `environment` (this process's own unless
// given). The child closes every descriptor in `closeInChild` so that the ends
// it must not hold are gone.
pid_t startProgram(int in, int out, std::initializer_list<int> closeInChild,
                   char* const* environment = environ, int err = 2)
{
    const std::string command = "exec " + programCommand();
    const pid_t child = fork();
    if (child == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd : closeInChild)
            close(fd);
        execle("/bin/sh", "sh", "-c", command.c_str(), nullptr, environment);
        _exit(127);
    }
    return child;
}

// The program between two pipes: the test writes to `in` and reads `out`.
struct PipedProgram {
    pid_t child = -1;
    int in = -1;
    int out = -1;
};

PipedProgram startBetweenPipes()
{
    int toProgram[2];
    int fromProgram[2];
    if (pipe(toProgram) != 0)
        return {};
    if (pipe(fromProgram) != 0) {
        close(toProgram[0]);
        close(toProgram[1]);
        return {};
    }
    const pid_t child = startProgram(toProgram[0], fromProgram[1],
                                     {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]});
    close(toProgram[0]);
    close(fromProgram[1]);
    return {child, toProgram[1], fromProgram[0]};
}

void expectCleanExit(pid_t child)
{
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
    EXPECT_PRED_FORMAT2(compare::sameBytes, got, expected);
}

TEST(Transcript, APipeSeesEachPromptBeforeTheProgramWaits)
{
    const PipedProgram program = startBetweenPipes();
    ASSERT_GE(program.child, 0);
    const auto send = [&](const std::string& text) {
        ASSERT_EQ(write(program.in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };

    expectArrives(program.out, asWritten(kQuitHint + kCardPrompt));
    send("abc\n");
    expectArrives(program.out, asWritten(kNotANumber + kCardPrompt));
    send("3\n");
    expectArrives(program.out, asWritten(kTrialPrompt));
    send("2\n");
    expectArrives(program.out, asWritten(passBody(3, 2) + kQuitHint + kCardPrompt));
    close(program.in);
    expectArrives(program.out, asWritten("\n"));
    close(program.out);

    expectCleanExit(program.child);
}

// What has arrived ends in a lone CR. Natively a CR is white space like any
// other, so the answers before it are taken at once, and the 5 before it too. Windows reads a pipe
// in text mode, which must see whether an LF follows the CR: everything that arrived with it waits
// for the next byte, whole answers included.
TEST(Transcript, AnswersBeforeALoneCrAtTheEndOfWhatArrived)
{
    const PipedProgram program = startBetweenPipes();
    ASSERT_GE(program.child, 0);

    const std::string sent = "3 1\n5\r";
    ASSERT_EQ(write(program.in, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    const std::string firstPass = kQuitHint + kCardPrompt + kTrialPrompt + passBody(3, 1);
    const std::string output = firstPass + kQuitHint + kCardPrompt + kTrialPrompt + "\n";
    // Natively even the 5 is taken: the CR after it ends the number.
    const std::size_t beforeTheNextByte =
        underWine() ? (kQuitHint + kCardPrompt).size() : output.size() - 1;
    expectArrives(program.out, asWritten(output.substr(0, beforeTheNextByte)));
    if (underWine()) {
        pollfd ready{program.out, POLLIN, 0};
        EXPECT_EQ(poll(&ready, 1, 1000), 0) << "the pass came before the byte after the CR";
    }
    ASSERT_EQ(write(program.in, "\n", 1), 1);
    close(program.in);
    expectArrives(program.out, asWritten(output.substr(beforeTheNextByte)));
    close(program.out);

    expectCleanExit(program.child);
}

// Gives the bytes a few at a time with a pause between, then closes `fd`. A
// program that has gone away is an EPIPE here, not a SIGPIPE for the tests.
void sendSlowly(int fd, const std::string& bytes)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    constexpr std::size_t kChunk = 3; // cuts full-width characters and CR LF in two
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::size_t size = std::min(kChunk, bytes.size() - at);
        if (write(fd, bytes.data() + at, size) != static_cast<ssize_t>(size))
            break;
    }
    close(fd);
}

// Takes everything from `fd` a little at a time with a pause between, until its
// end or a deadline, then closes it.
std::string receiveSlowly(int fd)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char bytes[512]; // a long pass fills the pipe many times over
        const ssize_t count = read(fd, bytes, sizeof bytes);
        if (count <= 0)
            break;
        got.append(bytes, static_cast<std::size_t>(count));
    }
    close(fd);
    return got;
}

// Standard input and output made non-blocking by whoever started the program,
// on pipes that a slow writer fills and a slow reader drains: the program
// meets an empty input and a full output again and again, and must wait for
// them, every byte answered and written once.
TEST(Transcript, NonBlockingStreamsAreWaitedOn)
{
    if (underWine())
        GTEST_SKIP() << "non-blocking streams are a POSIX matter";
    for (const Transcript& t : transcripts()) {
        SCOPED_TRACE(t.name);
        int toProgram[2];
        int fromProgram[2];
        ASSERT_EQ(pipe(toProgram), 0);
        ASSERT_EQ(pipe(fromProgram), 0);
        for (const int fd : {toProgram[0], fromProgram[1]})
            ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
        const auto errorPath = scratchPath(".err");
        const int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(errors, 0);
        const pid_t child = startProgram(
            toProgram[0], fromProgram[1],
            {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1], errors}, environ, errors);
        ASSERT_GE(child, 0);
        close(toProgram[0]);
        close(fromProgram[1]);
        close(errors);

        std::thread writer(sendSlowly, toProgram[1], t.input);
        const std::string output = receiveSlowly(fromProgram[0]);
        writer.join();
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(readFile(errorPath), "");
        EXPECT_PRED_FORMAT2(compare::sameBytes, output, asWritten(t.output));
        std::filesystem::remove(errorPath);
    }
}

// Two ends of a TCP connection on the loopback: `ours` and `theirs`.
struct Connection {
    int ours = -1;
    int theirs = -1;
};

Connection connectOnLoopback()
{
    Connection connection;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return connection;
    connection.ours = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(connection.ours, reinterpret_cast<sockaddr*>(&address), length) == 0)
        connection.theirs = accept(listener, nullptr, nullptr);
    close(listener);
    return connection;
}

// Waits until the program has taken every byte sent to it: the kernel holds
// none for `socket` any more. A reset discards what it still held.
void expectAllTaken(int socket)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int held = 0;
    while (ioctl(socket, FIONREAD, &held) == 0 && held > 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(held, 0) << "the program has not taken the bytes sent to it";
}

// Closes the socket with a reset (RST) rather than an orderly end of input.
void resetConnection(int fd)
{
    const linger abort{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(fd);
}

// A read that fails for real: standard input a TCP connection that the peer
// resets once the program has had the bytes sent before it. A number is whole,
// and used, once a byte that cannot go on with it has come, be it the first of
// a character cut in two. Whatever the reset cut short before that is not
// used: no pass is dealt, no line refused, nothing asked again. So 3 followed
// by x or by the first bytes of − (U+2212) deals its pass, and the reset is
// met by the next question.
TEST(Transcript, AFailedReadStopsAtOnce)
{
    if (underWine())
        GTEST_SKIP() << "a socket as standard input is a POSIX test";
    const std::string dealt = pass(5, 3) + kQuitHint + kCardPrompt;
    const struct {
        const char* name;
        std::string sent;
        std::string beforeReset; // what the program has written once it has the bytes
        std::string afterReset;
    } cases[] = {
        {"a number cut short", "5 3", kQuitHint + kCardPrompt + kTrialPrompt, "\n"},
        {"a full-width digit cut short", "5 3\xef\xbc", kQuitHint + kCardPrompt + kTrialPrompt,
         "\n"},
        {"a line being refused", "abc", kQuitHint + kCardPrompt, "\n"},
        {"a whole first answer", "5\n", kQuitHint + kCardPrompt + kTrialPrompt, "\n"},
        {"nothing at all", "", kQuitHint + kCardPrompt, "\n"},
        {"a number ended by a letter", "5 3x", dealt, "\n"},
        {"a number ended by a sign", "5 3-", dealt, "\n"},
        // Until the reset the program waits to see whether a full-width digit comes.
        {"a number ended by a character cut short", "5 3\xe2\x88",
         kQuitHint + kCardPrompt + kTrialPrompt, passBody(5, 3) + kQuitHint + kCardPrompt + "\n"},
        {"a first number ended by a character cut short", "5\xe3\x80", kQuitHint + kCardPrompt,
         kTrialPrompt + "\n"},
        {"a first number ended by a Shift_JIS byte cut short", "5\x81", kQuitHint + kCardPrompt,
         kTrialPrompt + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Connection connection = connectOnLoopback();
        ASSERT_GE(connection.theirs, 0) << "no connection on the loopback";
        int fromProgram[2];
        ASSERT_EQ(pipe(fromProgram), 0);
        const auto errorPath = scratchPath(".err");
        const int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(errors, 0);
        const pid_t child = startProgram(
            connection.theirs, fromProgram[1],
            {connection.ours, connection.theirs, fromProgram[0], fromProgram[1], errors}, environ,
            errors);
        ASSERT_GE(child, 0);
        // Kept to see what the program has not yet read; the program's copy is
        // the one it reads the reset through.
        const int theirQueue = fcntl(connection.theirs, F_DUPFD_CLOEXEC, 0);
        ASSERT_GE(theirQueue, 0);
        close(connection.theirs);
        close(fromProgram[1]);
        close(errors);

        ASSERT_EQ(write(connection.ours, c.sent.data(), c.sent.size()),
                  static_cast<ssize_t>(c.sent.size()));
        expectArrives(fromProgram[0], c.beforeReset);
        // The program waits for more now, with every byte in hand.
        expectAllTaken(theirQueue);
        resetConnection(connection.ours);
        close(theirQueue);
        // Up to the line end after the last prompt, and nothing more.
        expectArrives(fromProgram[0], c.afterReset);
        char more[64];
        EXPECT_EQ(read(fromProgram[0], more, sizeof more), 0) << "output after the failure";
        close(fromProgram[0]);

        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(readFile(errorPath), "downunder: standard input: Connection reset by peer\n");
        std::filesystem::remove(errorPath);
    }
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
        // Locales not installed here: their names still say what the terminal shows.
        {{"LANG=xx_XX.UTF-8"}, true},
        {{"LANG=en_US.UTF-8"}, true},
        {{"LANG=ja_JP.utf8"}, true},
        {{"LC_CTYPE=UTF-8"}, true}, // as macOS sends over ssh
        {{"LC_ALL=C", "LANG=en_US.UTF-8"}, false},
        {{"LC_ALL=xx_XX.SJIS", "LANG=C.UTF-8"}, false}, // the first one set decides
        {{"LANG=xx_XX.ISO-8859-1"}, false},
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
        EXPECT_PRED_FORMAT2(compare::sameBytes, got, c.utf8 ? utf8Of(shiftJis) : shiftJis);
    }
    std::filesystem::remove(inputPath);
}

} // namespace
