#include "console/output.h"

#include <cassert>
#include <cerrno>

void startOutput(Output& out, std::FILE* file)
{
    out.file = file;
    out.form = chooseOutputForm(file);
    std::setvbuf(file, nullptr, _IONBF, 0);
}

bool flushOutput(Output& out)
{
    if (out.error == 0) {
        errno = 0;
        if (!writeBytes(out.file, out.form, {out.pending.data(), out.size}) ||
            std::fflush(out.file) != 0)
            out.error = errno != 0 ? errno : EIO;
    }
    out.size = 0;
    return out.error == 0;
}

void writeText(Output& out, std::string_view text)
{
    makeRoom(out, text.size());
    assert(out.size + text.size() <= out.pending.size());
    text.copy(out.pending.data() + out.size, text.size());
    out.size += text.size();
}
