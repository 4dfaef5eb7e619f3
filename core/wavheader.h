#pragma once
// What a RIFF/WAVE file's header claims against what the file holds. Pure logic: reads
// the chunk headers only, never sizes anything from them. Any thread.

#include <QByteArray>
#include <QString>

struct SWavDataClaim {
    bool m_bWav = false;    // a RIFF/WAVE file with a data chunk
    qint64 m_llClaimed = 0; // bytes the data chunk's header claims
    qint64 m_llPresent = 0; // bytes of it the file holds
    // A claim of 0 or 0xFFFFFFFF is a writer's "length unknown", not a promise.
    bool IsTruncated() const {
        return m_bWav && m_llClaimed != 0 && m_llClaimed != 0xFFFFFFFFLL &&
               m_llPresent < m_llClaimed;
    }
};

// The data chunk of the RIFF/WAVE bytes head (the file's first bytes, at least up to
// the data chunk's header), for a file of fileSize bytes. m_bWav false when head is
// no RIFF/WAVE file or holds no data chunk header.
SWavDataClaim ParseWavDataClaim(const QByteArray& head, qint64 fileSize);
// The same for a file on disk (reads at most its first 64 KiB).
SWavDataClaim ReadWavDataClaim(const QString& path);

// Where a RIFF/WAVE file's samples lie and how they are stored, from its format chunk
// and the data chunk's header.
struct SWavLayout {
    bool m_bComplete = false; // head held a readable format chunk and the data chunk's header
    bool m_bFloat = false;    // IEEE float samples; else signed integers (little-endian)
    int m_nChannels = 0;
    int m_nSampleRate = 0;
    int m_nBits = 0;           // per sample, as stored
    int m_nBlockAlign = 0;     // bytes per frame
    qint64 m_llDataOffset = 0; // of the first sample byte
    qint64 m_llClaimed = 0;    // the data chunk's size field (0 or 0xFFFFFFFF: unknown)
    // Plain PCM of 16, 24 or 32 bits or 32-bit float, each frame exactly its samples.
    bool IsPlainPcm() const;
};

// The layout from the file's first bytes. m_bComplete false while head ends before the
// data chunk's header (a file still being written may not have it yet) and for anything
// that is no RIFF/WAVE file with a format chunk before its data.
SWavLayout ParseWavLayout(const QByteArray& head);
