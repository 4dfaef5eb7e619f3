/*
 * Keeps a song's loops in a fixed table of g_nWDLMaxLoop slots. Complete loops fill slots 0 to
 * m_nLoopCount-1 in the order they were made, not in time order, and the slot after them can hold
 * a half loop built one edge at a time by AddStartLoop and AddEndLoop. Adding, loading and moving
 * refuse edges that would overlap another loop, mostly with a kLoopGuard margin, and each loop's
 * pitch, tempo, VR, repeat count and delay are clamped on entry. Edits to the song shift or drop
 * loops through ResetLoopsDelete and ResetLoopsInsert. Position look-ups find the loop holding a
 * time and the nearest starts for jumps, and the repeat counters track how often each loop has
 * played.
 */
#include "waveview/wavedisplayloops.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {
// Edges of two loops never come closer than this when a loop is added or moved.
constexpr double kLoopGuard = 0.1;
// Tolerance of the position look-up that pitch and tempo changes use.
constexpr double kPositionTolerance = 0.001;
} // namespace

int ClampLoopPitch(int nPitch) {
    return std::clamp(nPitch, g_nWDLMinPitch, g_nWDLMaxPitch);
}
int ClampLoopTempo(int nTempo) {
    return std::clamp(nTempo, g_nWDLMinTempo, g_nWDLMaxTempo);
}
int ClampLoopVR(int nVR) {
    return std::clamp(nVR, g_nWDLMinVR, g_nWDLMaxVR);
}
// -1 is kept as the "no limit" value that IncrementLoopRepeatCount and IsLoopRepeatAtMax test for,
// and anything lower becomes -1.
int ClampLoopRepeatCount(int nRepeatCount) {
    return std::max(nRepeatCount, -1);
}
// Negative delays become 0; there is no upper limit.
int ClampLoopDelay(int nDelay) {
    return std::max(nDelay, 0);
}

CWaveDisplayLoop::CWaveDisplayLoop() {
    ClearLoop();
}

// A negative edge means the edge is unset (ClearLoop writes -1); 0 is a valid edge.
bool CWaveDisplayLoop::IsLoopComplete() const {
    return m_dStart >= 0.0 && m_dEnd >= 0.0;
}

void CWaveDisplayLoop::ClearLoop() {
    m_dStart = -1.0;
    m_dEnd = -1.0;
    m_nPitch = 0;
    m_nTempo = 0;
    m_nRepeatsDone = 0;
    m_nDelay = 0;
    m_nVR = 0;
    m_csEQ = QString();
    m_csLabel = QString();
}

CWaveDisplayLoops::CWaveDisplayLoops() = default;

void CWaveDisplayLoops::SetAudioDuration(double dSeconds) {
    m_dAudioDuration = dSeconds;
}

int CWaveDisplayLoops::AddStartLoop(const QString& csLabel, double dSeconds, int nPitch, int nTempo,
                                    int nVR, const QString& csEQ, int nRepeatCount, int nDelay,
                                    int* pnLoop) {
    qDebug() << "CWaveDisplayLoops::AddStartLoop" << dSeconds << "capacity" << g_nWDLMaxLoop
             << "loops" << m_nLoopCount;
    return AddEdge(StartEdge, csLabel, dSeconds, nPitch, nTempo, nVR, csEQ, nRepeatCount, nDelay,
                   pnLoop);
}

int CWaveDisplayLoops::AddEndLoop(const QString& csLabel, double dSeconds, int nPitch, int nTempo,
                                  int nVR, const QString& csEQ, int nRepeatCount, int nDelay,
                                  int* pnLoop) {
    return AddEdge(EndEdge, csLabel, dSeconds, nPitch, nTempo, nVR, csEQ, nRepeatCount, nDelay,
                   pnLoop);
}

