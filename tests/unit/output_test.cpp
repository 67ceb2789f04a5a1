// The output side's contract: a failed write is recorded with its errno and
// stops all later writes, and the first failure is the one the run reports.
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

TEST(FlushOutput, RecordsTheFirstFailureAndWritesNothingAfterIt)
{
    if (std::FILE* full = std::fopen("/dev/full", "w"))
        std::fclose(full);
    else
        GTEST_SKIP() << "needs /dev/full";
    const std::string text = "    1    3    5    4    2\n2\x89\xf1\x96\xda:\n";
    const struct {
        const char* name;
        bool diskFull;         // the write fails with ENOSPC
        DialogueStatus before; // the outcome before the hand-over
        DialogueStatus after;  // and after it
        int error;             // the errno recorded
    } cases[] = {
        {"all written", false, DialogueStatus::GoingOn, DialogueStatus::GoingOn, 0},
        {"all written after the input ended", false, DialogueStatus::InputEnded,
         DialogueStatus::InputEnded, 0},
        {"the disk is full", true, DialogueStatus::GoingOn, DialogueStatus::WriteFailed, ENOSPC},
        {"a failure after the input ended", true, DialogueStatus::InputEnded,
         DialogueStatus::WriteFailed, ENOSPC},
        {"a failed read stays the failure reported", true, DialogueStatus::ReadFailed,
         DialogueStatus::ReadFailed, ECONNRESET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* file = c.diskFull ? std::fopen("/dev/full", "w") : std::tmpfile();
        ASSERT_NE(file, nullptr);
        Outcome outcome{c.before, c.before == DialogueStatus::ReadFailed ? ECONNRESET : 0};
        auto out = std::make_unique<Output>();
        startOutput(*out, file, outcome);
        writeText(*out, text);
        EXPECT_EQ(flushOutput(*out), !c.diskFull);
        EXPECT_EQ(out->size, 0u);
        EXPECT_EQ(outcome.status, c.after);
        EXPECT_EQ(outcome.error, c.error);
        if (!c.diskFull) {
            EXPECT_EQ(contentsOf(file), text);
        }
        std::fclose(file);

        // Once a write has failed, nothing more goes out, wherever to.
        if (c.after == DialogueStatus::WriteFailed) {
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
