/*
 * Gathers the dialogue's text in Output.pending and hands it to writeBytes in one piece. The first
 * failed write is recorded in the shared Outcome, and every later flush then writes nothing.
 */
#include "console/output.h"

#include <cassert>
#include <cerrno>

void startOutput(Output& out, std::FILE* file, Outcome& outcome)
{
    out.file = file;
    out.form = chooseOutputForm(file);
    out.outcome = &outcome;
    std::setvbuf(file, nullptr, _IONBF, 0);
}

bool flushOutput(Output& out)
{
    bool written = out.outcome->status != DialogueStatus::WriteFailed;
    if (written) {
        // Cleared so that a failure which leaves errno unset is recorded as EIO rather than as a
        // stale error.
        errno = 0;
        written = writeBytes(out.file, out.form, {out.pending.data(), out.size}) &&
                  std::fflush(out.file) == 0;
        if (!written)
            recordFailure(*out.outcome, DialogueStatus::WriteFailed, errno != 0 ? errno : EIO);
    }
    out.size = 0;
    return written;
}

void writeText(Output& out, std::string_view text)
{
    if (!makeRoom(out, text.size()))
        return;
    assert(out.size + text.size() <= out.pending.size());
    text.copy(out.pending.data() + out.size, text.size());
    out.size += text.size();
}