// Sets one edge of the pending slot m_cLoops[m_nLoopCount]. It returns that slot while only one
// edge is set, the new loop's index once both are, and -1 when the edge is refused. *pnLoop gets
// an index only on completion. Example with no loops and duration 10: a start at 2 fills slot 0
// and returns 0 with *pnLoop -1; an end at 5 then raises the count to 1 and returns 0 with *pnLoop
// 0.
int CWaveDisplayLoops::AddEdge(EEdge eEdge, const QString& csLabel, double dSeconds, int nPitch,
                               int nTempo, int nVR, const QString& csEQ, int nRepeatCount,
                               int nDelay, int* pnLoop) {
    if (pnLoop)
        *pnLoop = -1;
    // A full table or a non-finite time is refused before anything is written, so the pending slot
    // is left as it was.
    if (m_nLoopCount >= g_nWDLMaxLoop || !std::isfinite(dSeconds))
        return -1;

    double t;
    if (eEdge == StartEdge) {
        t = std::max(0.0, dSeconds);
        // Keep room for an end after the start; never below 0 on a very short song.
        if (t > m_dAudioDuration)
            t = std::max(0.0, m_dAudioDuration - kLoopGuard);
    } else {
        // An end is held within kLoopGuard..duration. With a duration of 10, -3 becomes 0.1 and 12
        // becomes 10.
        t = std::min(m_dAudioDuration, std::max(kLoopGuard, dSeconds));
        if (t < 0.0)
            t = 0.0;
    }
    // An edge on or inside any complete loop is refused, edges inclusive. A new loop enclosing
    // another is caught by the guard test below, which sees the other loop's edges inside the new
    // range.
    if (IsBetweenExistingLoop(t))
        return -1;

    CWaveDisplayLoop& pending = m_cLoops[m_nLoopCount];
    if (eEdge == StartEdge) {
        // Once both edges are set, start must be strictly before end, and no other loop's edge may
        // come within kLoopGuard of the pair. No guard is required between the two edges
        // themselves.
        if (pending.m_dEnd >= 0.0) {
            if (t >= pending.m_dEnd)
                return -1;
            if (DoesLoopOverlapOtherLoop(m_nLoopCount, t, pending.m_dEnd))
                return -1;
        }
        pending.m_dStart = t;
    } else {
        if (pending.m_dStart >= 0.0) {
            if (pending.m_dStart >= t)
                return -1;
            if (DoesLoopOverlapOtherLoop(m_nLoopCount, pending.m_dStart, t))
                return -1;
        }
        pending.m_dEnd = t;
    }
    // Each call writes all the parameters, so the second edge's values replace those given with
    // the first.
    pending.m_nPitch = ClampLoopPitch(nPitch);
    pending.m_nTempo = ClampLoopTempo(nTempo);
    pending.m_nVR = ClampLoopVR(nVR);
    pending.m_csEQ = csEQ;
    pending.m_nRepeatCount = ClampLoopRepeatCount(nRepeatCount);
    pending.m_nRepeatsDone = 0;
    pending.m_nDelay = ClampLoopDelay(nDelay);
    // The counter advances only on completion, so a half loop already shows the number its loop
    // will get, e.g. "L3" for both edges.
    pending.m_csLabel = csLabel.isEmpty() ? QStringLiteral("L%1").arg(m_nNextLabelNumber) : csLabel;

    // Only one edge is set: m_nLoopCount stays, and the slot number is returned while *pnLoop
    // remains -1.
    if (!pending.IsLoopComplete())
        return m_nLoopCount;

    ++m_nLoopCount;
    if (csLabel.isEmpty())
        ++m_nNextLabelNumber;
    if (pnLoop)
        *pnLoop = m_nLoopCount - 1;
    return m_nLoopCount - 1;
}

// Appends a complete loop in one step without clamping to the song duration or applying
// kLoopGuard. Only a true interval overlap is refused, so loops that merely touch are accepted:
// with a loop at 2..5, a load of 5..8 passes because 5 < 5 is false.
int CWaveDisplayLoops::LoadLoop(const QString& csLabel, double dStart, double dEnd, int nPitch,
                                int nTempo, int nVR, const QString& csEQ, int nRepeatCount,
                                int nDelay) {
    if (m_nLoopCount >= g_nWDLMaxLoop)
        return -1;
    if (!std::isfinite(dStart) || !std::isfinite(dEnd) || dStart < 0.0 || !(dStart < dEnd))
        return -1;
    for (int i = 0; i < m_nLoopCount; ++i) {
        const CWaveDisplayLoop& other = m_cLoops[i];
        if (dStart < other.m_dEnd && other.m_dStart < dEnd)
            return -1;
    }

    // The pending half loop, if any, moves up one slot (it is lost only when the new
    // loop fills the table, as when a completing add fills it).
    const int nIndex = m_nLoopCount;
    if (nIndex + 1 < g_nWDLMaxLoop)
        m_cLoops[nIndex + 1] = m_cLoops[nIndex];

    CWaveDisplayLoop& loop = m_cLoops[nIndex];
    loop.ClearLoop();
    loop.m_dStart = dStart;
    loop.m_dEnd = dEnd;
    loop.m_nPitch = ClampLoopPitch(nPitch);
    loop.m_nTempo = ClampLoopTempo(nTempo);
    loop.m_nVR = ClampLoopVR(nVR);
    loop.m_csEQ = csEQ;
    loop.m_nRepeatCount = ClampLoopRepeatCount(nRepeatCount);
    loop.m_nRepeatsDone = 0;
    loop.m_nDelay = ClampLoopDelay(nDelay);
    loop.m_csLabel = csLabel.isEmpty() ? QStringLiteral("L%1").arg(m_nNextLabelNumber) : csLabel;
    if (csLabel.isEmpty())
        ++m_nNextLabelNumber;
    ++m_nLoopCount;
    return nIndex;
}

