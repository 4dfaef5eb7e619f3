#pragma once
// The markers of the open song: up to 10 named points in time, in the order they
// were added (not sorted). Positions are seconds from the start of the song.
//
// Pure logic (Qt Core only): the waveform view draws it, editing and the project
// file use it. GUI thread only; no locks. Records are handed out by pointer; a
// pointer names a slot and sees whichever marker occupies it later.

#include <QString>

constexpr int g_nWDMMaxMarker = 10;

class CWaveDisplayMarker {
public:
    QString m_csLabel;
    double m_dPosition = 0.0; // seconds
};

class CWaveDisplayMarkers {
public:
    CWaveDisplayMarkers();

    // Every slot's position to 0, count 0, default labels from "M1" again.
    void ClearMarkers();
    void SetAudioDuration(double dSeconds);
    double GetAudioDuration() const { return m_dAudioDuration; }

    // Adds a marker at the position clamped to 0..song length; refused when the table
    // is full, no song is set (length 0) or a marker sits at exactly that position.
    // An empty label takes "M%d"; every added marker uses up a number.
    bool AddMarker(const QString& csLabel, double dSeconds);
    // Loading path for saved markers: every saved marker comes back as it was saved
    // (no clamp to the song length, no duplicate check); refused only when the table
    // is full or the position is not a number. A negative position becomes 0.
    bool LoadMarker(const QString& csLabel, double dSeconds);

    int GetMarkerCount() const { return m_nMarkerCount; }
    // -1.0 for an index outside 0..count-1.
    double GetMarkerPosition(int nIndex) const;
    // Stores the position unchanged (no upper bound); false for a bad index or a
    // negative (or non-numeric) position.
    bool SetMarkerPosition(int nIndex, double dSeconds);
    // Later markers move down one slot; a bad index is ignored.
    void DeleteMarker(int nIndex);

    // After the audio from dStart to dEnd was cut out / dLength seconds were inserted
    // at dAt. True when a marker was deleted or moved.
    bool ResetMarkersDelete(double dStart, double dEnd);
    bool ResetMarkersInsert(double dAt, double dLength);

    // Null for an index outside 0..count-1.
    CWaveDisplayMarker* GetMarkerPointer(int nIndex);
    const CWaveDisplayMarker* GetMarkerPointer(int nIndex) const;

private:
    void Append(const QString& csLabel, double dSeconds);

    int m_nMarkerCount = 0;
    CWaveDisplayMarker m_cMarkers[g_nWDMMaxMarker];
    int m_nNextLabelNumber = 1;
    double m_dAudioDuration = 0.0;
};
