#include "core/wavheader.h"

#include <QFile>

#include <algorithm>

namespace {
quint32 le32(const QByteArray& b, qint64 at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
constexpr qint64 kHeadBytes = 64 * 1024;
} // namespace

SWavDataClaim ParseWavDataClaim(const QByteArray& head, qint64 fileSize) {
    SWavDataClaim claim;
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return claim;
    qint64 at = 12;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(int(at), 4);
        const qint64 size = le32(head, at + 4);
        if (id == "data") {
            claim.m_bWav = true;
            claim.m_llClaimed = size;
            claim.m_llPresent = std::max<qint64>(0, std::min(size, fileSize - (at + 8)));
            return claim;
        }
        // Chunks are padded to an even size.
        at += 8 + size + (size & 1);
    }
    return claim;
}

SWavDataClaim ReadWavDataClaim(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SWavDataClaim();
    return ParseWavDataClaim(file.read(kHeadBytes), file.size());
}
