#pragma once
// A converter's source that is still being made in the background (a CD track being
// read). The converter progress dialog waits for it, shows how far it is and cancels it.
// Every method may be called from any thread; the maker's thread finishes it.

#include <QString>

class PendingSource {
public:
    virtual ~PendingSource() = default;
    virtual bool IsFinished() const = 0;
    // 0..1 of the source made so far.
    virtual double Progress() const = 0;
    // Asks the maker to stop; returns at once, IsFinished() follows soon after.
    virtual void Cancel() = 0;
    // Once finished: whether the source is there to be read, and if not, why.
    virtual bool Succeeded() const = 0;
    virtual QString ErrorText() const = 0;
};
