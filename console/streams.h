// The platform's side of standard input and output: what a stream is, how it
// is read and written, and which form of the texts its screen shows. Declared
// here once; the build compiles one file that defines it: posix.cpp,
// windows.cpp or web.cpp. Nothing above this file knows which.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "console/console_input.h"

// How the texts reach standard output, chosen once at start-up. Files and
// pipes always get the Shift_JIS bytes; only a screen may get another form.
enum class OutputForm {
    ShiftJis,    // files, pipes, and terminals whose locale is not UTF-8
    Utf8,        // a POSIX terminal under a UTF-8 locale, or the web page's terminal
    WideConsole, // a Windows console: the UTF-8 texts, handed over as UTF-16
};

// Which form the screen behind `out` shows, if there is one.
OutputForm chooseOutputForm(std::FILE* out);

// Hands all of `bytes` to `out` in `form`, waiting for the stream when it is
// not ready; false, with errno saying why, if a write failed.
bool writeBytes(std::FILE* out, OutputForm form, std::string_view bytes);

// Standard input as the platform reads it.
struct InputStream {
    std::FILE* file = nullptr;
    bool wideConsole = false;  // a Windows console: read as UTF-16
    ConsoleInputState console; // what one console read leaves to the next
};

// Reads `file` from here on.
void startInputStream(InputStream& stream, std::FILE* file);

// How one read ended: how many bytes it gave, or the errno of its failure.
// No bytes and no error: the input has ended.
struct StreamRead {
    std::size_t count = 0;
    int error = 0;
};

// Reads at least one byte into `bytes` (room for `room`, at least
// consoleBytesFor(1)), waiting for the stream as long as it takes.
StreamRead readBytes(InputStream& stream, char* bytes, std::size_t room);
