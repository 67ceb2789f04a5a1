#include "console/input.h"

#include <algorithm>
#include <cassert>

void startInput(InputSource& in, std::FILE* file, Outcome& outcome)
{
    in.file = file;
    in.outcome = &outcome;
    startReading(file);
}

int peekByte(InputSource& in, std::size_t ahead)
{
    assert(ahead < kLookAheadBytes);
    // The dialogue reads nothing once a write has failed: it stops where it
    // hands the output over before a read (askNumber).
    assert(in.outcome->status != DialogueStatus::WriteFailed);
    while (in.end - in.start <= ahead) {
        if (in.outcome->status != DialogueStatus::GoingOn)
            return EOF;
        if (in.start > 0) { // keep the unread bytes at the front
            std::copy(in.bytes.begin() + static_cast<std::ptrdiff_t>(in.start),
                      in.bytes.begin() + static_cast<std::ptrdiff_t>(in.end), in.bytes.begin());
            in.end -= in.start;
            in.start = 0;
        }
        const StreamRead read =
            readBytes(in.file, in.bytes.data() + in.end, in.bytes.size() - in.end);
        in.end += read.count;
        if (read.count == 0) {
            if (read.error != 0)
                recordFailure(*in.outcome, DialogueStatus::ReadFailed, read.error);
            else
                in.outcome->status = DialogueStatus::InputEnded;
        }
    }
    return static_cast<unsigned char>(in.bytes[in.start + ahead]);
}

void takeBytes(InputSource& in, std::size_t count)
{
    assert(count <= in.end - in.start);
    in.start += count;
}
