#pragma once
// The loops of the open song: a fixed table of complete loops followed by one
// half-defined (pending) loop that waits for its second edge. Times are seconds from
// the start of the song (double, never rounded); pitch in hundredths of a semitone,
// tempo in hundredths of a percent, vocal reduction 0..255, delay in whole seconds.
//
// Pure logic (Qt Core only): the waveform view draws it, playback, editing, export
// and the project file use it. GUI thread only; no locks.
//
// Records are handed out by pointer. A pointer names a slot, not a loop: after a
// deletion or a clear the slot holds another loop or nothing.

#include <QString>

constexpr int g_nWDLMaxLoop = 300;

// Ranges of the pitch, tempo and vocal-reduction controls. Every value entering a
// loop is held within them: a tempo of 0 would divide by zero in playback and export.
constexpr int g_nWDLMinPitch = -2400;
constexpr int g_nWDLMaxPitch = 2400;
constexpr int g_nWDLMinTempo = 1000;
constexpr int g_nWDLMaxTempo = 40000;
constexpr int g_nWDLMinVR = 0;
constexpr int g_nWDLMaxVR = 255;

int ClampLoopPitch(int nPitch);
int ClampLoopTempo(int nTempo);
int ClampLoopVR(int nVR);
int ClampLoopRepeatCount(int nRepeatCount); // -1 (endless) or more
int ClampLoopDelay(int nDelay);             // 0 or more

class CWaveDisplayLoop {
public:
    CWaveDisplayLoop();

    // Both edges set (0 or more).
    bool IsLoopComplete() const;
    // Edges to -1 and every value to 0 or empty; m_nRepeatCount is kept.
    void ClearLoop();

    double m_dStart = -1.0; // seconds; -1 = not set
    double m_dEnd = -1.0;   // seconds; -1 = not set
    int m_nPitch = 0;       // hundredths of a semitone
    int m_nTempo = 0;       // hundredths of a percent
    int m_nRepeatCount = 0; // -1 = repeat without end
    int m_nRepeatsDone = 0; // passes counted during playback
    int m_nDelay = 0;       // pause before each repeat, seconds
    int m_nVR = 0;          // vocal-reduction level, 0 = off
    QString m_csEQ;         // equaliser preset name
    QString m_csLabel;
};

class CWaveDisplayLoops {
public:
    CWaveDisplayLoops();

    void SetAudioDuration(double dSeconds);
    double GetAudioDuration() const { return m_dAudioDuration; }

    // Set the start (end) of the pending loop with all its values. Returns the slot
    // written, or -1 when refused (table full, inside a complete loop, not on its own
    // side of the pending loop's other edge, or within 0.1 s of another loop when it
    // completes one). Writes through pnLoop (may be null) the index of the loop it
    // completed, else -1. An empty label takes the next "L%d".
    int AddStartLoop(const QString& csLabel, double dSeconds, int nPitch, int nTempo, int nVR,
                     const QString& csEQ, int nRepeatCount, int nDelay, int* pnLoop);
    int AddEndLoop(const QString& csLabel, double dSeconds, int nPitch, int nTempo, int nVR,
                   const QString& csEQ, int nRepeatCount, int nDelay, int* pnLoop);

    // Loading path for saved loops: adds a complete loop that needs only
    // 0 <= start < end and no overlap with another complete loop (a cut may have left
    // two loops closer than the 0.1 s guard). A pending half loop moves one slot up.
    // Returns the new loop's index, or -1 when refused (table full or bad edges).
    int LoadLoop(const QString& csLabel, double dStart, double dEnd, int nPitch, int nTempo,
                 int nVR, const QString& csEQ, int nRepeatCount, int nDelay);

    // Move edge 0 (start) or 1 (end) of a complete loop; keeps it longer than 0.1 s
    // and 0.1 s away from the others.
    bool SetLoopPosition(int nIndex, int nEdge, double dSeconds);
    bool SetLoopPosition(const CWaveDisplayLoop* pLoop, int nEdge, double dSeconds);
    // Moves both edges of a complete loop at once, or neither: the new pair must
    // start at 0 or later, be longer than 0.1 s and stay 0.1 s away from every other
    // complete loop (also when it would lie wholly inside or around one).
    bool SetLoopEdges(int nIndex, double dStart, double dEnd);

