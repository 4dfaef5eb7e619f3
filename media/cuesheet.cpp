#include "media/cuesheet.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>

namespace {

struct Word {
    QByteArray text;
    bool quoted = false;
};

// Words of one line: runs of non-blank bytes, or a double-quoted text (to the next quote
// or the line's end) that may hold blanks.
QVector<Word> splitWords(const QByteArray& line) {
    QVector<Word> words;
    int i = 0;
    const int n = line.size();
    while (i < n) {
        const char c = line.at(i);
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        Word w;
        if (c == '"') {
            const int end = line.indexOf('"', i + 1);
            const int stop = end < 0 ? n : end;
            w.text = line.mid(i + 1, stop - i - 1);
            w.quoted = true;
            i = stop + 1;
        } else {
            int j = i;
            while (j < n && line.at(j) != ' ' && line.at(j) != '\t')
                ++j;
            w.text = line.mid(i, j - i);
            i = j;
        }
        words << w;
    }
    return words;
}

// A whole decimal number of 1..maxDigits digits; -1 otherwise.
qint64 digits(const QByteArray& text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits)
        return -1;
    qint64 v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "mm:ss:ff" in sectors; -1 when it is not one.
qint64 parseMsf(const QByteArray& text) {
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 3)
        return -1;
    const qint64 m = digits(parts[0], 5);
    const qint64 s = digits(parts[1], 2);
    const qint64 f = digits(parts[2], 2);
    if (m < 0 || s < 0 || s >= 60 || f < 0 || f >= 75)
        return -1;
    return (m * 60 + s) * 75 + f;
}

// Bytes per sector of a track mode in a raw file; 0 for an unknown mode.
int modeSectorBytes(const QByteArray& mode) {
    static const struct {
        const char* name;
        int bytes;
    } kModes[] = {{"AUDIO", 2352},      {"CDG", 2448},        {"MODE1/2048", 2048},
                  {"MODE1/2352", 2352}, {"MODE2/2048", 2048}, {"MODE2/2324", 2324},
                  {"MODE2/2336", 2336}, {"MODE2/2352", 2352}, {"CDI/2336", 2336},
                  {"CDI/2352", 2352}};
    for (const auto& m : kModes) {
        if (mode == m.name)
            return m.bytes;
    }
    return 0;
}

QByteArray joinedValue(const QVector<Word>& words) {
    if (words.size() > 1 && words[1].quoted)
        return words[1].text;
    QByteArray out;
    for (int i = 1; i < words.size(); ++i) {
        if (i > 1)
            out += ' ';
        out += words[i].text;
    }
    return out;
}

} // namespace

bool CueFile::IsRaw() const {
    return type == "BINARY" || type == "MOTOROLA";
}

