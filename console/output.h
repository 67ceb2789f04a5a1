// The output side: what the dialogue has written and not yet handed to
// standard output, the handing over, and the first write that failed. The
// platform's writes (streams.h) stand behind it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "console/streams.h"

struct Output {
    std::FILE* file = nullptr;
    OutputForm form = OutputForm::ShiftJis; // see chooseOutputForm
    // The only buffer: it goes out whole before every read and whenever it is
    // full. 128 KiB, the blocks cat copies in: a long pass costs few system
    // calls, and the buffer stays in the processor's cache. The web page draws
    // each block before the next is made and answers keys in between. Handing
    // the buffer over leaves its bytes as they were.
    static constexpr std::size_t kCapacity = 128 * 1024;
    std::array<char, kCapacity> pending;
    std::size_t size = 0;
    int error = 0; // errno of the write that failed; 0 if none did
};

// Writes to `file` from here on, in the form its screen shows, with stdio's
// own buffering off.
void startOutput(Output& out, std::FILE* file);

// Hands the pending output to standard output; false once a write has failed.
// After the first write that fails nothing more is written: on a full disk or
// a closed pipe (SIGPIPE ignored) the run could only fail on.
bool flushOutput(Output& out);

// Makes room for `bytes` more in the pending output, handing it over if need
// be. Inline: every trial of a pass asks.
inline void makeRoom(Output& out, std::size_t bytes)
{
    if (out.pending.size() - out.size < bytes)
        flushOutput(out);
}

void writeText(Output& out, std::string_view text);
