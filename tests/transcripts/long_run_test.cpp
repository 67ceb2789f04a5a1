// What only a long run reaches, through the built program (bytes in, bytes and
// how it ended out): trial numbers of six and seven digits, n = 2,147,483,647,
// a whole period of the deal, and the ways a long run is cut off from outside.
// Hundreds of megabytes go by; they are checked as they stream, never held.
// DOWNUNDER_COMMAND names the program. POSIX only: pipes, pseudo-terminals,
// signals and resource limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "compare.h"
#include "reference.h"

namespace {

using namespace reference;
using Clock = std::chrono::steady_clock;

// The longest the program may stay silent before a test calls it hung. Each
// wait starts afresh when output comes: a long pass under the sanitizers on a
// loaded machine takes minutes, and only silence says it has stopped.
constexpr auto kDeadline = std::chrono::seconds(60);

std::filesystem::path scratchPath(const std::string& suffix)
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(testing::TempDir()) /
           (std::string(test->name()) + "." + std::to_string(getpid()) + suffix);
}

struct Pass {
    int m;
    int n;
};

std::string inputFor(const std::vector<Pass>& passes)
{
    std::string input;
    for (const Pass& p : passes)
        input += std::to_string(p.m) + " " + std::to_string(p.n) + "\n";
    return input;
}

// What the reference says the program writes for `passes` typed ahead, up to
// the end of the input, made a piece at a time. With `lastTrial` the pieces
// stop after that trial of the last pass, where the reader will go away.
class ExpectedOutput {
  public:
    ExpectedOutput(std::vector<Pass> passes, bool utf8, std::optional<int> lastTrial = {})
        : passes_(std::move(passes)), lastTrial_(lastTrial)
    {
        const auto form = [utf8](const std::string& shiftJis) {
            return utf8 ? utf8Of(shiftJis) : shiftJis;
        };
        passStart_ = form(kQuitHint + kCardPrompt + kTrialPrompt + kStartHeading);
        trialSuffix_ = form(kTrialHeadingEnd);
        inputEnd_ = form(kQuitHint + kCardPrompt) + "\n";
        for (int card = 0; card <= kMaxCards; ++card)
            cells_.push_back(rowText({card}));
    }

    // Appends the next piece to `text`; false once there is none.
    bool next(std::string& text)
    {
        if (done_)
            return false;
        if (pass_ == passes_.size()) {
            text += inputEnd_;
            done_ = true;
            return true;
        }
        const Pass& p = passes_[pass_];
        if (trial_ < 0) {
            deck_ = startingDeck(p.m);
            order_ = deal(deck_);
            text += passStart_;
            appendRow(text);
            trial_ = 0;
        } else if (trial_ < p.n) {
            deck_ = dealtBy(order_, deck_);
            ++trial_;
            text += '\n';
            text += std::to_string(trial_);
            text += trialSuffix_;
            appendRow(text);
            done_ = lastTrial_ && pass_ + 1 == passes_.size() && trial_ == *lastTrial_;
        } else {
            text += '\n';
            ++pass_;
            trial_ = -1;
        }
        return true;
    }

  private:
    // The row of deck_, as rowText makes it, a card's text at a time.
    void appendRow(std::string& text) const
    {
        for (int card : deck_)
            text += cells_[static_cast<std::size_t>(card)];
    }

    std::vector<Pass> passes_;
    std::optional<int> lastTrial_;
    std::string passStart_, trialSuffix_, inputEnd_;
    std::vector<std::string> cells_; // each card's text, from card 0
    std::size_t pass_ = 0;
    int trial_ = -1; // -1 before the starting deck
    Deck deck_, order_;
    bool done_ = false;
};

// A read that waits no longer than the deadline. A pseudo-terminal whose other
// side has gone says EIO where a pipe says it has ended.
ssize_t readBefore(Clock::time_point deadline, int fd, char* bytes, std::size_t size)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (polled == 0)
            return -1;
        if (polled < 0 && errno == EINTR)
            continue;
        const ssize_t count = read(fd, bytes, size);
        if (count < 0 && errno == EIO)
            return 0;
        if (count < 0 && errno == EINTR)
            continue;
        return count;
    }
}

