// The web side of the streams: the only stream is the terminal on the page,
// which shows UTF-8. Its line editor hands over what was typed, and the
// program waits for it and for the terminal without blocking the page
// (Asyncify).
#include <emscripten.h>

#include "console/streams.h"

// A line at a time, as UTF-8. No bytes: the input has ended (Ctrl+D on an
// empty line).
EM_ASYNC_JS(int, readTypedBytes, (char* bytes, int room), {
    const typed = await Module.takeTyped(room);
    HEAPU8.set(typed, bytes);
    return typed.length;
});

// Waits until the terminal has taken the bytes, so that a long pass neither
// floods it nor keeps Ctrl+C from being seen.
EM_ASYNC_JS(void, showOnPage, (const char* bytes, int size),
            { await Module.showOutput(HEAPU8.slice(bytes, bytes + size)); });

// The page's terminal shows UTF-8.
OutputForm chooseOutputForm(std::FILE*)
{
    return OutputForm::Utf8;
}

bool writeBytes(std::FILE*, OutputForm, std::string_view bytes)
{
    showOnPage(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

void startReading(std::FILE*) {}

StreamRead readBytes(std::FILE*, char* bytes, std::size_t room)
{
    const int count = readTypedBytes(bytes, static_cast<int>(room));
    return {count > 0 ? static_cast<std::size_t>(count) : 0, 0};
}
