// The output side: what the dialogue has written and not yet handed to
// standard output, and the handing over. The platform's writes (streams.h)
// stand behind it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "console/status.h"
#include "console/streams.h"

struct Output {
    std::FILE* file = nullptr;
    OutputForm form = OutputForm::ShiftJis; // see chooseOutputForm
    // The only buffer: it goes out whole before every read and whenever it is
    // full. 128 KiB, the blocks cat copies in: a long pass costs few system
    // calls, and the buffer stays in the processor's cache. The web page draws
    // each block before the next is made and answers keys in between.
    static constexpr std::size_t kCapacity = 128 * 1024;
    std::array<char, kCapacity> pending;
    std::size_t size = 0;
    Outcome* outcome = nullptr; // where a failed write is recorded
};

// Writes to `file` from here on, in the form its screen shows, with stdio's
// own buffering off, recording in `outcome`.
void startOutput(Output& out, std::FILE* file, Outcome& outcome);

// Hands the pending output to standard output; false once a write has failed.
// After the first write that fails nothing more is written: on a full disk or
// a closed pipe (SIGPIPE ignored) the run could only fail on. Either way the
// pending output is empty after it.
bool flushOutput(Output& out);

// Makes room for `bytes` more in the pending output, handing it over if need
// be; false if that hand-over fails, or a write failed before it. Inline:
// every trial of a pass asks.
inline bool makeRoom(Output& out, std::size_t bytes)
{
    return out.pending.size() - out.size >= bytes || flushOutput(out);
}

// Appends `text` (at most kCapacity bytes), handing the pending output over
// first if it has no room; once a write has failed, the text is dropped there.
void writeText(Output& out, std::string_view text);
