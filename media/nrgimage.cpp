#include "media/nrgimage.h"

#include <QtEndian>

namespace {

constexpr int kAudioMode = 7; // audio in 2352-byte sectors, in both kinds of chunk
constexpr int kAudioSectorBytes = 2352;
constexpr int kDaoHeaderBytes = 22; // size, catalogue number, TOC type, first and last track

quint64 be(const char* p, int bytes) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | u[i];
    return v;
}

// One entry of a DAO or ETN chunk, in file offsets.
struct Entry {
    int number = 0;
    bool audio = false;
    int sectorBytes = kAudioSectorBytes;
    quint64 index0 = 0;
    quint64 index1 = 0;
    quint64 end = 0;
    bool nextInChunk = false; // the next entry is of the same disc-at-once chunk
};

// A chunk's name as text when it is one, else its bytes in hex.
QString name(const QByteArray& id) {
    for (const char c : id) {
        if (c < 0x21 || c > 0x7e)
            return QString::fromLatin1(id.toHex());
    }
    return QString::fromLatin1(id);
}

class Parser {
public:
    Parser(const QByteArray& tail, qint64 fileSize) : m_tail(tail), m_fileSize(fileSize) {}

    bool run(NrgImage* image, QString* error) {
        if (!table()) {
            *error = m_error;
            return false;
        }
        if (m_entries.isEmpty()) {
            *error = QStringLiteral("its track table lists no track");
            return false;
        }
        for (int i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            NrgTrack t;
            t.number = e.number;
            t.audio = e.audio;
            t.offset = qint64(e.index1);
            t.bytes = qint64(e.end - e.index1);
            // A disc-at-once image keeps the next track's pregap between the two: on the
            // disc it ends this track.
            if (e.nextInChunk && i + 1 < m_entries.size()) {
                const Entry& next = m_entries[i + 1];
                if (e.audio && next.audio && next.index0 == e.end && next.index1 > next.index0)
                    t.bytes = qint64(next.index1 - e.index1);
            }
            if (e.audio && e.sectorBytes != kAudioSectorBytes)
                t.problem = QStringLiteral("its sectors of %1 bytes hold more than audio")
                                .arg(e.sectorBytes);
            image->tracks << t;
        }
        image->titles = m_titles;
        return true;
    }

private:
    bool fail(const QString& why) {
        m_error = why;
        return false;
    }

    // Bytes of the file from offset on, when the tail holds them.
    const char* at(quint64 offset, quint64 bytes) const {
        const quint64 first = quint64(m_fileSize) - quint64(m_tail.size());
        if (offset < first || bytes > quint64(m_fileSize) || offset > quint64(m_fileSize) - bytes)
            return nullptr;
        return m_tail.constData() + (offset - first);
    }

    bool table() {
        if (m_fileSize < 0 || m_tail.size() > m_fileSize)
            return fail(QStringLiteral("it can not be read whole"));
        quint64 start = 0;
        int footer = 0;
        const quint64 size = quint64(m_fileSize);
        if (const char* f = size >= 12 ? at(size - 12, 12) : nullptr;
            f && qstrncmp(f, "NER5", 4) == 0) {
            start = be(f + 4, 8);
            footer = 12;
        } else if (const char* g = size >= 8 ? at(size - 8, 8) : nullptr;
                   g && qstrncmp(g, "NERO", 4) == 0) {
            start = be(g + 4, 4);
            footer = 8;
        } else {
            return fail(QStringLiteral("it has no NRG footer (the file is cut short, or no NRG "
                                       "image)"));
        }
        const quint64 chainEnd = size - quint64(footer);
        if (start > chainEnd)
            return fail(QStringLiteral("its track table lies outside the file"));
        if (!at(start, chainEnd - start))
            return fail(
                QStringLiteral("its track table is larger than %1 bytes").arg(kNrgMaxTableBytes));
        m_dataEnd = start;
        quint64 pos = start;
        while (chainEnd - pos >= 8) {
            const char* head = at(pos, 8);
            const QByteArray id(head, 4);
            const quint64 bytes = be(head + 4, 4);
            if (id == "END!")
                break;
            if (bytes > chainEnd - pos - 8)
                return fail(
                    QStringLiteral("its track table is cut short in chunk %1").arg(name(id)));
            const char* data = at(pos + 8, bytes);
            bool ok = true;
            if (id == "DAOI" || id == "DAOX")
                ok = dao(data, bytes, id == "DAOX");
            else if (id == "ETNF" || id == "ETN2")
                ok = etn(data, bytes, id == "ETN2");
            else if (id == "CDTX")
                cdText(data, bytes);
            // CUES/CUEX (positions on the disc), SINF, MTYP, CDTX and the rest say nothing
            // about where a track lies in the file.
            if (!ok)
                return false;
            pos += 8 + bytes;
        }
        return true;
    }

