// What kind of screen, if any, stands behind a stream: the only questions the
// program asks of its console, each in its POSIX, Windows and web forms.
#pragma once

#include <cstdio>

// How the texts reach standard output, chosen once at start-up. Files and
// pipes always get the Shift_JIS bytes; only a screen may get another form.
enum class OutputForm {
    ShiftJis,    // files, pipes, and terminals whose locale is not UTF-8
    Utf8,        // a POSIX terminal under a UTF-8 locale, or the web page's terminal
    WideConsole, // a Windows console: the UTF-8 texts, handed over as UTF-16
};

OutputForm chooseOutputForm(std::FILE* out);

// Whether the stream is a Windows console, which is written and read as UTF-16
// so that every code page shows and reads alike. Never on POSIX.
bool isWideConsole(std::FILE* stream);

#ifdef _WIN32
// The stream's Windows handle (a HANDLE), for the console's own calls.
void* windowsHandleOf(std::FILE* stream);
#endif
