// The dialogue's status: whether it goes on, and if not why it stops, kept
// with the errno that the message on standard error gives. The dialogue owns
// it; the input side and the output side record in it what they find.
#pragma once

enum class DialogueStatus {
    GoingOn,     // nothing has ended or failed
    InputEnded,  // the input has ended: the dialogue answers what it has read,
                 // and the next question that finds nothing more stops it
    ReadFailed,  // a read failed; what it cut short is not used
    WriteFailed, // a write failed; nothing more is written or read
};

struct Outcome {
    DialogueStatus status = DialogueStatus::GoingOn;
    int error = 0; // the errno of the read or write that failed
};

// Records a failure: the first one stands, and either stands over the end of
// the input.
inline void recordFailure(Outcome& outcome, DialogueStatus failure, int error)
{
    if (outcome.status == DialogueStatus::GoingOn || outcome.status == DialogueStatus::InputEnded)
        outcome = {failure, error};
}