// Edge 0 moves the start and edge 1 the end; any other value returns false. The moved edge must
// stay at least kLoopGuard from the loop's other edge, with no duration limit. Example for a loop
// 2..5: a start of 4.95 is refused because it is not below 4.9, while 4.8 is accepted.
bool CWaveDisplayLoops::SetLoopPosition(int nIndex, int nEdge, double dSeconds) {
    qDebug() << "CWaveDisplayLoops::SetLoopPosition loops" << m_nLoopCount << "edge" << nEdge;
    if (!IsComplete(nIndex) || !std::isfinite(dSeconds))
        return false;
    CWaveDisplayLoop& loop = m_cLoops[nIndex];
    if (nEdge == 0) {
        if (DoesLoopOverlapOtherLoop(nIndex, dSeconds, loop.m_dEnd))
            return false;
        if (dSeconds < 0.0 || !(dSeconds < loop.m_dEnd - kLoopGuard))
            return false;
        loop.m_dStart = dSeconds;
        return true;
    }
    if (nEdge == 1) {
        if (DoesLoopOverlapOtherLoop(nIndex, loop.m_dStart, dSeconds))
            return false;
        if (dSeconds < 0.0 || !(dSeconds > loop.m_dStart + kLoopGuard))
            return false;
        loop.m_dEnd = dSeconds;
        return true;
    }
    return false;
}

// Matches by address among complete loops only, so a pointer to the pending slot or to anything
// outside the table gives false.
bool CWaveDisplayLoops::SetLoopPosition(const CWaveDisplayLoop* pLoop, int nEdge, double dSeconds) {
    for (int i = 0; i < m_nLoopCount; ++i) {
        if (&m_cLoops[i] == pLoop)
            return SetLoopPosition(i, nEdge, dSeconds);
    }
    return false;
}

// Moves both edges together, and the other loops are tested as intervals widened by kLoopGuard.
// Example: with another loop at 6..8, the pair 2..5.95 is refused because 6 <= 6.05.
bool CWaveDisplayLoops::SetLoopEdges(int nIndex, double dStart, double dEnd) {
    if (!IsComplete(nIndex) || !std::isfinite(dStart) || !std::isfinite(dEnd))
        return false;
    if (dStart < 0.0 || !(dEnd > dStart + kLoopGuard))
        return false;
    for (int i = 0; i < m_nLoopCount; ++i) {
        if (i == nIndex)
            continue;
        // Interval test: an edge test alone misses a loop that would lie inside the
        // new pair, or around it.
        const CWaveDisplayLoop& other = m_cLoops[i];
        if (other.m_dStart <= dEnd + kLoopGuard && other.m_dEnd >= dStart - kLoopGuard)
            return false;
    }
    m_cLoops[nIndex].m_dStart = dStart;
    m_cLoops[nIndex].m_dEnd = dEnd;
    return true;
}

// When the table has room, nLast is m_nLoopCount, so the pending slot shifts down with the later
// loops and stays just after the complete ones. Example with 3 loops: deleting loop 1 moves slots
// 2 and 3 to 1 and 2. When the table is full, nLast stops one short so nothing is read past the
// end, and a deleted last slot is cleared by the test below.
bool CWaveDisplayLoops::DeleteLoop(int nIndex) {
    if (IsComplete(nIndex)) {
        const int nLast = m_nLoopCount < g_nWDLMaxLoop ? m_nLoopCount : m_nLoopCount - 1;
        for (int j = nIndex; j < nLast; ++j) {
            m_cLoops[j] = m_cLoops[j + 1];
            m_cLoops[j + 1].ClearLoop();
        }
        if (nIndex == nLast)
            m_cLoops[nIndex].ClearLoop();
        --m_nLoopCount;
        // Deleting the only complete loop also discards a pending half loop.
        if (m_nLoopCount == 0)
            m_cLoops[0].ClearLoop();
        return true;
    }
    // An index at or past the count clears that slot, which is the pending half loop at
    // m_nLoopCount. This returns true even when the slot was already empty.
    if (nIndex >= m_nLoopCount && nIndex < g_nWDLMaxLoop) {
        m_cLoops[nIndex].ClearLoop();
        return true;
    }
    return false;
}