QString DecodeCdText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool ParseCueSheet(const QByteArray& input, CueSheet* out, QString* error) {
    QByteArray text = input;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');

    CueSheet sheet;
    int lineNo = 0;
    int currentFile = -1;
    qint64 lastPosition = 0; // in the current file
    int lastIndex = -1;      // of the current track
    auto fail = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(what);
        return false;
    };
    auto trackWithoutStart = [&]() {
        return !sheet.tracks.isEmpty() && sheet.tracks.last().index1 < 0;
    };

    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        ++lineNo;
        const QVector<Word> words = splitWords(line);
        if (words.isEmpty())
            continue;
        const QByteArray key = words[0].text.toUpper();
        if (key == "FILE") {
            if (words.size() < 3)
                return fail(QStringLiteral("FILE needs a name and a type"));
            QByteArray name;
            QByteArray type;
            if (words[1].quoted) {
                name = words[1].text;
                type = words[2].text;
            } else {
                for (int i = 1; i + 1 < words.size(); ++i)
                    name += (i > 1 ? " " : "") + words[i].text;
                type = words.last().text;
            }
            if (name.isEmpty())
                return fail(QStringLiteral("FILE with an empty name"));
            // A file name ends at a NUL where the file is opened: the sheet would name a
            // file it does not spell.
            if (name.contains('\0'))
                return fail(QStringLiteral("FILE name holds a NUL byte"));
            sheet.files.append(CueFile{DecodeCdText(name), type.toUpper()});
            currentFile = sheet.files.size() - 1;
            lastPosition = 0;
        } else if (key == "TRACK") {
            if (currentFile < 0)
                return fail(QStringLiteral("TRACK before any FILE"));
            if (words.size() < 3)
                return fail(QStringLiteral("TRACK needs a number and a mode"));
            if (trackWithoutStart())
                return fail(
                    QStringLiteral("track %1 has no INDEX 01").arg(sheet.tracks.last().number));
            const qint64 number = digits(words[1].text, 2);
            if (number < 1 || number > 99)
                return fail(QStringLiteral("track number %1 is not 1 to 99")
                                .arg(QString::fromLatin1(words[1].text)));
            if (!sheet.tracks.isEmpty() && number <= sheet.tracks.last().number)
                return fail(QStringLiteral("track %1 does not follow track %2")
                                .arg(number)
                                .arg(sheet.tracks.last().number));
            const QByteArray mode = words[2].text.toUpper();
            const int bytes = modeSectorBytes(mode);
            if (bytes == 0)
                return fail(QStringLiteral("unknown track mode %1").arg(QString::fromLatin1(mode)));
            CueTrack t;
            t.number = int(number);
            t.file = currentFile;
            t.audio = mode == "AUDIO";
            t.sectorBytes = bytes;
            t.index1 = -1;
            sheet.tracks << t;
            lastIndex = -1;
        } else if (key == "INDEX") {
            if (sheet.tracks.isEmpty())
                return fail(QStringLiteral("INDEX before any TRACK"));
            if (words.size() < 3)
                return fail(QStringLiteral("INDEX needs a number and a time"));
            const qint64 number = digits(words[1].text, 2);
            const qint64 position = parseMsf(words[2].text);
            if (number < 0 || position < 0)
                return fail(QStringLiteral("INDEX %1 %2 is not a number and a time mm:ss:ff")
                                .arg(QString::fromLatin1(words[1].text),
                                     QString::fromLatin1(words[2].text)));
            if (number <= lastIndex)
                return fail(
                    QStringLiteral("INDEX %1 does not follow INDEX %2").arg(number).arg(lastIndex));
            if (number > 1 && lastIndex < 1)
                return fail(QStringLiteral("INDEX %1 before INDEX 01").arg(number));
            if (position < lastPosition)
                return fail(QStringLiteral("INDEX %1 goes back in its file").arg(number));
            CueTrack& t = sheet.tracks.last();
            if (number == 0) {
                t.index0 = position;
                t.index0File = currentFile;
            } else if (number == 1) {
                // INDEX 01 names the track's file; a pregap may lie at the end of the one before.
                t.file = currentFile;
                t.index1 = position;
            }
            lastIndex = int(number);
            lastPosition = position;
        } else if (key == "TITLE" || key == "PERFORMER") {
            const QString value = DecodeCdText(joinedValue(words));
            const bool disc = sheet.tracks.isEmpty();
            QString& field = key == "TITLE"
                                 ? (disc ? sheet.title : sheet.tracks.last().title)
                                 : (disc ? sheet.performer : sheet.tracks.last().performer);
            field = value;
        }
        // REM, CATALOG, ISRC, FLAGS, PREGAP, POSTGAP, SONGWRITER, CDTEXTFILE and unknown
        // commands say nothing about where the audio is.
    }
    if (sheet.tracks.isEmpty())
        return fail(QStringLiteral("no TRACK"));
    if (trackWithoutStart())
        return fail(QStringLiteral("track %1 has no INDEX 01").arg(sheet.tracks.last().number));
    if (out)
        *out = sheet;
    return true;
}

