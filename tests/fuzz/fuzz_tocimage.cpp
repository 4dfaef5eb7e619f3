// A TOC from anywhere, read for its tracks and CD-TEXT titles, in a plain folder and in
// one whose name is long and holds quotes. Tracks that are read number 1 to 99 in order;
// every one holds something of its own, an audio track whole frames of audio; the audio
// lies in files inside the folder or named absolutely, at no negative place, never a
// data track's; a sound file's samples are never swapped. Titles belong to the album (0)
// or a track that is read, are never empty, hold no NUL and decode as the listing
// decodes them. Files have lengths made up from their names, some refused, some empty.
#include "media/cuesheet.h"
#include "media/tocimage.h"

#include <QHash>

#include <cstdint>
#include <cstdlib>

namespace {

// A file's length from its name: some refused, some empty, the rest up to a few minutes.
qint64 madeUpLength(const QByteArray& path, bool decoded, QString* error) {
    const uint hash = qHash(path);
    if (hash % 5 == 0) {
        *error = QStringLiteral("\"%1\" is missing").arg(QString::fromUtf8(path));
        return -1;
    }
    if (hash % 7 == 0)
        return 0;
    return qint64(hash % 100000) * (decoded ? 4 : 1) + 1;
}

void checkImage(const QByteArray& toc, const QByteArray& folder) {
    TocImage image;
    QString error;
    if (!ParseTocImage(toc, folder, madeUpLength, &image, &error)) {
        if (error.isEmpty())
            std::abort();
        return;
    }
    if (image.tracks.isEmpty() || image.tracks.size() > 99)
        std::abort();
    for (int i = 0; i < image.tracks.size(); ++i) {
        const TocTrack& t = image.tracks[i];
        if (t.number != i + 1 || (!t.audio && !t.pieces.isEmpty()) ||
            (t.audio && t.pieces.isEmpty()))
            std::abort();
        for (const TocPiece& p : t.pieces) {
            if (p.bytes <= 0 || p.bytes % 4 != 0 || p.offset < 0 ||
                (p.file.isEmpty() && (p.offset != 0 || p.decoded || p.bigEndian)) ||
                (p.decoded && p.bigEndian))
                std::abort();
            if (!p.file.isEmpty() && !p.file.startsWith('/'))
                std::abort();
        }
    }
    for (auto it = image.titles.cbegin(); it != image.titles.cend(); ++it) {
        if (it.key() < 0 || it.key() > image.tracks.size() || it.value().isEmpty() ||
            it.value().contains('\0'))
            std::abort();
        DecodeCdText(it.value());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray toc(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray odd = "/music/say \"cheese\"/" + QByteArray(520, 'x');
    for (const QByteArray& folder : {QByteArray("/music/cd"), odd})
        checkImage(toc, folder);
    return 0;
}