void CWaveDisplayLoops::ClearLoops() {
    for (CWaveDisplayLoop& loop : m_cLoops)
        loop.ClearLoop();
    m_nLoopCount = 0;
    m_nNextLabelNumber = 1;
}

// Applies a cut of dStart..dEnd to the loops. A loop with an edge inside the cut is deleted, a
// loop around the cut shrinks by its length, a loop after it moves left, and loops wholly before
// it stay. Example, cutting 4..6: 3..5 is deleted, 1..8 becomes 1..6, and 7..9 becomes 5..7. The
// pending half loop is not adjusted.
bool CWaveDisplayLoops::ResetLoopsDelete(double dStart, double dEnd) {
    const double dLength = dEnd - dStart;
    bool bChanged = false;
    int i = 0;
    while (i < m_nLoopCount) {
        CWaveDisplayLoop& loop = m_cLoops[i];
        const bool bStartIn = loop.m_dStart >= dStart && loop.m_dStart <= dEnd;
        const bool bEndIn = loop.m_dEnd >= dStart && loop.m_dEnd <= dEnd;
        if (bStartIn || bEndIn) {
            DeleteLoop(i);
            bChanged = true;
            continue; // slot i now holds the next loop
        }
        if (loop.m_dStart < dStart && loop.m_dEnd > dEnd) {
            loop.m_dEnd -= dLength;
            bChanged = true;
        } else if (loop.m_dStart > dEnd) {
            loop.m_dStart -= dLength;
            loop.m_dEnd -= dLength;
            bChanged = true;
        }
        ++i;
    }
    return bChanged;
}

// Applies an insertion of dLength at dPosition: only edges strictly after dPosition move. Example,
// inserting 3 s at 4: 1..6 becomes 1..9, 5..7 becomes 8..10, and a loop starting exactly at 4
// keeps its start but its end moves.
bool CWaveDisplayLoops::ResetLoopsInsert(double dPosition, double dLength) {
    bool bChanged = false;
    for (int i = 0; i < m_nLoopCount; ++i) {
        CWaveDisplayLoop& loop = m_cLoops[i];
        if (loop.m_dStart > dPosition) {
            loop.m_dStart += dLength;
            bChanged = true;
        }
        if (loop.m_dEnd > dPosition) {
            loop.m_dEnd += dLength;
            bChanged = true;
        }
    }
    return bChanged;
}

CWaveDisplayLoop* CWaveDisplayLoops::GetLoopPointer(int nIndex) {
    return IsComplete(nIndex) ? &m_cLoops[nIndex] : nullptr;
}

const CWaveDisplayLoop* CWaveDisplayLoops::GetLoopPointer(int nIndex) const {
    return IsComplete(nIndex) ? &m_cLoops[nIndex] : nullptr;
}

// Unlike GetLoopPointer, this also reaches the pending slot while the table has room.
const CWaveDisplayLoop* CWaveDisplayLoops::GetSlotPointer(int nIndex) const {
    return nIndex >= 0 && nIndex < GetSlotCount() ? &m_cLoops[nIndex] : nullptr;
}

QString CWaveDisplayLoops::GetLoopLabel(int nIndex) const {
    return IsComplete(nIndex) ? m_cLoops[nIndex].m_csLabel : QString();
}

bool CWaveDisplayLoops::IsLoopComplete(int nIndex) const {
    if (nIndex < 0 || nIndex >= g_nWDLMaxLoop)
        return false;
    return m_cLoops[nIndex].IsLoopComplete();
}

bool CWaveDisplayLoops::IsLastLoopComplete() const {
    // When the table is full, no slot lies past the count, so the last slot is tested instead.
    const int nSlot = m_nLoopCount < g_nWDLMaxLoop ? m_nLoopCount : g_nWDLMaxLoop - 1;
    return m_cLoops[nSlot].IsLoopComplete();
}