qint64 CueFileOffset(const CueSheet& sheet, int f, qint64 sector) {
    // Where each track begins in this file (its first index there) and its sector size.
    struct Mark {
        qint64 at;
        int bytes;
    };
    QVector<Mark> marks;
    for (const CueTrack& t : sheet.tracks) {
        if (t.index0 >= 0 && t.index0File == f)
            marks << Mark{t.index0, t.sectorBytes};
        else if (t.file == f)
            marks << Mark{t.index1, t.sectorBytes};
    }
    if (marks.isEmpty())
        return sector * 2352;
    qint64 offset = 0;
    qint64 from = 0;
    for (int i = 0; i < marks.size(); ++i) {
        const qint64 to = i + 1 < marks.size() ? marks[i + 1].at : sector;
        const qint64 end = std::min(std::max(to, from), sector);
        if (end > from)
            offset += (end - from) * marks[i].bytes;
        from = std::max(from, end);
        if (from >= sector)
            break;
    }
    return offset;
}

QVector<CueSpan> CueTrackSpans(const CueSheet& sheet, int t) {
    QVector<CueSpan> spans;
    if (t < 0 || t >= sheet.tracks.size())
        return spans;
    const CueTrack& track = sheet.tracks[t];
    if (!track.audio || track.file < 0 || !sheet.files[track.file].IsRaw())
        return spans;
    const int f = track.file;
    const qint64 start = CueFileOffset(sheet, f, track.index1);
    if (t + 1 >= sheet.tracks.size()) {
        spans << CueSpan{f, start, -1};
        return spans;
    }
    const CueTrack& next = sheet.tracks[t + 1];
    // A data track's pregap is data; an audio track's belongs to the sound before it.
    const bool nextGapIsData = !next.audio && next.index0 >= 0;
    if (next.file == f || (nextGapIsData && next.index0File == f)) {
        const qint64 endSector = nextGapIsData && next.index0File == f ? next.index0 : next.index1;
        const qint64 end = CueFileOffset(sheet, f, endSector);
        spans << CueSpan{f, start, std::max<qint64>(0, end - start)};
        return spans;
    }
    spans << CueSpan{f, start, -1};
    if (next.audio && next.index1 > 0 && sheet.files[next.file].IsRaw())
        spans << CueSpan{next.file, 0, CueFileOffset(sheet, next.file, next.index1)};
    return spans;
}

QString CueFilePath(const QString& sheetFolder, const QString& name, QString* problem) {
    // Only "/" starts an absolute name: Qt takes ":name" for a resource path, which the
    // file system would read relative to the working folder.
    if (name.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(name);
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = QDir::cleanPath(sheetFolder);
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + relative);
    const QString inside = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!path.startsWith(inside) || path.size() == inside.size()) {
        if (problem)
            *problem = QStringLiteral("\"%1\" lies outside the sheet's folder").arg(name);
        return QString();
    }
    return path;
}

QVector<CueFilePlace> CueFilePlaces(const QString& sheetFolder, const QString& name,
                                    QString* problem) {
    QVector<CueFilePlace> places;
    auto place = [](const QString& path) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        return CueFilePlace{slash == 0 ? QStringLiteral("/") : path.left(slash),
                            path.mid(slash + 1)};
    };
    const bool drive = name.size() >= 2 && name.at(1) == QLatin1Char(':') &&
                       name.at(0).unicode() < 128 && name.at(0).isLetter();
    const bool windows = drive || name.contains(QLatin1Char('\\'));
    QString outside;
    // "C:\..." names a folder of another machine; "bins\x.bin" may be one below the sheet.
    if (!drive) {
        const QString path = CueFilePath(sheetFolder, name, &outside);
        if (!path.isEmpty() && path != QLatin1String("/"))
            places << place(path);
    }
    if (windows) {
        const QStringList parts = QString(drive ? name.mid(2) : name)
                                      .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                      .split(QLatin1Char('/'));
        const QString last = parts.last();
        if (!last.isEmpty() && last != QLatin1String(".") && last != QLatin1String("..")) {
            const CueFilePlace beside{QDir::cleanPath(sheetFolder), last};
            if (!places.contains(beside))
                places << beside;
        }
    }
    if (places.isEmpty() && problem)
        *problem = outside.isEmpty() ? QStringLiteral("\"%1\" names no file").arg(name) : outside;
    return places;
}
