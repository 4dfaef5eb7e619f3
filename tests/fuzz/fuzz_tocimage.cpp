// A TOC from anywhere, copied for libcdio and read for its tracks. A copy that is made
// names every file by an absolute path, those of relative names inside the TOC's folder,
// in quotes that no name can end early; it holds no NUL byte and no language map outside
// quotes and comments. Tracks that are read number 1 to 99 in order; their audio lies in
// files inside the folder or named absolutely, in whole frames at no negative place,
// never a data track's; a sound file's samples are never swapped. Files have lengths
// made up from their names, some refused.
#include "media/tocimage.h"

#include <QHash>

#include <cstdint>
#include <cstdlib>

namespace {

// A word LANGUAGE_MAP outside quotes and comments, line by line as libcdio reads them
// (on a file's line, what follows the name is the file's positions).
bool mentionsLanguageMap(const QByteArray& text) {
    for (QByteArray line : text.split('\n')) {
        const int comment = line.indexOf("//");
        if (comment >= 0)
            line.truncate(comment);
        bool quoted = false;
        QByteArray bare;
        for (const char c : line) {
            if (c == '"')
                quoted = !quoted;
            bare += quoted || c == '"' || c == '{' || c == '}' || c == '\t' || c == '\r' ||
                            c == '\f' || c == '\v'
                        ? ' '
                        : c;
        }
        const QList<QByteArray> words = bare.simplified().split(' ');
        const QByteArray first = words.first();
        if (qstricmp(first.constData(), "FILE") == 0 ||
            qstricmp(first.constData(), "AUDIOFILE") == 0 ||
            qstricmp(first.constData(), "DATAFILE") == 0)
            continue;
        for (const QByteArray& word : words) {
            if (qstricmp(word.constData(), "LANGUAGE_MAP") == 0)
                return true;
        }
    }
    return false;
}

// A file's length from its name: some refused, the rest up to a few minutes.
qint64 madeUpLength(const QByteArray& path, bool decoded, QString* error) {
    const uint hash = qHash(path);
    if (hash % 5 == 0) {
        *error = QStringLiteral("\"%1\" is missing").arg(QString::fromUtf8(path));
        return -1;
    }
    return qint64(hash % 100000) * (decoded ? 4 : 1) + 1;
}

void checkTracks(const QByteArray& toc, const QByteArray& folder) {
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
        if (t.number != i + 1 || (!t.audio && !t.pieces.isEmpty()))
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray toc(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray folder = "/music/cd";
    TocCopy copy;
    QString error;
    checkTracks(toc, folder);
    if (!MakeTocCopyForLibcdio(toc, folder, &copy, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (copy.text.contains('\0') || mentionsLanguageMap(copy.text))
        std::abort();
    for (const QByteArray& f : copy.files) {
        if (!f.startsWith('/') || f.contains('"') || f.contains('\n') || f.contains("//") ||
            !copy.text.contains('"' + f + '"'))
            std::abort();
    }
    return 0;
}
