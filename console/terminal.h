// The platform calls the program needs, each in its POSIX and Windows forms.
#pragma once

#include <cstdio>
#include <string_view>

// How the texts reach standard output, chosen once at start-up. Files and
// pipes always get the Shift_JIS bytes; only a screen may get another form.
enum class OutputForm {
    ShiftJis,    // files, pipes, and terminals whose locale is not UTF-8
    Utf8,        // a POSIX terminal under a UTF-8 locale
    WideConsole, // a Windows console: the UTF-8 texts, handed over as UTF-16
};

OutputForm chooseOutputForm(std::FILE* out);

// Writes the bytes as the form needs them; false, with errno saying why, if
// the write failed.
bool writeOutput(std::FILE* out, OutputForm form, std::string_view bytes);

struct InputSource;

// Whether the stream is a Windows console, which is written and read as UTF-16
// so that every code page shows and reads alike. Never on POSIX.
bool isWideConsole(std::FILE* stream);

// Adds at least one byte to the input's unread bytes, or marks it ended, with
// the errno of a failed read kept. Files, pipes and POSIX terminals are read a
// byte at a time through stdio, so nothing past the look-ahead is taken.
void readInput(InputSource& in);
