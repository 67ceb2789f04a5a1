#include "console/streams.h"

#include <cerrno>

bool isRetryable(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// Reading, unlike writing, stays exact over stdio on a non-blocking stream: a
// read that reports EAGAIN took nothing and left stdio's buffer empty, so
// clearing the error and reading again once the stream has input loses
// nothing and repeats nothing. A stream in memory (the tests') never waits.
StreamRead readByte(std::FILE* in, char* byte, bool (*waitForInput)(std::FILE* in))
{
    for (;;) {
        errno = 0;
        const int c = std::getc(in);
        if (c != EOF) {
            *byte = static_cast<char>(c);
            return {1, 0};
        }
        if (!std::ferror(in))
            return {};
        const int error = errno != 0 ? errno : EIO;
        if (waitForInput == nullptr || !isRetryable(error))
            return {0, error};
        std::clearerr(in);
        if (!waitForInput(in))
            return {0, errno};
    }
}
