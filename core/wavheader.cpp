#include "core/wavheader.h"

#include <QFile>

#include <algorithm>

namespace {
quint16 le16(const QByteArray& b, qint64 at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}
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

bool SWavLayout::IsPlainPcm() const {
    if (!m_bComplete || m_nChannels < 1 || m_nSampleRate < 1)
        return false;
    const bool sizeOk =
        m_bFloat ? m_nBits == 32 : (m_nBits == 16 || m_nBits == 24 || m_nBits == 32);
    return sizeOk && m_nBlockAlign == m_nChannels * (m_nBits / 8);
}

SWavLayout ParseWavLayout(const QByteArray& head) {
    constexpr quint16 kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
    SWavLayout layout;
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return layout;
    bool haveFormat = false;
    qint64 at = 12;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(int(at), 4);
        const qint64 size = le32(head, at + 4);
        if (id == "fmt ") {
            if (size < 16 || at + 8 + 16 > head.size())
                return layout;
            quint16 tag = le16(head, at + 8);
            // The extensible form names the sample type in the first two bytes of its
            // sub-format.
            if (tag == kExtensible) {
                if (size < 40 || at + 8 + 26 > head.size())
                    return layout;
                tag = le16(head, at + 8 + 24);
            }
            if (tag != kPcm && tag != kFloat)
                return layout;
            layout.m_bFloat = tag == kFloat;
            layout.m_nChannels = le16(head, at + 10);
            layout.m_nSampleRate = int(std::min<quint32>(le32(head, at + 12), 0x7fffffff));
            layout.m_nBlockAlign = le16(head, at + 20);
            layout.m_nBits = le16(head, at + 22);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return layout;
            layout.m_llDataOffset = at + 8;
            layout.m_llClaimed = size;
            layout.m_bComplete = true;
            return layout;
        }
        // Chunks are padded to an even size.
        at += 8 + size + (size & 1);
    }
    return layout;
}
