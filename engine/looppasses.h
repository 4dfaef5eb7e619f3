#pragma once
// The loop passes of one playback, made by the playback worker without a stop: where
// the source read goes back to a loop's start (after how long a pause), where the
// stretcher's factors change (a loop with its own pitch and tempo), and the marks that
// tell the GUI thread which source frame the output plays at each moment and which
// passes the listener has heard end.
//
// Units: source frames and output frames (64-bit); output frames count from the Play.
// The output runs at the source's rate, so a pause in output frames is also its length
// in source frames of time.
// No Qt, no audio library: pure logic.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// The stretcher's factors: pitch (target / source frequency) and time (output frames
// per source frame).
struct StretchFactors {
    double pitch = 1.0;
    double time = 1.0;
    bool operator==(const StretchFactors& o) const { return pitch == o.pitch && time == o.time; }
    bool operator!=(const StretchFactors& o) const { return !(*this == o); }
};

// One loop as the playback repeats it.
struct PassLoop {
    int64_t startFrame = 0;  // where each repeat begins
    int64_t endFrame = 0;    // where each pass ends
    int passesLeft = 0;      // repeats still to follow; -1 without end
    int64_t pauseFrames = 0; // silence before each repeat
    bool ownFactors = false; // the loop sounds at `factors`, not at the song's
    StretchFactors factors;
};

// Which loop end the source read goes back from next, and which factors each stretch
// of the song sounds at. Reset on the GUI thread before the worker starts, then the
// worker's alone.
class PassPlan {
public:
    // Loops that do not overlap; any order. Loops without a length are left out. song:
    // the factors outside the loops with factors of their own.
    void Reset(std::vector<PassLoop> loops, StretchFactors song = StretchFactors());
    // The loop whose end is the first after frame with a repeat to follow; null when the
    // read runs on to the song's end.
    const PassLoop* NextJump(int64_t frame) const;
    // One repeat of that loop has begun.
    void Take(const PassLoop* loop);
    bool Empty() const { return m_loops.empty(); }
    // The factors that frame sounds at: its loop's own, else the song's.
    StretchFactors FactorsAt(int64_t frame) const;
    // The first frame at or after frame where a loop with factors of its own begins or
    // the frame after its end; INT64_MAX when there is none. The factors may change there.
    int64_t NextFactorsEdge(int64_t frame) const;

private:
    std::vector<PassLoop> m_loops; // by end
    StretchFactors m_song;
};

// A change of what the output plays, from outFrame on.
struct PassMark {
    int64_t outFrame = 0;    // output frame from which it holds
    int64_t srcFrame = 0;    // source frame heard at outFrame (held through a pause)
    StretchFactors factors;  // what the output plays at from outFrame on
    int64_t endFrame = 0;    // end of the loop the pass went back from
    int64_t startFrame = 0;  // start of the loop's next pass
    int64_t pauseFrames = 0; // a pause of that many frames starts here
    bool passEnded = false;  // a pass ended here (else: the pass after a pause begins)
};

// Marks from the worker to the GUI thread. Push is the worker's; Clear, SourceFrameAt,
// InPause and TakeEndedPass are the GUI thread's (Clear only while no worker runs).
// The lock is held for a copy at most; the output never takes it.
class PassMarks {
public:
    void Push(const PassMark& mark);
    // Forgets every mark: playback starts again at source frame start, at factors.
    void Clear(int64_t start, StretchFactors factors = StretchFactors());
    // The source frame heard at output frame out.
    double SourceFrameAt(int64_t out);
    // The factors the sound heard at output frame out was made at.
    StretchFactors FactorsAt(int64_t out);
    // Output frames of the pause being heard at out that are still to come; 0 outside
    // a pause.
    int64_t PauseLeft(int64_t out);
    // The next pass end heard by output frame out, in order; false when none is left.
    bool TakeEndedPass(int64_t out, PassMark* mark);

private:
    void Advance(int64_t out);

    std::mutex m_lock;
    std::deque<PassMark> m_pending; // pushed, not yet heard (m_lock)
    PassMark m_heard;               // the last mark heard (GUI thread)
    std::deque<PassMark> m_ended;   // pass ends heard and not yet taken (GUI thread)
};
