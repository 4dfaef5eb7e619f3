/*
 * Keeps one file of peak values per WAV in a ".peaks" folder beside that WAV, tied to the WAV's
 * size and modification time so that a changed WAV makes its file unusable. SavePeakCache checks
 * its arguments and takes the WAV's current identity into the header. It then writes the header
 * and each channel to a ".tmp" file and renames that file over the cache path. LoadPeakCache reads
 * the identity again, decodes the header, checks it against that identity and the file's length,
 * and reads each channel into malloc'd arrays. Encode/Decode and WriteShorts/ReadShorts keep the
 * stored form little-endian on any host.
 */
#include "project/peakcache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
constexpr char kMagic[4] = {'Q', 'V', 'P', 'K'};
constexpr quint32 kVersion = 1;
// 40 bytes: magic, version, channels, reserved, WAV size, WAV time and count, at the offsets 0, 4,
// 8, 12, 16, 24 and 32 that Encode and Decode use.
constexpr qint64 kHeaderBytes = 4 + 4 + 4 + 4 + 8 + 8 + 8;

struct Header {
    quint32 channels = 0;
    qint64 wavSize = 0;
    qint64 wavTime = 0;
    qint64 count = 0;
};

// Fails when wav is missing or is not a regular file, so neither a save nor a load goes ahead
// without a WAV to tie the cache to.
bool WavIdentity(const QString& wav, qint64* size, qint64* time) {
    const QFileInfo info(wav);
    if (!info.isFile())
        return false;
    *size = info.size();
    *time = info.lastModified().toMSecsSinceEpoch();
    return true;
}

QByteArray Encode(const Header& h) {
    QByteArray b(int(kHeaderBytes), '\0');
    char* p = b.data();
    std::memcpy(p, kMagic, 4);
    qToLittleEndian<quint32>(kVersion, p + 4);
    qToLittleEndian<quint32>(h.channels, p + 8);
    qToLittleEndian<quint32>(0, p + 12);
    qToLittleEndian<qint64>(h.wavSize, p + 16);
    qToLittleEndian<qint64>(h.wavTime, p + 24);
    qToLittleEndian<qint64>(h.count, p + 32);
    return b;
}

// Any wrong size, magic or version rejects the file; the reserved field is not read.
bool Decode(const QByteArray& b, Header* h) {
    if (b.size() != kHeaderBytes || std::memcmp(b.constData(), kMagic, 4) != 0)
        return false;
    const char* p = b.constData();
    if (qFromLittleEndian<quint32>(p + 4) != kVersion)
        return false;
    h->channels = qFromLittleEndian<quint32>(p + 8);
    h->wavSize = qFromLittleEndian<qint64>(p + 16);
    h->wavTime = qFromLittleEndian<qint64>(p + 24);
    h->count = qFromLittleEndian<qint64>(p + 32);
    // count must fit an int because LoadPeakCache hands it back as one.
    return (h->channels == 1 || h->channels == 2) && h->count > 0 && h->count % 2 == 0 &&
           h->count <= INT_MAX;
}

bool WriteShorts(QFile& out, const short* values, qint64 count) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const qint64 bytes = count * qint64(sizeof(short));
    return out.write(reinterpret_cast<const char*>(values), bytes) == bytes;
#else
    for (qint64 i = 0; i < count; ++i) {
        char le[2];
        qToLittleEndian<qint16>(values[i], le);
        if (out.write(le, 2) != 2)
            return false;
    }
    return true;
#endif
}

bool ReadShorts(QFile& in, short* values, qint64 count) {
    const qint64 bytes = count * qint64(sizeof(short));
    // Reads the raw bytes straight into the array, then swaps each value in place on a big-endian
    // host.
    if (in.read(reinterpret_cast<char*>(values), bytes) != bytes)
        return false;
#if Q_BYTE_ORDER != Q_LITTLE_ENDIAN
    for (qint64 i = 0; i < count; ++i)
        values[i] = qFromLittleEndian<qint16>(&values[i]);
#endif
    return true;
}
} // namespace

QString PeakCacheFolder(const QString& undoFolder) {
    return undoFolder + QStringLiteral("/.peaks");
}

// For "/u/step3.wav" this gives "/u/.peaks/step3.wav.qvpk".
QString PeakCachePath(const QString& wav) {
    const QFileInfo info(wav);
    return PeakCacheFolder(info.absolutePath()) + QLatin1Char('/') + info.fileName() +
           QStringLiteral(".qvpk");
}

bool SavePeakCache(const QString& wav, int channels, const short* left, const short* right,
                   int count) {
    Header h;
    if ((channels != 1 && channels != 2) || !left || (channels == 2 && !right) || count <= 0 ||
        count % 2 != 0 || !WavIdentity(wav, &h.wavSize, &h.wavTime))
        return false;
    h.channels = quint32(channels);
    h.count = count;
    const QString path = PeakCachePath(wav);
    // The result of mkpath is not checked; a folder that cannot be made shows up as the open below
    // failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A cache: losing it on a crash costs only a scan, so it is renamed into place
    // without a sync.
    const QString temp = path + QStringLiteral(".tmp");
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray header = Encode(h);
    const bool written = out.write(header) == header.size() && WriteShorts(out, left, count) &&
                         (channels == 1 || WriteShorts(out, right, count));
    // Closing flushes buffered bytes, so a write error that happens during the flush is in error()
    // before the check.
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        QFile::remove(temp);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old cache is removed first.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool LoadPeakCache(const QString& wav, int channels, short** left, short** right, int* count) {
    qint64 size = 0, time = 0;
    if (!WavIdentity(wav, &size, &time))
        return false;
    QFile in(PeakCachePath(wav));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    Header h;
    // The length must match the header exactly: for example, count 100 with two channels needs 40
    // + 100 * 2 * 2 = 440 bytes.
    if (!Decode(in.read(kHeaderBytes), &h) || int(h.channels) != channels || h.wavSize != size ||
        h.wavTime != time || in.size() != kHeaderBytes + h.count * 2 * qint64(h.channels))
        return false;
    // Both arrays are allocated before anything is read, and any failure frees both (free of a
    // null pointer does nothing), so nothing is handed out on failure.
    short* l = static_cast<short*>(std::malloc(size_t(h.count) * sizeof(short)));
    short* r =
        channels == 2 ? static_cast<short*>(std::malloc(size_t(h.count) * sizeof(short))) : nullptr;
    if (!l || (channels == 2 && !r) || !ReadShorts(in, l, h.count) ||
        (r && !ReadShorts(in, r, h.count))) {
        std::free(l);
        std::free(r);
        return false;
    }
    *left = l;
    // With one channel *right is left as the caller had it.
    if (channels == 2)
        *right = r;
    *count = int(h.count);
    return true;
}

void ClearPeakCache(const QString& undoFolder) {
    QDir dir(PeakCacheFolder(undoFolder));
    if (!dir.exists())
        return;
    // Only ".qvpk" files are removed; rmdir removes only an empty folder, so a folder still
    // holding other files, such as a leftover ".tmp", stays.
    for (const QString& name : dir.entryList({QStringLiteral("*.qvpk")}, QDir::Files))
        dir.remove(name);
    QDir().rmdir(dir.absolutePath());
}
