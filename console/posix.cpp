// The POSIX side of the streams (Linux, and any POSIX system): a stream is a
// file descriptor behind a stdio stream. Input is read a byte at a time
// through stdio (streams.cpp), output written with write(2), and either waits
// with poll() on a stream that another program has made non-blocking.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include "console/streams.h"

namespace {

bool isTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

bool containsIgnoringCase(std::string_view text, std::string_view lowerCaseWord)
{
    const auto same = [](char c, char lower) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
    };
    return std::search(text.begin(), text.end(), lowerCaseWord.begin(), lowerCaseWord.end(),
                       same) != text.end();
}

// A locale that names UTF-8 but is not installed here (as in most containers,
// or LC_CTYPE=UTF-8 from a Mac over ssh) still says what the terminal shows;
// tmux and less read the variables themselves in that case too.
bool localeNamesUtf8()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return containsIgnoringCase(value, "utf-8") || containsIgnoringCase(value, "utf8");
    }
    return false;
}

// Waits until `fd` is ready for `events` (or has something to report, which
// the next read or write will say); false, with errno set, if poll() failed.
bool waitFor(int fd, short events)
{
    pollfd ready{fd, events, 0};
    while (poll(&ready, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool waitForInput(std::FILE* in)
{
    return waitFor(fileno(in), POLLIN);
}

// Whether standard input is a terminal, asked before it can hang up: a
// terminal that has hung up is no longer one to isatty().
bool inputIsTerminal = false;

// A terminal that has hung up reads as ended once Linux has finished hanging it
// up (EIO before that). Ctrl+D ends the input too, but only a hang-up makes
// poll() say POLLHUP or POLLERR.
bool hungUp(std::FILE* in)
{
    pollfd ready{fileno(in), POLLIN, 0};
    return inputIsTerminal && poll(&ready, 1, 0) > 0 && (ready.revents & (POLLHUP | POLLERR)) != 0;
}

} // namespace

// As less and lv decide: the character set of the user's locale is what the
// terminal shows. The program itself goes on in the "C" locale.
OutputForm chooseOutputForm(std::FILE* out)
{
    if (!isTerminal(out))
        return OutputForm::ShiftJis;
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr)
        utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    else
        utf8 = localeNamesUtf8();
    std::setlocale(LC_CTYPE, "C");
    return utf8 ? OutputForm::Utf8 : OutputForm::ShiftJis;
}

// write(2), not stdio: a write to a non-blocking stream may go out in part and
// then report EAGAIN, and only write(2) says exactly how much went out, so
// that the rest is written once, after poll() says there is room.
bool writeBytes(std::FILE* out, OutputForm, std::string_view bytes)
{
    const int fd = fileno(out);
    // A stream in memory (the fuzz target's) has stdio alone. glibc 2.36's
    // fwrite counts a write function's -1 as all written on an unbuffered
    // stream; the error flag it sets tells the truth.
    if (fd < 0)
        return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && !std::ferror(out);
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0) { // took nothing and said no why: as full_write does
            errno = ENOSPC;
            return false;
        } else if (!isRetryable(errno) || !waitFor(fd, POLLOUT)) {
            return false;
        }
    }
    return true;
}

void startReading(std::FILE* in)
{
    inputIsTerminal = isTerminal(in);
}

// A byte at a time through stdio, whose buffer spares a system call a byte.
// A terminal's hang-up is a failed read, as the EIO it gives at first says.
StreamRead readBytes(std::FILE* in, char* bytes, std::size_t)
{
    const StreamRead read = readByte(in, bytes, waitForInput);
    if (read.count == 0 && read.error == 0 && hungUp(in))
        return {0, EIO};
    return read;
}
