// The output side's contract: handing the pending output over leaves its
// bytes where they were (the trials of a pass gather from them), a failed
// write is recorded with its errno and stops all later writes, and the first
// failure is the one the run reports.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "console/output.h"

namespace {

// What `file` holds from its start.
std::string contentsOf(std::FILE* file)
{
    std::rewind(file);
    std::string bytes;
    for (int c; (c = std::getc(file)) != EOF;)
        bytes.push_back(static_cast<char>(c));
    return bytes;
}

TEST(FlushOutput, LeavesThePendingBytesWhereTheyWere)
{
    if (std::FILE* full = std::fopen("/dev/full", "w"))
        std::fclose(full);
    else
        GTEST_SKIP() << "needs /dev/full";
    const std::string text = "    1    3    5    4    2\n2\x89\xf1\x96\xda:\n";
    const struct {
        const char* name;
        bool diskFull; // the write fails with ENOSPC
        Status before; // the outcome before the hand-over
        Status after;  // and after it
        int error;     // the errno recorded
    } cases[] = {
        {"all written", false, Status::GoingOn, Status::GoingOn, 0},
        {"all written after the input ended", false, Status::InputEnded, Status::InputEnded, 0},
        {"the disk is full", true, Status::GoingOn, Status::WriteFailed, ENOSPC},
        {"a failure after the input ended", true, Status::InputEnded, Status::WriteFailed, ENOSPC},
        {"a failed read stays the failure reported", true, Status::ReadFailed, Status::ReadFailed,
         ECONNRESET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* file = c.diskFull ? std::fopen("/dev/full", "w") : std::tmpfile();
        ASSERT_NE(file, nullptr);
        Outcome outcome{c.before, c.before == Status::ReadFailed ? ECONNRESET : 0};
        auto out = std::make_unique<Output>();
        startOutput(*out, file, outcome);
        writeText(*out, text);
        EXPECT_EQ(flushOutput(*out), !c.diskFull);
        EXPECT_EQ(out->size, 0u);
        EXPECT_EQ(std::string(out->pending.data(), text.size()), text);
        EXPECT_EQ(outcome.status, c.after);
        EXPECT_EQ(outcome.error, c.error);
        if (!c.diskFull) {
            EXPECT_EQ(contentsOf(file), text);
        }
        std::fclose(file);

        // Once a write has failed, nothing more goes out, wherever to.
        if (c.after == Status::WriteFailed) {
            std::FILE* spare = std::tmpfile();
            out->file = spare;
            writeText(*out, text);
            EXPECT_FALSE(flushOutput(*out));
            EXPECT_EQ(contentsOf(spare), "");
            EXPECT_EQ(outcome.error, ENOSPC);
            std::fclose(spare);
        }
    }
}

} // namespace
