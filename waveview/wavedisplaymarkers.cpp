/*
 * Keeps up to g_nWDMMaxMarker markers in a fixed array whose first m_nMarkerCount slots are live
 * and unsorted. AddMarker and LoadMarker both end in Append, which fills the next free slot and
 * uses up a label number. Deletion shifts later markers down so the live slots stay contiguous.
 * The cut and insert adjusters shift positions to follow edits of the audio. AddMarker refuses
 * until SetAudioDuration has set a non-zero length.
 */
#include "waveview/wavedisplaymarkers.h"

#include <algorithm>
#include <cmath>

CWaveDisplayMarkers::CWaveDisplayMarkers() {
    ClearMarkers();
}

void CWaveDisplayMarkers::ClearMarkers() {
    for (CWaveDisplayMarker& marker : m_cMarkers)
        marker.m_dPosition = 0.0;
    m_nMarkerCount = 0;
    m_nNextLabelNumber = 1;
}

void CWaveDisplayMarkers::SetAudioDuration(double dSeconds) {
    m_dAudioDuration = dSeconds;
}

bool CWaveDisplayMarkers::AddMarker(const QString& csLabel, double dSeconds) {
    // NaN is refused here rather than by the clamp: std::max(0.0, NaN) yields 0.0, so without this
    // test NaN would silently become a marker at 0.
    if (m_nMarkerCount >= g_nWDMMaxMarker || m_dAudioDuration == 0.0 || std::isnan(dSeconds))
        return false;
    // With a song length of 180, -5 becomes 0 and 200 becomes 180.
    const double dPosition = std::min(m_dAudioDuration, std::max(0.0, dSeconds));
    for (int i = 0; i < m_nMarkerCount; ++i) {
        // Exact equality only: markers at 10.0 and 10.0000001 can both exist.
        if (m_cMarkers[i].m_dPosition == dPosition)
            return false;
    }
    Append(csLabel, dPosition);
    return true;
}

bool CWaveDisplayMarkers::LoadMarker(const QString& csLabel, double dSeconds) {
    if (m_nMarkerCount >= g_nWDMMaxMarker || !std::isfinite(dSeconds))
        return false;
    Append(csLabel, std::max(0.0, dSeconds));
    return true;
}

void CWaveDisplayMarkers::Append(const QString& csLabel, double dSeconds) {
    CWaveDisplayMarker& marker = m_cMarkers[m_nMarkerCount];
    marker.m_dPosition = dSeconds;
    // The number is never reused and every added marker consumes one: adding "Intro", then an
    // empty label, gives "M2".
    marker.m_csLabel = csLabel.isEmpty() ? QStringLiteral("M%1").arg(m_nNextLabelNumber) : csLabel;
    ++m_nMarkerCount;
    ++m_nNextLabelNumber;
}

double CWaveDisplayMarkers::GetMarkerPosition(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nMarkerCount)
        return -1.0;
    return m_cMarkers[nIndex].m_dPosition;
}

bool CWaveDisplayMarkers::SetMarkerPosition(int nIndex, double dSeconds) {
    // The negated test also rejects NaN, which fails every comparison.
    if (nIndex < 0 || nIndex >= m_nMarkerCount || !(dSeconds >= 0.0) || std::isinf(dSeconds))
        return false;
    m_cMarkers[nIndex].m_dPosition = dSeconds;
    return true;
}

void CWaveDisplayMarkers::DeleteMarker(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nMarkerCount)
        return;
    for (int j = nIndex; j < m_nMarkerCount - 1; ++j)
        m_cMarkers[j] = m_cMarkers[j + 1];
    --m_nMarkerCount;
    // The vacated slot is reset to a default marker so it keeps no stale label or position.
    m_cMarkers[m_nMarkerCount] = CWaveDisplayMarker();
}

bool CWaveDisplayMarkers::ResetMarkersDelete(double dStart, double dEnd) {
    bool bChanged = false;
    int i = 0;
    while (i < m_nMarkerCount) {
        double& dPosition = m_cMarkers[i].m_dPosition;
        // Both ends are inclusive: after cutting 10..20, markers at 10, 15 and 20 are deleted and
        // one at 25 moves to 15.
        if (dPosition >= dStart && dPosition <= dEnd) {
            DeleteMarker(i);
            bChanged = true;
            continue; // slot i now holds the next marker
        }
        if (dPosition > dEnd) {
            dPosition -= dEnd - dStart;
            bChanged = true;
        }
        ++i;
    }
    return bChanged;
}

bool CWaveDisplayMarkers::ResetMarkersInsert(double dAt, double dLength) {
    bool bChanged = false;
    for (int i = 0; i < m_nMarkerCount; ++i) {
        // Strictly greater: a marker exactly at dAt stays in front of the inserted audio.
        if (m_cMarkers[i].m_dPosition > dAt) {
            m_cMarkers[i].m_dPosition += dLength;
            bChanged = true;
        }
    }
    return bChanged;
}

CWaveDisplayMarker* CWaveDisplayMarkers::GetMarkerPointer(int nIndex) {
    return nIndex >= 0 && nIndex < m_nMarkerCount ? &m_cMarkers[nIndex] : nullptr;
}

const CWaveDisplayMarker* CWaveDisplayMarkers::GetMarkerPointer(int nIndex) const {
    return nIndex >= 0 && nIndex < m_nMarkerCount ? &m_cMarkers[nIndex] : nullptr;
}