// Completing a half loop raises the count, so the slot at m_nLoopCount is complete only when the
// table is full. This gives m_nLoopCount + 1 while there is room, whether or not a half loop is
// pending, and m_nLoopCount when the table is full.
int CWaveDisplayLoops::GetSlotCount() const {
    return m_nLoopCount + (IsLastLoopComplete() ? 0 : 1);
}

// The pending slot is readable here; its unset edge reads -1.
double CWaveDisplayLoops::GetStartPosition(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetSlotCount())
        return -1.0;
    return m_cLoops[nIndex].m_dStart;
}

double CWaveDisplayLoops::GetEndPosition(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetSlotCount())
        return -1.0;
    return m_cLoops[nIndex].m_dEnd;
}

int CWaveDisplayLoops::GetDelay(int nIndex) const {
    return IsComplete(nIndex) ? m_cLoops[nIndex].m_nDelay : 0;
}

// The first loop in table order whose range holds the time, edges inclusive, supplies the values,
// and csEQ is written on a hit only. On a miss, only *pnIndex is written (-1).
bool CWaveDisplayLoops::GetLoopValuesByPosition(double dSeconds, int* pnPitch, int* pnTempo,
                                                int* pnVR, QString& csEQ, int* pnIndex) const {
    for (int i = 0; i < m_nLoopCount; ++i) {
        const CWaveDisplayLoop& loop = m_cLoops[i];
        if (loop.m_dStart <= dSeconds && dSeconds <= loop.m_dEnd) {
            if (pnPitch)
                *pnPitch = loop.m_nPitch;
            if (pnTempo)
                *pnTempo = loop.m_nTempo;
            if (pnVR)
                *pnVR = loop.m_nVR;
            csEQ = loop.m_csEQ;
            if (pnIndex)
                *pnIndex = i;
            return true;
        }
    }
    if (pnIndex)
        *pnIndex = -1;
    return false;
}

// Both edges are widened by 1 ms, so a position just outside a loop after rounding still maps to
// it; the first match in table order wins.
int CWaveDisplayLoops::GetLoopNumberByPosition(double dSeconds) const {
    for (int i = 0; i < m_nLoopCount; ++i) {
        const CWaveDisplayLoop& loop = m_cLoops[i];
        if (loop.m_dStart - kPositionTolerance <= dSeconds &&
            dSeconds <= loop.m_dEnd + kPositionTolerance)
            return i;
    }
    return -1;
}

int CWaveDisplayLoops::GetLoopValuesByNumber(int nIndex, double* pdStart, double* pdEnd,
                                             int* pnPitch, int* pnTempo, int* pnVR,
                                             QString& csEQ) const {
    if (!IsComplete(nIndex))
        return -1;
    const CWaveDisplayLoop& loop = m_cLoops[nIndex];
    if (pdStart)
        *pdStart = loop.m_dStart;
    if (pdEnd)
        *pdEnd = loop.m_dEnd;
    if (pnPitch)
        *pnPitch = loop.m_nPitch;
    if (pnTempo)
        *pnTempo = loop.m_nTempo;
    if (pnVR)
        *pnVR = loop.m_nVR;
    csEQ = loop.m_csEQ;
    return nIndex;
}

// Writes any slot in the table, including the pending slot and empty slots, not only complete
// loops.
void CWaveDisplayLoops::SetLoopParameters(int nIndex, int nPitch, int nTempo, int nVR,
                                          const QString& csEQ) {
    if (nIndex < 0 || nIndex >= g_nWDLMaxLoop)
        return;
    CWaveDisplayLoop& loop = m_cLoops[nIndex];
    loop.m_nPitch = ClampLoopPitch(nPitch);
    loop.m_nTempo = ClampLoopTempo(nTempo);
    loop.m_nVR = ClampLoopVR(nVR);
    loop.m_csEQ = csEQ;
}

// Edges count as inside.
bool CWaveDisplayLoops::IsBetweenExistingLoop(double dSeconds) const {
    for (int i = 0; i < m_nLoopCount; ++i) {
        if (m_cLoops[i].m_dStart <= dSeconds && dSeconds <= m_cLoops[i].m_dEnd)
            return true;
    }
    return false;
}

