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
    // full, so a file, a pipe or a terminal gets one write for dozens of rows.
    static constexpr std::size_t kCapacity = 16 * 1024;
    std::array<char, kCapacity> pending;
    std::size_t size = 0;
    int error = 0; // errno of the write that failed; 0 if none did
};

// Writes to `file` from here on, in the form its screen shows, with stdio's
// own buffering off.
void startOutput(Output& out, std::FILE* file);

// Makes room for `bytes` more in the pending output, handing it over if need be.
void makeRoom(Output& out, std::size_t bytes);

void writeText(Output& out, std::string_view text);

// Hands the pending output to standard output; false once a write has failed.
// After the first write that fails nothing more is written: on a full disk or
// a closed pipe (SIGPIPE ignored) the run could only fail on.
bool flushOutput(Output& out);