    // The TITLE packs (18 bytes each: type, track, sequence, block and character flags,
    // 12 bytes of text, CRC) of block 0: NUL-ended texts one after another from the
    // first pack's track on; a lone tab repeats the text before. Damaged packs give
    // wrong titles at worst, never a refusal: the tracks do not depend on them.
    void cdText(const char* data, quint64 bytes) {
        constexpr int kPackBytes = 18;
        constexpr int kTitle = 0x80;
        QByteArray text;
        int track = -1;
        for (quint64 at = 0; at + kPackBytes <= bytes; at += kPackBytes) {
            const auto* pack = reinterpret_cast<const uchar*>(data + at);
            const int block = (pack[3] >> 4) & 7;
            const bool doubleByte = (pack[3] & 0x80) != 0;
            if (pack[0] != kTitle || block != 0 || (pack[1] & 0x80) != 0)
                continue;
            if (doubleByte) {
                m_titles.clear();
                return;
            }
            if (text.isEmpty())
                track = pack[1] & 0x7f;
            for (int i = 4; i < 16 && track <= 99; ++i) {
                if (pack[i] != 0) {
                    text += char(pack[i]);
                    continue;
                }
                if (text == "\t")
                    text = m_titles.value(track - 1);
                // NULs pad the last pack: no title there.
                if (!text.isEmpty() && !m_titles.contains(track))
                    m_titles.insert(track, text);
                text.clear();
                ++track;
            }
        }
    }

    bool add(const Entry& e) {
        if (e.number < 1 || e.number > 99)
            return fail(QStringLiteral("its track number %1 is not 1 to 99").arg(e.number));
        if (!m_entries.isEmpty() && e.number <= m_entries.last().number)
            return fail(QStringLiteral("its track %1 follows track %2")
                            .arg(e.number)
                            .arg(m_entries.last().number));
        if (e.index0 > e.index1 || e.index1 > e.end || e.end > m_dataEnd)
            return fail(QStringLiteral("its track %1 lies outside the image's data").arg(e.number));
        m_entries << e;
        return true;
    }

    bool dao(const char* data, quint64 bytes, bool wide) {
        if (bytes < quint64(kDaoHeaderBytes))
            return fail(QStringLiteral("its disc-at-once table is cut short"));
        const quint64 entryBytes = wide ? 42 : 30;
        const int first = uchar(data[20]);
        const quint64 count = (bytes - kDaoHeaderBytes) / entryBytes;
        const int width = wide ? 8 : 4;
        for (quint64 i = 0; i < count; ++i) {
            const char* e = data + kDaoHeaderBytes + i * entryBytes;
            Entry entry;
            entry.number = first + int(qMin<quint64>(i, 1000));
            entry.sectorBytes = int(be(e + 12, 2));
            entry.audio = uchar(e[14]) == kAudioMode;
            entry.index0 = be(e + 18, width);
            entry.index1 = be(e + 18 + width, width);
            entry.end = be(e + 18 + 2 * width, width);
            entry.nextInChunk = i + 1 < count;
            if (!add(entry))
                return false;
        }
        return true;
    }

    bool etn(const char* data, quint64 bytes, bool wide) {
        const quint64 entryBytes = wide ? 32 : 20;
        const int width = wide ? 8 : 4;
        for (quint64 i = 0; i + entryBytes <= bytes; i += entryBytes) {
            const char* e = data + i;
            Entry entry;
            entry.number = m_entries.isEmpty() ? 1 : m_entries.last().number + 1;
            entry.index0 = entry.index1 = be(e, width);
            const quint64 length = be(e + width, width);
            if (length > m_dataEnd || entry.index1 > m_dataEnd - length)
                return fail(
                    QStringLiteral("its track %1 lies outside the image's data").arg(entry.number));
            entry.end = entry.index1 + length;
            entry.audio = be(e + 2 * width, 4) == quint64(kAudioMode);
            if (!add(entry))
                return false;
        }
        return true;
    }

    const QByteArray& m_tail;
    qint64 m_fileSize;
    quint64 m_dataEnd = 0;
    QString m_error;
    QVector<Entry> m_entries;
    QHash<int, QByteArray> m_titles;
};

} // namespace

bool ParseNrgImage(const QByteArray& tail, qint64 fileSize, NrgImage* image, QString* error) {
    NrgImage parsed;
    QString why;
    if (!Parser(tail, fileSize).run(&parsed, &why)) {
        if (error)
            *error = why;
        return false;
    }
    if (image)
        *image = parsed;
    return true;
}
