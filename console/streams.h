// The platform's side of standard input and output: how a stream is read and
// written, and which form of the texts its screen shows. Declared here once;
// the build compiles one file that defines it: posix.cpp, windows.cpp or
// web.cpp. Nothing above this file knows which. What the platforms share is
// here too, defined in streams.cpp.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// Which form of the texts standard output gets, chosen once at start-up.
// Files and pipes always get the Shift_JIS bytes; only a screen may get UTF-8.
enum class OutputForm {
    ShiftJis, // files, pipes, and screens that show Shift_JIS
    Utf8,     // a screen that shows UTF-8; a platform may hand it over in
              // another encoding of the same text
};

// Which form the screen behind `out` shows, if there is one.
OutputForm chooseOutputForm(std::FILE* out);

// Hands all of `bytes` to `out` in `form`, waiting for the stream when it is
// not ready; false, with errno saying why, if a write failed.
bool writeBytes(std::FILE* out, OutputForm form, std::string_view bytes);

// Reads `in` from here on.
void startReading(std::FILE* in);

// How one read ended: how many bytes it gave, or the errno of its failure.
// No bytes and no error: the input has ended.
struct StreamRead {
    std::size_t count = 0;
    int error = 0;
};

// The least room a read is given: enough for any character a platform reads
// whole, with what the read before left pending.
constexpr std::size_t kLeastReadRoom = 8;

// Reads at least one byte of `in` into `bytes`, which has room for `room`
// (kLeastReadRoom or more), waiting for the stream as long as it takes.
StreamRead readBytes(std::FILE* in, char* bytes, std::size_t room);

// Shared by the platforms, in streams.cpp:

// A call that reported this did nothing, and may be made again.
bool isRetryable(int error);

// One byte of `in` through stdio into `byte`. When the stream is not ready,
// waits with `waitForInput` (false, with errno set, if it could not) and reads
// again; with no way to wait, that read fails.
StreamRead readByte(std::FILE* in, char* byte, bool (*waitForInput)(std::FILE* in));
