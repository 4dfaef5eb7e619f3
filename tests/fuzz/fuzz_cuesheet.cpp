// A CUE sheet from anywhere: read it, place every track in its files and resolve the
// names. A sheet that is read places each track at a real offset inside its files, tracks
// in order, names no file with a NUL, and no relative name leads out of the sheet's
// folder, nor does any place looked at for it (Windows paths included).
#include "media/cuesheet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    DecodeCdText(text);
    CueSheet sheet;
    QString error;
    if (!ParseCueSheet(text, &sheet, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (sheet.tracks.isEmpty())
        std::abort();
    int previous = 0;
    for (int t = 0; t < sheet.tracks.size(); ++t) {
        const CueTrack& track = sheet.tracks[t];
        if (track.number <= previous || track.number > 99 || track.index1 < 0 || track.file < 0 ||
            track.file >= sheet.files.size())
            std::abort();
        previous = track.number;
        for (const CueSpan& s : CueTrackSpans(sheet, t)) {
            if (s.file < 0 || s.file >= sheet.files.size() || s.offset < 0 || s.bytes < -1 ||
                s.offset % 4 != 0 || (s.bytes > 0 && s.bytes % 4 != 0))
                std::abort();
        }
    }
    const QString folder = QStringLiteral("/music/cd");
    for (const CueFile& f : sheet.files) {
        if (f.name.contains(QChar(0)))
            std::abort();
        QString problem;
        const QString path = CueFilePath(folder, f.name, &problem);
        if (path.isEmpty() == problem.isEmpty())
            std::abort();
        if (!path.isEmpty() && !f.name.startsWith(QLatin1Char('/')) &&
            !path.startsWith(folder + QLatin1Char('/')))
            std::abort();
        QString nowhere;
        const QVector<CueFilePlace> places = CueFilePlaces(folder, f.name, &nowhere);
        if (places.isEmpty() == nowhere.isEmpty())
            std::abort();
        for (const CueFilePlace& p : places) {
            if (p.fileName.isEmpty() || p.fileName.contains(QLatin1Char('/')) ||
                p.fileName == QLatin1String("..") ||
                (!f.name.startsWith(QLatin1Char('/')) && p.folder != folder &&
                 !p.folder.startsWith(folder + QLatin1Char('/'))))
                std::abort();
        }
    }
    return 0;
}
