#pragma once
// CD audio made in code and the image files that hold it: raw sectors as in BIN and
// MOTOROLA files, WAV files, and NRG images as Nero writes them. Any thread.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace cdtest {

using Pcm = std::vector<qint16>;

// 16-bit stereo PCM of whole sectors (588 frames each): a tone whose pitch tells the
// track, plus a ramp in the low bits so every sample differs.
inline Pcm trackPcm(int sectors, double freq) {
    const int frames = sectors * 588;
    Pcm pcm(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double s = 0.3 * std::sin(2.0 * M_PI * freq * i / 44100.0);
        pcm[size_t(i) * 2] = qint16(std::lround(s * 32767.0)) + qint16(i % 7);
        pcm[size_t(i) * 2 + 1] = qint16(-pcm[size_t(i) * 2]);
    }
    return pcm;
}

inline Pcm joined(const Pcm& a, const Pcm& b) {
    Pcm out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// The first frames of pcm.
inline Pcm head(const Pcm& pcm, size_t frames) {
    return Pcm(pcm.begin(), pcm.begin() + qint64(std::min(frames * 2, pcm.size())));
}

// pcm from its frame `frames` on.
inline Pcm tail(const Pcm& pcm, size_t frames) {
    return Pcm(pcm.begin() + qint64(std::min(frames * 2, pcm.size())), pcm.end());
}

// Raw CD audio: little-endian as in a BINARY file, big-endian as in a MOTOROLA one.
inline QByteArray rawAudio(const Pcm& pcm, bool bigEndian = false) {
    QByteArray out(int(pcm.size() * 2), Qt::Uninitialized);
    for (size_t i = 0; i < pcm.size(); ++i) {
        if (bigEndian)
            qToBigEndian<qint16>(pcm[i], out.data() + 2 * i);
        else
            qToLittleEndian<qint16>(pcm[i], out.data() + 2 * i);
    }
    return out;
}

inline QByteArray le(quint32 v, int bytes) {
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(v, b.data());
    return b.left(bytes);
}

// A 16-bit PCM WAV file: its 44-byte header, then the samples.
inline QByteArray wavFile(const Pcm& pcm, int rate = 44100, int channels = 2) {
    const QByteArray data = rawAudio(pcm);
    return "RIFF" + le(quint32(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
           le(quint32(channels), 2) + le(quint32(rate), 4) + le(quint32(rate * channels * 2), 4) +
           le(quint32(channels * 2), 2) + le(16, 2) + "data" + le(quint32(data.size()), 4) + data;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file named by the file system's bytes, which need not be UTF-8: a QString path would
// name another file.
inline bool writeBytesAt(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    QFile f;
    if (!f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return f.write(bytes) == bytes.size();
}

// NRG images as Nero writes them: the tracks' sectors, then the chunk chain, then the
// footer. Numbers are big-endian.
inline QByteArray be32(quint32 v) {
    QByteArray b(4, Qt::Uninitialized);
    qToBigEndian<quint32>(v, b.data());
    return b;
}
inline QByteArray be64(quint64 v) {
    QByteArray b(8, Qt::Uninitialized);
    qToBigEndian<quint64>(v, b.data());
    return b;
}
inline QByteArray nrgChunk(const char* id, const QByteArray& data) {
    return QByteArray(id, 4) + be32(quint32(data.size())) + data;
}
inline QByteArray nrgTail(const QByteArray& chunks, qint64 tableOffset, bool v2) {
    return chunks + nrgChunk("END!", QByteArray()) +
           (v2 ? QByteArray("NER5") + be64(quint64(tableOffset))
               : QByteArray("NERO") + be32(quint32(tableOffset)));
}

// CD-TEXT TITLE packs of block 0 as a CDTX chunk holds them: the album's title, then each
// track's, NUL-ended, 12 bytes a pack. flags: or-ed into each pack's fourth byte (0x80:
// double-byte characters; 0x10: block 1).
inline QByteArray cdTextTitles(const QList<QByteArray>& titles, char flags = 0) {
    QByteArray text;
    QList<int> owner; // the track each byte belongs to
    for (int t = 0; t < titles.size(); ++t) {
        text += titles[t] + '\0';
        for (int i = 0; i <= titles[t].size(); ++i)
            owner << t;
    }
    QByteArray packs;
    for (int i = 0, seq = 0; i < text.size(); i += 12, ++seq) {
        int position = 0;
        for (int j = i - 1; j >= 0 && owner[j] == owner[i]; --j)
            ++position;
        packs += char(0x80);
        packs += char(owner[i]);
        packs += char(seq);
        packs += char(flags | char(std::min(position, 15)));
        packs += text.mid(i, 12).leftJustified(12, '\0') + QByteArray(2, '\0');
    }
    return packs;
}

// Track-at-once, version 1 (ETNF): each track's own sectors one after another; the
// table gives each one's offset, length, mode (7: audio) and start sector.
inline QByteArray nrgTrackAtOnce(const QList<Pcm>& tracks) {
    QByteArray data;
    QByteArray etnf;
    for (const Pcm& t : tracks) {
        const QByteArray raw = rawAudio(t);
        etnf += be32(quint32(data.size())) + be32(quint32(raw.size())) + be32(7) +
                be32(quint32(data.size() / 2352)) + be32(0);
        data += raw;
    }
    const QByteArray chunks = nrgChunk("ETNF", etnf) +
                              nrgChunk("SINF", be32(quint32(tracks.size()))) +
                              nrgChunk("MTYP", be32(1));
    return data + nrgTail(chunks, data.size(), false);
}

// Disc-at-once, version 2 (DAOX, CUEX): two seconds of silence before track 1 (its
// pregap, in the image as on the disc), then the tracks; gaps[i] sectors of track i's
// sound before it are its pregap (INDEX 00 to INDEX 01; gaps[0] is not used).
inline QByteArray nrgDiscAtOnce(const QList<Pcm>& tracks, const QList<int>& gaps = {}) {
    QByteArray data(150 * 2352, '\0');
    QByteArray cuex;
    QByteArray dao;
    auto bcd = [](int n) { return char((n / 10) * 16 + n % 10); };
    auto cue = [&](int track, int index, qint32 lba) {
        cuex +=
            QByteArray(1, 0x01) + bcd(track) + bcd(index) + QByteArray(1, 0) + be32(quint32(lba));
    };
    cue(0, 0, -150);
    qint32 lba = 0;
    for (int i = 0; i < tracks.size(); ++i) {
        const QByteArray raw = rawAudio(tracks[i]);
        const int gap = i > 0 && i < gaps.size() ? gaps[i] : 0;
        const qint64 index0 = i == 0 ? 0 : data.size();
        const qint64 index1 = data.size() + qint64(gap) * 2352;
        cue(i + 1, 0, i == 0 ? -150 : lba);
        cue(i + 1, 1, lba + gap);
        dao += QByteArray(12, '\0') + char(2352 >> 8) + char(2352 & 0xff) + char(7) + char(0) +
               char(0) + char(1) + be64(quint64(index0)) + be64(quint64(index1)) +
               be64(quint64(data.size() + raw.size()));
        data += raw;
        lba += qint32(raw.size() / 2352);
    }
    cue(0xAA, 1, lba);
    QByteArray header(4, '\0'); // the chunk's size again, little-endian
    qToLittleEndian<quint32>(quint32(22 + dao.size()), header.data());
    header += QByteArray(14, '\0') + QByteArray(2, '\0') + char(1) + char(tracks.size());
    const QByteArray chunks = nrgChunk("CUEX", cuex) + nrgChunk("DAOX", header + dao) +
                              nrgChunk("SINF", be32(quint32(tracks.size()))) +
                              nrgChunk("MTYP", be32(1));
    return data + nrgTail(chunks, data.size(), true);
}

} // namespace cdtest
