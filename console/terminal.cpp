#include "console/terminal.h"

#include <string_view>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

void* windowsHandleOf(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

bool isWideConsole(std::FILE* stream)
{
    DWORD mode = 0; // GetConsoleMode fails on files and pipes
    return GetConsoleMode(windowsHandleOf(stream), &mode) != 0;
}

// A console shows UTF-16 right in any code page, so every console takes that
// path; files and pipes keep the bytes.
OutputForm chooseOutputForm(std::FILE* out)
{
    return isWideConsole(out) ? OutputForm::WideConsole : OutputForm::ShiftJis;
}

#elif defined(__EMSCRIPTEN__)
// The terminal on the web page shows UTF-8 (the texts a UTF-8 terminal gets);
// it is no Windows console.
OutputForm chooseOutputForm(std::FILE*)
{
    return OutputForm::Utf8;
}

bool isWideConsole(std::FILE*)
{
    return false;
}
#else
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>
#include <unistd.h>

static bool isTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

static bool containsIgnoringCase(std::string_view text, std::string_view lowerCaseWord)
{
    const auto same = [](char c, char lower) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
    };
    return std::search(text.begin(), text.end(), lowerCaseWord.begin(), lowerCaseWord.end(),
                       same) != text.end();
}

// A locale that names UTF-8 but is not installed here (as in most containers,
// or LC_CTYPE=UTF-8 from a Mac over ssh) still says what the terminal shows;
// tmux and less read the variables themselves in that case too.
static bool localeNamesUtf8()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return containsIgnoringCase(value, "utf-8") || containsIgnoringCase(value, "utf8");
    }
    return false;
}

// As less and lv decide: the character set of the user's locale is what the
// terminal shows. The program itself goes on in the "C" locale.
OutputForm chooseOutputForm(std::FILE* out)
{
    if (!isTerminal(out))
        return OutputForm::ShiftJis;
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr)
        utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    else
        utf8 = localeNamesUtf8();
    std::setlocale(LC_CTYPE, "C");
    return utf8 ? OutputForm::Utf8 : OutputForm::ShiftJis;
}

bool isWideConsole(std::FILE*)
{
    return false;
}
#endif
