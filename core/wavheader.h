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
