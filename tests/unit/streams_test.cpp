// The platform's writes: whatever a stream says when it takes less than it was
// given (a part, nothing, or -1), the write has failed, with the stream's errno.
// Over a stream in memory, whose count glibc's fwrite may not pass on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "console/streams.h"

namespace {

struct Sink {
    std::string bytes;
    std::size_t room;
    ssize_t full; // what a write says once there is no room: 0 or -1
};

ssize_t writeToSink(void* cookie, const char* data, std::size_t size)
{
    auto& sink = *static_cast<Sink*>(cookie);
    const std::size_t taken = std::min(size, sink.room - sink.bytes.size());
    sink.bytes.append(data, taken);
    if (taken < size)
        errno = ENOSPC;
    return taken == 0 ? sink.full : static_cast<ssize_t>(taken);
}

TEST(WriteBytes, WhatAStreamDidNotTakeIsAFailedWrite)
{
    const std::string text = "Ctrl+C\x82\xc5\x8f\x49\x97\xb9\n";
    const struct {
        const char* name;
        std::size_t room; // before the write
        ssize_t full;
        bool written;
    } cases[] = {
        {"all of it taken", 64, -1, true},
        {"all of it, to the last byte of room", text.size(), -1, true},
        {"a part taken", 5, -1, false},
        {"nothing taken, -1 said", 0, -1, false}, // glibc 2.36's fwrite counts all of it
        {"nothing taken, 0 said", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sink sink{"", c.room, c.full};
        std::FILE* out = fopencookie(&sink, "w", {nullptr, writeToSink, nullptr, nullptr});
        ASSERT_NE(out, nullptr);
        std::setvbuf(out, nullptr, _IONBF, 0); // as the output side sets it
        errno = 0;
        EXPECT_EQ(writeBytes(out, OutputForm::ShiftJis, text), c.written);
        if (!c.written) {
            EXPECT_EQ(errno, ENOSPC);
        }
        EXPECT_EQ(sink.bytes, text.substr(0, c.room));
        std::fclose(out);
    }
}

} // namespace
