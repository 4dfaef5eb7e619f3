#include "project/projectmodels.h"

#include "waveview/wavedisplayloops.h"
#include "waveview/wavedisplaymarkers.h"

bool LoadProjectMarker(CWaveDisplayMarkers& markers, const CProjectMarker& marker) {
    return markers.LoadMarker(marker.m_csLabel, marker.m_dPosition);
}

bool LoadProjectLoop(CWaveDisplayLoops& loops, const CProjectLoop& loop, double dSongLength) {
    const double dEnd = CProjectFile::SnapLoopEnd(loop.m_dEnd, dSongLength);
    return loops.LoadLoop(loop.m_csLabel, loop.m_dStart, dEnd, loop.m_nPitch, loop.m_nTempo,
                          loop.m_nVR, loop.m_csEQ, loop.m_nRepeatCount, loop.m_nDelay) >= 0;
}

void AddModelsToProjectState(CProjectState& state, const CWaveDisplayMarkers& markers,
                             const CWaveDisplayLoops& loops) {
    state.m_vMarkers.clear();
    for (int i = 0; i < markers.GetMarkerCount(); ++i) {
        const CWaveDisplayMarker* m = markers.GetMarkerPointer(i);
        state.m_vMarkers.append({m->m_csLabel, m->m_dPosition});
    }
    state.m_vLoops.clear();
    for (int i = 0; i < loops.GetLoopCount(); ++i) {
        const CWaveDisplayLoop* l = loops.GetLoopPointer(i);
        state.m_vLoops.append({l->m_csLabel, l->m_dStart, l->m_dEnd, l->m_nPitch, l->m_nTempo,
                               l->m_nVR, l->m_csEQ, l->m_nRepeatCount, l->m_nDelay});
    }
}