// True when an edge of any loop other than nIndex lies in dStart..dEnd widened by kLoopGuard on
// each side. Example: for the range 3..5, another loop at 5.05..8 gives true.
bool CWaveDisplayLoops::DoesLoopOverlapOtherLoop(int nIndex, double dStart, double dEnd) const {
    const double dLow = dStart - kLoopGuard;
    const double dHigh = dEnd + kLoopGuard;
    for (int i = 0; i < m_nLoopCount; ++i) {
        if (i == nIndex)
            continue;
        const CWaveDisplayLoop& loop = m_cLoops[i];
        if ((loop.m_dStart >= dLow && loop.m_dStart <= dHigh) ||
            (loop.m_dEnd >= dLow && loop.m_dEnd <= dHigh))
            return true;
    }
    return false;
}

// The time is nudged 1 ms forward, and the loop holding it gives its end minus 2 ms. Example: a
// loop at 2..5 and t = 3 return 4.998. It returns -1 outside 0..duration or between loops.
double CWaveDisplayLoops::GetNextLoopPositionAny(double dSeconds) const {
    const double q = dSeconds + 0.001;
    if (q < 0.0 || q > m_dAudioDuration)
        return -1.0;
    for (int i = 0; i < m_nLoopCount; ++i) {
        const CWaveDisplayLoop& loop = m_cLoops[i];
        if (loop.m_dStart <= q && q <= loop.m_dEnd)
            return loop.m_dEnd - 0.002; // just inside the end of the loop holding t
    }
    return -1.0;
}

// Finds the nearest start strictly before min(t, duration) minus 1 ms, and on a tie the higher
// slot wins because of the reverse scan. Example with starts 1, 4 and 7: t = 4 gives 1, since the
// start at 4 itself is skipped, and t = 4.5 gives 4.
double CWaveDisplayLoops::GetPrevLoopPositionStart(double dSeconds) const {
    qDebug() << "CWaveDisplayLoops::GetPrevLoopPositionStart" << dSeconds << "duration"
             << m_dAudioDuration;
    const double q = std::min(dSeconds, m_dAudioDuration) - 0.001;
    if (q < 0.0)
        return -1.0;
    int nBest = -1;
    double dBestGap = 0.0;
    for (int i = m_nLoopCount - 1; i >= 0; --i) {
        const double dStart = m_cLoops[i].m_dStart;
        if (dStart < q) {
            const double dGap = q - dStart;
            if (nBest < 0 || dGap < dBestGap) {
                nBest = i;
                dBestGap = dGap;
            }
        }
    }
    return nBest < 0 ? -1.0 : m_cLoops[nBest].m_dStart;
}

// Example with starts 1, 4 and 7: t = 3.95 gives q = 4.02, so the result is 7 rather than 4. It
// returns -1 when q passes the duration.
double CWaveDisplayLoops::GetNextLoopPositionStart(double dSeconds) const {
    // Skips a loop starting right at (or just after) t, so repeated jumps advance.
    const double q = dSeconds + 0.07;
    if (q < 0.0 || q > m_dAudioDuration)
        return -1.0;
    int nBest = -1;
    double dBestGap = 0.0;
    for (int i = 0; i < m_nLoopCount; ++i) {
        const double dStart = m_cLoops[i].m_dStart;
        if (dStart >= q) {
            const double dGap = dStart - q;
            if (nBest < 0 || dGap < dBestGap) {
                nBest = i;
                dBestGap = dGap;
            }
        }
    }
    return nBest < 0 ? -1.0 : m_cLoops[nBest].m_dStart;
}

// Loops with no repeat limit (-1) never count their passes.
void CWaveDisplayLoops::IncrementLoopRepeatCount(int nIndex) {
    if (IsComplete(nIndex) && m_cLoops[nIndex].m_nRepeatCount != -1)
        ++m_cLoops[nIndex].m_nRepeatsDone;
}

void CWaveDisplayLoops::ResetLoopRepeatCount(int nIndex) {
    if (IsComplete(nIndex))
        m_cLoops[nIndex].m_nRepeatsDone = 0;
}

// A loop is at its limit once the passes done exceed the repeat count. With a count of 2, this is
// true only after the third increment; with a count of 0, after the first.
bool CWaveDisplayLoops::IsLoopRepeatAtMax(int nIndex) const {
    if (!IsComplete(nIndex))
        return false;
    const CWaveDisplayLoop& loop = m_cLoops[nIndex];
    return loop.m_nRepeatCount != -1 && loop.m_nRepeatCount < loop.m_nRepeatsDone;
}

// Only complete loops are reset; the pending slot keeps its counter.
void CWaveDisplayLoops::ResetAllLoopRepeatCounts() {
    for (int i = 0; i < m_nLoopCount; ++i)
        m_cLoops[i].m_nRepeatsDone = 0;
}