    // Removes a complete loop and closes the gap, or clears a slot from the pending
    // one on. False for an index outside 0..299.
    bool DeleteLoop(int nIndex);
    void ClearLoops();

    // Adjust after the audio from dStart to dEnd was cut out / dLength seconds were
    // inserted at dPosition. True when something changed.
    bool ResetLoopsDelete(double dStart, double dEnd);
    bool ResetLoopsInsert(double dPosition, double dLength);

    int GetLoopCount() const { return m_nLoopCount; }
    CWaveDisplayLoop* GetLoopPointer(int nIndex);
    const CWaveDisplayLoop* GetLoopPointer(int nIndex) const;
    QString GetLoopLabel(int nIndex) const;
    // Any slot worth looking at (complete loops and the pending slot), read-only;
    // null outside 0..GetSlotCount()-1.
    const CWaveDisplayLoop* GetSlotPointer(int nIndex) const;
    // Completeness of any slot 0..299 (false outside).
    bool IsLoopComplete(int nIndex) const;
    // True exactly when the table is full, i.e. when there is no pending slot.
    bool IsLastLoopComplete() const;
    // Number of slots worth looking at: the complete loops plus the pending slot.
    int GetSlotCount() const;
    // Edge of a complete loop or of the pending slot (-1 when unset or out of range).
    double GetStartPosition(int nIndex) const;
    double GetEndPosition(int nIndex) const;
    int GetDelay(int nIndex) const;

    // First complete loop with start <= t <= end; false (index -1, other outputs
    // untouched) when none. Output pointers may be null.
    bool GetLoopValuesByPosition(double dSeconds, int* pnPitch, int* pnTempo, int* pnVR,
                                 QString& csEQ, int* pnIndex) const;
    // As above with 1 ms tolerance on both edges; -1 when none.
    int GetLoopNumberByPosition(double dSeconds) const;
    // Fills the outputs and returns nIndex for a complete loop; else -1, untouched.
    int GetLoopValuesByNumber(int nIndex, double* pdStart, double* pdEnd, int* pnPitch,
                              int* pnTempo, int* pnVR, QString& csEQ) const;
    // Values clamped to the controls' ranges; an index outside 0..299 is ignored.
    void SetLoopParameters(int nIndex, int nPitch, int nTempo, int nVR, const QString& csEQ);

    bool IsBetweenExistingLoop(double dSeconds) const;
    // Some complete loop other than nIndex has an edge in [start - 0.1, end + 0.1].
    bool DoesLoopOverlapOtherLoop(int nIndex, double dStart, double dEnd) const;

    // Navigation; -1.0 when nothing is found.
    double GetNextLoopPositionAny(double dSeconds) const;
    double GetPrevLoopPositionStart(double dSeconds) const;
    double GetNextLoopPositionStart(double dSeconds) const;

    void IncrementLoopRepeatCount(int nIndex);
    void ResetLoopRepeatCount(int nIndex);
    // True once the passes strictly exceed the repeat count (never for -1).
    bool IsLoopRepeatAtMax(int nIndex) const;
    void ResetAllLoopRepeatCounts();

private:
    enum EEdge { StartEdge, EndEdge };
    int AddEdge(EEdge eEdge, const QString& csLabel, double dSeconds, int nPitch, int nTempo,
                int nVR, const QString& csEQ, int nRepeatCount, int nDelay, int* pnLoop);
    bool IsComplete(int nIndex) const { return nIndex >= 0 && nIndex < m_nLoopCount; }

    int m_nLoopCount = 0;
    CWaveDisplayLoop m_cLoops[g_nWDLMaxLoop];
    int m_nNextLabelNumber = 1;
    double m_dAudioDuration = 0.0;
};