// Reads `fd` against the expected output, the first `limit` bytes at most.
// Gives "" if they match, else where and how they part. With `toTheEnd` the
// stream must end there; else nothing past that point is read.
std::string compareStream(int fd, ExpectedOutput& expected, bool toTheEnd,
                          std::uint64_t limit = std::numeric_limits<std::uint64_t>::max())
{
    std::string want;
    std::size_t at = 0;
    std::uint64_t compared = 0;
    std::vector<char> got(1 << 16);
    const auto place = [&] { return "at byte " + std::to_string(compared) + ": "; };
    for (;;) {
        if (at == want.size()) {
            want.clear();
            at = 0;
            while (want.size() < got.size() && expected.next(want)) {
            }
            if (want.size() > limit - compared)
                want.resize(limit - compared);
            if (want.empty())
                break;
        }
        const ssize_t count = readBefore(Clock::now() + kDeadline, fd, got.data(),
                                         std::min(got.size(), want.size() - at));
        if (count < 0)
            return place() + "no output within the deadline";
        if (count == 0)
            return place() + "the output ends; expected next: \"" +
                   compare::escaped(want.substr(at, 32)) + "\"";
        const auto size = static_cast<std::size_t>(count);
        const std::string parted = compare::firstDifference(
            std::string_view(got.data(), size), std::string_view(want).substr(at, size), compared);
        if (!parted.empty())
            return parted;
        at += size;
        compared += size;
    }
    if (toTheEnd) {
        char more[64];
        const ssize_t count = readBefore(Clock::now() + kDeadline, fd, more, sizeof more);
        if (count != 0)
            return place() + (count < 0 ? "no end within the deadline"
                                        : "more output: \"" +
                                              compare::escaped(std::string_view(
                                                  more, static_cast<std::size_t>(count))) +
                                              "\"");
    }
    return "";
}

// How the program is started: its standard streams, and what its parent
// leaves it (a terminal of its own, a hang-up ignored as nohup does, a limit
// on the size of the files it writes).
struct Launch {
    int in = 0;
    int out = 1;
    int err = 2;
    std::vector<std::string> environment = {"LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
    bool controllingTerminal = false; // `in`, a pseudo-terminal, as its terminal
    bool ignoreHangUp = false;
    bool nonBlocking = false; // standard input and output, as another program may leave them
    std::optional<rlim_t> fileSizeLimit; // with SIGXFSZ ignored, so that a write says EFBIG
};

// Starts the program in a session of its own. Signals are at their defaults
// whatever the test runner left; the child closes `closeInChild`.
pid_t startProgram(const Launch& launch, std::initializer_list<int> closeInChild)
{
    const char* program = std::getenv("DOWNUNDER_COMMAND");
    if (program == nullptr || *program == '\0')
        ADD_FAILURE() << "DOWNUNDER_COMMAND is not set: it names the program to test "
                         "(ctest sets it; by hand, DOWNUNDER_COMMAND=build/dev/downunder)";
    const std::string command = "exec " + std::string(program && *program ? program : "false");
    // The sanitizers' own settings go through; nothing else of the test's.
    std::vector<std::string> environment = launch.environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        for (std::string_view prefix : {"ASAN_", "UBSAN_", "LSAN_"})
            if (std::string_view(*variable).substr(0, prefix.size()) == prefix)
                environment.emplace_back(*variable);
    std::vector<char*> pointers;
    for (std::string& variable : environment)
        pointers.push_back(variable.data());
    pointers.push_back(nullptr);
    const pid_t child = fork();
    if (child != 0)
        return child;
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int number : {SIGPIPE, SIGHUP, SIGINT, SIGXFSZ})
        std::signal(number, SIG_DFL);
    if (launch.ignoreHangUp)
        std::signal(SIGHUP, SIG_IGN);
    if (launch.fileSizeLimit) {
        const rlimit limit{*launch.fileSizeLimit, *launch.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
    }
    setsid();
    if (launch.controllingTerminal && ioctl(launch.in, TIOCSCTTY, 0) != 0)
        _exit(126);
    dup2(launch.in, 0);
    dup2(launch.out, 1);
    dup2(launch.err, 2);
    if (launch.nonBlocking)
        for (int fd : {0, 1})
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : closeInChild)
        if (fd > 2)
            close(fd);
    execle("/bin/sh", "sh", "-c", command.c_str(), nullptr, pointers.data());
    _exit(127);
}

// How the run ended, in words: "exit 0", "killed by SIGPIPE", ...
std::string howItEnded(pid_t child)
{
    const auto deadline = Clock::now() + kDeadline;
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return "no end within the deadline";
    }
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    const int signal = WTERMSIG(status);
    const char* name = signal == SIGPIPE  ? "SIGPIPE"
                       : signal == SIGHUP ? "SIGHUP"
                       : signal == SIGINT ? "SIGINT"
                                          : nullptr;
    return "killed by " + (name ? std::string(name) : "signal " + std::to_string(signal));
}

// A pipe for standard error, read once the run has ended; not a file, which a
// file-size limit would cut short as well.
struct ErrorPipe {
    int fds[2] = {-1, -1};
    int fd = pipe2(fds, O_CLOEXEC) == 0 ? fds[1] : -1; // the program's end

    std::string said()
    {
        std::string text;
        char bytes[4096];
        ssize_t count;
        while ((count = readBefore(Clock::now() + kDeadline, fds[0], bytes, sizeof bytes)) > 0)
            text.append(bytes, static_cast<std::size_t>(count));
        close(fds[0]);
        return text;
    }
};

// A file holding the input, open for reading.
int inputFile(const std::string& input)
{
    const auto path = scratchPath(".in");
    std::ofstream(path, std::ios::binary) << input;
    const int fd = open(path.c_str(), O_RDONLY);
    std::filesystem::remove(path);
    return fd;
}

// A pseudo-terminal that passes the program's bytes as they are: the line
// feeds it would show as CR LF are the terminal's doing, not the program's.
bool openRawTerminal(int& terminal, int& programSide)
{
    if (openpty(&terminal, &programSide, nullptr, nullptr, nullptr) != 0)
        return false;
    termios settings{};
    tcgetattr(programSide, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    return tcsetattr(programSide, TCSANOW, &settings) == 0;
}

// Long passes read by a pipe (Shift_JIS) and by a terminal on a UTF-8 locale
// (UTF-8), every byte against the reference: the trial headings grow to six
// and seven digits, which moves where each gathered row starts, and the two
// forms' heading ends differ in length. A pass of n = 2,147,483,647 is read
// a few hundred thousand trials in, and then the reader goes away: a pipe's
// writer dies of SIGPIPE, silently; a terminal closed from its other side
// fails the write (it is not the program's own terminal here, whose hang-up
// is a signal: see ATerminalThatHangsUp).
TEST(LongRun, PassesMatchTheReferenceAsTheyStream)
{
    const struct {
        const char* name;
        bool terminal;
        std::vector<Pass> passes;
        std::optional<int> lastTrial; // the reader goes away after it
        const char* ended;
        const char* said;
    } cases[] = {
        {"past trial 10^5 and 10^6, by a pipe",
         false,
         {{100, 100'001}, {1, 1'000'001}, {2, 3}},
         {},
         "exit 0",
         ""},
        {"past trial 10^5 and 10^6, on a terminal",
         true,
         {{23, 100'001}, {0, 1'000'001}, {3, 2}},
         {},
         "exit 0",
         ""},
        {"n = 2147483647 by a pipe, left at trial 300,000",
         false,
         {{61, 2'147'483'647}},
         300'000,
         "killed by SIGPIPE",
         ""},
        {"n = 2147483647 on a terminal, left at trial 200,000",
         true,
         {{5, 3}, {29, 2'147'483'647}},
         200'000,
         "exit 1",
         "downunder: write error: Input/output error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int reader = -1;
        int programSide = -1;
        if (c.terminal) {
            ASSERT_TRUE(openRawTerminal(reader, programSide));
        } else {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            reader = fds[0];
            programSide = fds[1];
        }
        const int in = inputFile(inputFor(c.passes));
        ErrorPipe errors;
        ASSERT_GE(in, 0);
        ASSERT_GE(errors.fd, 0);
        Launch launch;
        launch.in = in;
        launch.out = programSide;
        launch.err = errors.fd;
        const pid_t child = startProgram(launch, {in, reader, programSide, errors.fd});
        ASSERT_GT(child, 0);
        for (int fd : {in, programSide, errors.fd})
            close(fd);

        ExpectedOutput expected(c.passes, c.terminal, c.lastTrial);
        const std::string parted = compareStream(reader, expected, !c.lastTrial);
        EXPECT_TRUE(parted.empty()) << parted;
        close(reader);
        EXPECT_EQ(howItEnded(child), c.ended);
        EXPECT_EQ(errors.said(), c.said);
    }
}

// Reads lines from a stream, each without its line feed; the last may lack one.
class LineReader {
  public:
    explicit LineReader(int fd) : fd_(fd) {}

    std::optional<std::string_view> next()
    {
        for (;;) {
            const std::size_t end = buffer_.find('\n', at_);
            if (end != std::string::npos) {
                const std::string_view line(buffer_.data() + at_, end - at_);
                at_ = end + 1;
                return line;
            }
            buffer_.erase(0, at_);
            at_ = 0;
            char bytes[1 << 16];
            const ssize_t count = readBefore(Clock::now() + kDeadline, fd_, bytes, sizeof bytes);
            if (count <= 0) {
                if (buffer_.empty())
                    return std::nullopt;
                at_ = buffer_.size();
                return std::string_view(buffer_);
            }
            buffer_.append(bytes, static_cast<std::size_t>(count));
        }
    }

  private:
    int fd_;
    std::string buffer_;
    std::size_t at_ = 0;
};

// Tells whether a row holds the cards 1..m in some order, each once, each
// as the starting row writes it.
class CardCheck {
  public:
    explicit CardCheck(int m)
        : startingRow_(rowText(startingDeck(m))), seenIn_(static_cast<std::size_t>(m) + 1)
    {
    }

    const std::string& startingRow() const
    {
        return startingRow_;
    }

    bool holdsEveryCardOnce(std::string_view row)
    {
        ++rows_;
        if (row.size() != startingRow_.size())
            return false;
        for (std::size_t at = 0; at < row.size(); at += kCardWidth) {
            std::size_t card = 0;
            for (std::size_t i = at; i < at + kCardWidth; ++i)
                if (row[i] != ' ')
                    card = card * 10 + static_cast<std::size_t>(row[i] - '0');
            if (card < 1 || card >= seenIn_.size() || seenIn_[card] == rows_ ||
                row.compare(at, kCardWidth, startingRow_, kCardWidth * (card - 1), kCardWidth) != 0)
                return false;
            seenIn_[card] = rows_;
        }
        return true;
    }

  private:
    std::string startingRow_;
    std::vector<std::uint64_t> seenIn_; // the last row each card was seen in
    std::uint64_t rows_ = 0;
};

std::string withoutLineFeed(const std::string& text)
{
    return text.substr(0, text.size() - 1);
}

// The deal of m cards is a permutation; P, the order of that permutation, is
// the number of trials that bring 1..m back. Through the gather the row at
// trial P must be 1..m again, and no row before it; the row after it is the
// first trial's again. P comes from the cycles of the deal, worked out apart
// from the program and the tests' reference, and reaches 360,360 at m = 83,
// the longest period of any deck the program deals. Every row must hold 1..m,
// each card once.
TEST(LongRun, TheRowIsTheStartingDeckAgainAfterOnePeriod)
{
    const Pass periods[] = {{2, 1}, {18, 70}, {58, 13'300}, {83, 360'360}};
    std::vector<Pass> passes;
    for (const Pass& p : periods)
        passes.push_back({p.m, p.n + 1});
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int in = inputFile(inputFor(passes));
    ASSERT_GE(in, 0);
    Launch launch;
    launch.in = in;
    launch.out = fds[1];
    const pid_t child = startProgram(launch, {in, fds[0], fds[1]});
    ASSERT_GT(child, 0);
    close(in);
    close(fds[1]);

    LineReader lines(fds[0]);
    const auto expectLine = [&](const std::string& text, const std::string& what) {
        const std::optional<std::string_view> line = lines.next();
        ASSERT_TRUE(line.has_value()) << "the output ends before " << what;
        ASSERT_EQ(*line, text) << what;
    };
    for (const Pass& p : periods) {
        SCOPED_TRACE(testing::Message() << "m = " << p.m << ", period " << p.n);
        CardCheck cards(p.m);
        const std::string& startingRow = cards.startingRow();
        ASSERT_NO_FATAL_FAILURE(expectLine(withoutLineFeed(kQuitHint), "the quit hint"));
        ASSERT_NO_FATAL_FAILURE(
            expectLine(kCardPrompt + kTrialPrompt + withoutLineFeed(kStartHeading), "the prompts"));
        ASSERT_NO_FATAL_FAILURE(expectLine(startingRow, "the starting deck"));
        std::string firstRow;
        for (int trial = 1; trial <= p.n + 1; ++trial) {
            const std::string heading = std::to_string(trial) + withoutLineFeed(kTrialHeadingEnd);
            ASSERT_NO_FATAL_FAILURE(expectLine(heading, "a trial heading"));
            const std::optional<std::string_view> row = lines.next();
            ASSERT_TRUE(row.has_value()) << "no row for trial " << trial;
            ASSERT_TRUE(cards.holdsEveryCardOnce(*row)) << "trial " << trial << ": " << *row;
            if (trial == 1)
                firstRow = *row;
            if (trial <= p.n)
                ASSERT_EQ(*row == startingRow, trial == p.n) << "trial " << trial << ": " << *row;
            else
                ASSERT_EQ(*row, firstRow) << "the trial after the period";
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectLine(withoutLineFeed(kQuitHint), "the last quit hint"));
    ASSERT_NO_FATAL_FAILURE(expectLine(kCardPrompt, "the last card prompt"));
    EXPECT_FALSE(lines.next().has_value()) << "output after the input ended";
    close(fds[0]);
    EXPECT_EQ(howItEnded(child), "exit 0");
}

// A file-size limit lets one write go out in part and fails the next: what
// the file holds is exactly the first bytes of the right output, and the run
// ends with status 1 and one line. The limit falls inside the first prompt,
// right after it (the next write takes nothing), and deep inside a pass that
// would not end, between two of the output's hand-overs.
TEST(LongRun, AWriteCutShortByAFileSizeLimit)
{
    const struct {
        const char* name;
        std::vector<Pass> passes;
        rlim_t limit;
    } cases[] = {
        {"inside the first prompt", {{3, 2}}, 10},
        {"right after the first prompt", {{3, 2}}, (kQuitHint + kCardPrompt).size()},
        {"inside a pass that would not end", {{100, 2'147'483'647}}, 3'000'017},
        {"past trial 10^5", {{1, 2'147'483'647}}, 2'500'001},
        // The first pass and the next prompt fill the limit to its last byte,
        // and the next write takes nothing: the trial prompt, or the line end
        // at the end of the input (the fuzz target's seeds cap-filled-*).
        {"at a write's end", {{1, 9279}, {99, 2'147'483'647}}, 147'456},
        {"at a write's end, the input ending", {{1, 9279}}, 147'456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outputPath = scratchPath(".out");
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = inputFile(inputFor(c.passes));
        ErrorPipe errors;
        ASSERT_GE(out, 0);
        ASSERT_GE(in, 0);
        ASSERT_GE(errors.fd, 0);
        Launch launch;
        launch.in = in;
        launch.out = out;
        launch.err = errors.fd;
        launch.fileSizeLimit = c.limit;
        const pid_t child = startProgram(launch, {in, out, errors.fd});
        ASSERT_GT(child, 0);
        for (int fd : {in, out, errors.fd})
            close(fd);
        EXPECT_EQ(howItEnded(child), "exit 1");
        EXPECT_EQ(errors.said(), "downunder: write error: File too large\n");

        const int written = open(outputPath.c_str(), O_RDONLY);
        ASSERT_GE(written, 0);
        ExpectedOutput expected(c.passes, false);
        const std::string parted = compareStream(written, expected, true, c.limit);
        EXPECT_TRUE(parted.empty()) << parted;
        close(written);
        std::filesystem::remove(outputPath);
    }
}

// With SIGPIPE at its default, a reader that goes away ends the run as it
// ends cat: killed by the signal, with nothing said. Here the reader leaves
// before the first prompt, and while the program waits for an answer, which
// comes after; in the middle of a long pass it is the stream test's.
TEST(LongRun, AReaderThatGoesAwayEndsTheRunSilently)
{
    const struct {
        const char* name;
        std::string beforeLeaving; // what the reader takes first
    } cases[] = {
        {"before the first prompt", ""},
        {"while the program waits for an answer", kQuitHint + kCardPrompt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int toProgram[2];
        int fromProgram[2];
        ASSERT_EQ(pipe(toProgram), 0);
        ASSERT_EQ(pipe(fromProgram), 0);
        ErrorPipe errors;
        ASSERT_GE(errors.fd, 0);
        if (c.beforeLeaving.empty())
            close(fromProgram[0]);
        Launch launch;
        launch.in = toProgram[0];
        launch.out = fromProgram[1];
        launch.err = errors.fd;
        const pid_t child = startProgram(
            launch, {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1], errors.fd});
        ASSERT_GT(child, 0);
        for (int fd : {toProgram[0], fromProgram[1], errors.fd})
            close(fd);
        if (!c.beforeLeaving.empty()) {
            std::string got(c.beforeLeaving.size(), '\0');
            std::size_t have = 0;
            const auto deadline = Clock::now() + kDeadline;
            while (have < got.size()) {
                const ssize_t count =
                    readBefore(deadline, fromProgram[0], got.data() + have, got.size() - have);
                ASSERT_GT(count, 0) << "the prompt never came";
                have += static_cast<std::size_t>(count);
            }
            EXPECT_EQ(got, c.beforeLeaving);
            close(fromProgram[0]);
            // The answer makes the program write again, into a pipe nobody reads.
            const std::string answer = "3 2\n";
            EXPECT_EQ(write(toProgram[1], answer.data(), answer.size()),
                      static_cast<ssize_t>(answer.size()));
        }
        EXPECT_EQ(howItEnded(child), "killed by SIGPIPE");
        close(toProgram[1]);
        EXPECT_EQ(errors.said(), "");
    }
}

// The terminal hangs up (its other side is closed) while the program waits for
// an answer or writes a long pass. Where the terminal is the program's own,
// SIGHUP ends it at once and silently, as Ctrl+C (SIGINT) does; under nohup,
// which ignores SIGHUP, the read or the write that the hang-up fails ends the
// run with status 1 and one line, blocking or not. A read the hang-up meets
// says EIO while Linux is still hanging the terminal up and the end of the
// input once it has, which the program tells from Ctrl+D: a failed read too.
TEST(LongRun, ATerminalThatHangsUp)
{
    const std::string prompt = utf8Of(kQuitHint + kCardPrompt);
    const std::string longPass = "100 2147483647\n";
    const struct {
        const char* name;
        bool ignoreHangUp;
        std::string typed; // once the prompt has come
        bool interrupt;    // Ctrl+C typed instead of the hang-up
        const char* ended;
        std::vector<std::string> said; // any one of these
        bool nonBlocking = false;
    } cases[] = {
        {"waiting for an answer", false, "", false, "killed by SIGHUP", {""}},
        {"in a long pass", false, longPass, false, "killed by SIGHUP", {""}},
        {"waiting for an answer, under nohup",
         true,
         "",
         false,
         "exit 1",
         {"downunder: standard input: Input/output error\n"}},
        {"in a long pass, under nohup",
         true,
         longPass,
         false,
         "exit 1",
         {"downunder: write error: Input/output error\n"}},
        {"waiting for an answer, non-blocking", false, "", false, "killed by SIGHUP", {""}, true},
        {"waiting for an answer, non-blocking, under nohup",
         true,
         "",
         false,
         "exit 1",
         {"downunder: standard input: Input/output error\n"},
         true},
        {"in a long pass, non-blocking, under nohup",
         true,
         longPass,
         false,
         "exit 1",
         {"downunder: write error: Input/output error\n"},
         true},
        {"no hang-up: Ctrl+C typed in a long pass",
         false,
         longPass,
         true,
         "killed by SIGINT",
         {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int terminal = -1;
        int programSide = -1;
        ASSERT_TRUE(openRawTerminal(terminal, programSide));
        ErrorPipe errors;
        ASSERT_GE(errors.fd, 0);
        Launch launch;
        launch.in = programSide;
        launch.out = programSide;
        launch.err = errors.fd;
        launch.controllingTerminal = true;
        launch.ignoreHangUp = c.ignoreHangUp;
        launch.nonBlocking = c.nonBlocking;
        const pid_t child = startProgram(launch, {terminal, programSide, errors.fd});
        ASSERT_GT(child, 0);
        close(programSide);
        close(errors.fd);

        // The prompt first, then whatever is typed; a long pass is let run a while.
        std::string got;
        const std::size_t enough = c.typed.empty() ? prompt.size() : 1 << 20;
        bool typed = false;
        while (got.size() < enough) {
            char bytes[1 << 16];
            const ssize_t count =
                readBefore(Clock::now() + kDeadline, terminal, bytes, sizeof bytes);
            ASSERT_GT(count, 0) << "the program stopped writing after " << got.size() << " bytes";
            got.append(bytes, static_cast<std::size_t>(count));
            if (!typed && got.size() >= prompt.size()) {
                ASSERT_EQ(got.substr(0, prompt.size()), prompt);
                ASSERT_EQ(write(terminal, c.typed.data(), c.typed.size()),
                          static_cast<ssize_t>(c.typed.size()));
                typed = true;
            }
        }
        if (c.interrupt)
            ASSERT_EQ(write(terminal, "\x03", 1), 1);
        else
            close(terminal);
        EXPECT_EQ(howItEnded(child), c.ended);
        const std::string said = errors.said();
        EXPECT_NE(std::find(c.said.begin(), c.said.end(), said), c.said.end())
            << "standard error: " << said;
        if (c.interrupt)
            close(terminal);
    }
}

} // namespace
