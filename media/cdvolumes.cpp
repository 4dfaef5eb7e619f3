#include "media/cdvolumes.h"

#include "base/datafolders.h"
#include "base/globals.h"
#include "media/cdrunfolder.h"
#include "media/cuesheet.h"
#include "media/nrgimage.h"
#include "media/tocimage.h"
#include "platform/audiolib.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QVector>

#include <cdio/cdio.h>
#include <cdio/cd_types.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr qint64 kMaxSheetBytes = 1 << 20; // a CUE sheet or a TOC
constexpr int kMaxTitleBytes = 200;        // keeps "N Title.aiff" inside a file name's limit

enum class SourceKind { Drive, TocImage, NrgImage, CueImage };

struct CdTrack {
    int number = 0;
    QString fileName;
    int first = 0; // libcdio sectors
    int last = -1;
    QVector<CdFileSpan> spans; // a track read from image files by our own reader
    std::shared_ptr<CdTrackJob> job;
};

// What a disc or image holds, read afresh at each listing.
struct DiscContents {
    QString title;
    QVector<CdTrack> tracks;
    QString key;        // identity of the contents: a change rebuilds the folder
    QString problem;    // why the source is no volume
    QStringList notes;  // tracks that will not read whole
    QString cdioSource; // the drive libcdio reads the tracks from
};

// A disc or image shown as a folder of track files.
struct CdFolderVolume {
    QString source; // device or image path
    SourceKind kind = SourceKind::Drive;
    QString root; // the folder in the run's folder in the Temp data folder
    QString cdioSource;
    QString tocKey; // identity of the contents
    QString title;  // CD-TEXT album title
    QVector<CdTrack> tracks;
};

struct CdioCloser {
    void operator()(CdIo_t* p) const {
        if (p)
            cdio_destroy(p);
    }
};
using CdioPtr = std::unique_ptr<CdIo_t, CdioCloser>;

QStringList colonList(const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out << part;
    return out;
}

// A title as a file name can hold it: no "/", no control character, not hidden, not
// longer than a file name may be.
QString trackTitle(const QString& text) {
    QString title = text.trimmed();
    for (QChar& c : title) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    // Cut at a character's end: half a surrogate pair would become another character in
    // the file name than in the list.
    while (title.toUtf8().size() > kMaxTitleBytes) {
        const int n = title.size();
        title.chop(n >= 2 && title.at(n - 1).isLowSurrogate() && title.at(n - 2).isHighSurrogate()
                       ? 2
                       : 1);
    }
    title = title.trimmed();
    if (title.isEmpty() || title.startsWith(QLatin1Char('.')))
        title = QStringLiteral("Audio Track");
    return title;
}

QString trackFileName(int number, const QString& title) {
    return QString::number(number) + QLatin1Char(' ') + trackTitle(title) + QStringLiteral(".aiff");
}

// libcdio hands CD-TEXT over as UTF-8 made from bytes it took for Latin-1: bytes that were
// UTF-8 already go through the same rule as a sheet's text.
QString cdioText(const cdtext_t* text, cdtext_field_t field, track_t track) {
    const char* value = text ? cdtext_get_const(text, field, track) : nullptr;
    if (!value)
        return QString();
    const QString s = QString::fromUtf8(value);
    for (const QChar c : s) {
        if (c.unicode() > 0xff)
            return s;
    }
    return DecodeCdText(s.toLatin1());
}

// An image that lists no track says why: it holds no audio track, or each audio track's
// note does. False when it lists tracks.
bool explainNoTracks(DiscContents* disc, int audioTracks) {
    if (audioTracks == 0)
        disc->problem = QStringLiteral("it holds no audio track");
    else if (disc->tracks.isEmpty())
        disc->problem = disc->notes.join(QStringLiteral("; "));
    else
        return false;
    return true;
}

DiscContents readCdio(CdIo_t* p) {
    DiscContents disc;
    const track_t first = cdio_get_first_track_num(p);
    const track_t count = cdio_get_num_tracks(p);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK) {
        disc.problem = QStringLiteral("it holds no track");
        return disc;
    }
    const cdtext_t* text = cdio_get_cdtext(p);
    disc.title = cdioText(text, CDTEXT_FIELD_TITLE, 0);
    for (int t = first; t < first + count; ++t) {
        if (cdio_get_track_format(p, track_t(t)) != TRACK_FORMAT_AUDIO)
            continue;
        CdTrack track;
        track.number = t;
        track.first = cdio_get_track_lsn(p, track_t(t));
        track.last = cdio_get_track_last_lsn(p, track_t(t));
        if (track.first == CDIO_INVALID_LSN || track.last == CDIO_INVALID_LSN ||
            track.last < track.first)
            continue;
        track.fileName = trackFileName(t, cdioText(text, CDTEXT_FIELD_TITLE, track_t(t)));
        disc.key += QStringLiteral("%1:%2-%3;").arg(t).arg(track.first).arg(track.last);
        disc.tracks << track;
    }
    if (disc.tracks.isEmpty())
        disc.problem = QStringLiteral("it holds no audio track");
    return disc;
}

// What libcdio reads from a drive; failure when it cannot open it.
DiscContents readThroughCdio(const QString& source, driver_id_t driver, const QString& failure) {
    DiscContents disc;
    CdioPtr p(cdio_open(QFile::encodeName(source).constData(), driver));
    if (!p) {
        disc.problem = failure;
        return disc;
    }
    disc = readCdio(p.get());
    disc.cdioSource = source;
    return disc;
}

// The bytes of a sheet or TOC of at most kMaxSheetBytes; empty, with *problem, when none.
QByteArray readSheet(const QString& path, const char* kind, QString* problem) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        *problem = QStringLiteral("the file is missing");
        return QByteArray();
    }
    if (info.size() > kMaxSheetBytes) {
        *problem = QStringLiteral("it is too large for a %1").arg(QLatin1String(kind));
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("it can not be read: %1").arg(file.errorString());
        return QByteArray();
    }
    return file.read(kMaxSheetBytes);
}

// The size of the file at path, given as the file system's bytes; 0 when there is none.
qint64 fileSize(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

// The length in bytes of 16-bit stereo audio a file a TOC names holds: its size when raw,
// its decoded samples' when a sound file. The file is found by the name's bytes, which
// need not be UTF-8.
qint64 tocFileLength(const QByteArray& path, bool decoded, QString* error) {
    const QString name = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
    struct stat st {};
    const bool found = ::stat(path.constData(), &st) == 0;
    if (!found || !S_ISREG(st.st_mode)) {
        *error =
            found ? QStringLiteral("\"%1\" is not a regular file").arg(name)
                  : QStringLiteral("\"%1\" is missing: no %2").arg(name, QFile::decodeName(path));
        return -1;
    }
    if (!decoded)
        return qint64(st.st_size);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.constData(), 0, 0, BASS_STREAM_DECODE);
    BASS_CHANNELINFO info{};
    qint64 bytes = -1;
    if (!stream || !BASS_ChannelGetInfo(stream, &info))
        *error = QStringLiteral("\"%1\" can not be decoded").arg(name);
    else if (info.freq != 44100 || info.chans != 2)
        *error = QStringLiteral("\"%1\" is not stereo at 44.1 kHz, as a disc's audio is").arg(name);
    else if (const QWORD length = BASS_ChannelGetLength(stream, BASS_POS_BYTE); length != QWORD(-1))
        bytes = qint64(length);
    else
        *error = QStringLiteral("\"%1\" can not be decoded").arg(name);
    if (stream)
        BASS_StreamFree(stream);
    return bytes;
}

// A TOC's tracks and titles are read by our own reader where its lines put them
// (media/tocimage.h); libcdio never opens a TOC.
DiscContents readToc(const QString& tocPath) {
    DiscContents disc;
    const QByteArray toc = readSheet(tocPath, "TOC", &disc.problem);
    if (!disc.problem.isEmpty())
        return disc;
    const QByteArray folder = QFile::encodeName(QFileInfo(tocPath).absolutePath());
    TocImage image;
    if (!ParseTocImage(toc, folder, tocFileLength, &image, &disc.problem))
        return disc;
    disc.title = DecodeCdText(image.titles.value(0));
    int audio = 0;
    for (const TocTrack& t : image.tracks) {
        if (!t.audio)
            continue;
        ++audio;
        CdTrack track;
        track.number = t.number;
        track.fileName = trackFileName(t.number, DecodeCdText(image.titles.value(t.number)));
        qint64 bytes = 0;
        disc.key += QStringLiteral("%1:").arg(t.number);
        for (const TocPiece& p : t.pieces) {
            track.spans << CdFileSpan{p.file, p.offset, p.bytes, p.bigEndian, p.decoded};
            bytes += p.bytes;
            disc.key += QStringLiteral("%1@%2+%3%4/%5;")
                            .arg(QString::fromLatin1(p.file))
                            .arg(p.offset)
                            .arg(p.bytes)
                            .arg(p.bigEndian ? "b"
                                 : p.decoded ? "d"
                                             : "")
                            .arg(fileSize(p.file));
        }
        if (bytes < 4) {
            disc.notes << QStringLiteral("track %1: it holds no audio").arg(t.number);
            continue;
        }
        disc.tracks << track;
    }
    explainNoTracks(&disc, audio);
    return disc;
}

// An NRG image's tracks are read from the image by our own reader, where its table puts
// them: libcdio's table of a track-at-once image holds gaps that the file does not, and
// its reads there succeed without reading. The CD-TEXT comes from the same reader, so
// libcdio never sees an NRG image (media/nrgimage.h says why).
DiscContents readNrg(const QString& path) {
    DiscContents disc;
    if (!QFileInfo(path).isFile()) {
        disc.problem = QStringLiteral("the file is missing");
        return disc;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        disc.problem = QStringLiteral("it can not be read: %1").arg(file.errorString());
        return disc;
    }
    const qint64 size = file.size();
    const qint64 tailBytes = std::min<qint64>(size, kNrgMaxTableBytes + 12);
    QByteArray tail;
    if (file.seek(size - tailBytes))
        tail = file.read(tailBytes);
    if (tail.size() != tailBytes) {
        disc.problem = QStringLiteral("it can not be read: %1").arg(file.errorString());
        return disc;
    }
    NrgImage image;
    if (!ParseNrgImage(tail, size, &image, &disc.problem))
        return disc;
    disc.title = DecodeCdText(image.titles.value(0));
    int audio = 0;
    for (const NrgTrack& t : image.tracks) {
        if (!t.audio)
            continue;
        ++audio;
        const QString label = QStringLiteral("track %1: ").arg(t.number);
        if (!t.problem.isEmpty() || t.bytes < 4) {
            disc.notes << label + (t.problem.isEmpty() ? QStringLiteral("it holds no audio")
                                                       : t.problem);
            continue;
        }
        CdTrack track;
        track.number = t.number;
        track.fileName = trackFileName(t.number, DecodeCdText(image.titles.value(t.number)));
        track.spans << CdFileSpan{QFile::encodeName(path), t.offset, t.bytes, false};
        disc.key += QStringLiteral("%1@%2+%3;").arg(t.number).arg(t.offset).arg(t.bytes);
        disc.tracks << track;
    }
    explainNoTracks(&disc, audio);
    return disc;
}

// Where a file a sheet names is: as named, else the one file there of that name in
// another letter case (sheets made on Windows name "DISC.BIN" for disc.bin), else for a
// Windows path its last part beside the sheet. found false when it is nowhere; path is
// then where it should be, and problem says where it was looked for.
struct CueFileFound {
    QString path;
    QString problem;
    bool found = false;
};

CueFileFound findCueFile(const QString& sheetFolder, const QString& name) {
    CueFileFound out;
    const QVector<CueFilePlace> places = CueFilePlaces(sheetFolder, name, &out.problem);
    if (places.isEmpty())
        return out;
    QStringList looked;
    for (const CueFilePlace& place : places) {
        const QString exact = place.folder + QLatin1Char('/') + place.fileName;
        if (QFileInfo::exists(exact)) {
            out.path = exact;
            out.found = true;
            return out;
        }
        looked << exact;
        QStringList matches;
        for (const QString& entry :
             QDir(place.folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (entry.compare(place.fileName, Qt::CaseInsensitive) == 0)
                matches << entry;
        }
        if (matches.size() > 1) {
            matches.sort();
            out.problem = QStringLiteral("\"%1\" is ambiguous: %2 holds %3")
                              .arg(name, place.folder, matches.join(QStringLiteral(", ")));
            return out;
        }
        if (matches.size() == 1) {
            out.path = place.folder + QLatin1Char('/') + matches.first();
            out.found = true;
            return out;
        }
    }
    out.path = looked.first();
    out.problem = QStringLiteral("\"%1\" is missing: no %2 (in any letter case)")
                      .arg(name, looked.join(QStringLiteral(" or ")));
    return out;
}

DiscContents readCue(const QString& cuePath) {
    DiscContents disc;
    const QByteArray text = readSheet(cuePath, "CUE sheet", &disc.problem);
    if (!disc.problem.isEmpty())
        return disc;
    CueSheet sheet;
    QString error;
    if (!ParseCueSheet(text, &sheet, &error)) {
        disc.problem = error;
        return disc;
    }
    disc.title = sheet.title.trimmed();
    const QString folder = QFileInfo(cuePath).absolutePath();
    QVector<CueFileFound> files;
    for (const CueFile& f : sheet.files)
        files << findCueFile(folder, f.name);
    QString firstProblem;
    int audio = 0;
    bool anyReadable = false;
    for (int t = 0; t < sheet.tracks.size(); ++t) {
        const CueTrack& ct = sheet.tracks[t];
        if (!ct.audio)
            continue;
        ++audio;
        const QString label = QStringLiteral("track %1").arg(ct.number);
        const QVector<CueSpan> spans = CueTrackSpans(sheet, t);
        if (spans.isEmpty()) {
            disc.notes << label + QStringLiteral(": files of type %1 are not read")
                                      .arg(QString::fromLatin1(sheet.files[ct.file].type));
            continue;
        }
        CdTrack track;
        track.number = ct.number;
        track.fileName = trackFileName(ct.number, ct.title);
        QString problem;
        for (const CueSpan& s : spans) {
            const CueFileFound& found = files[s.file];
            if (found.path.isEmpty()) {
                problem = found.problem;
                break;
            }
            track.spans << CdFileSpan{QFile::encodeName(found.path), s.offset, s.bytes,
                                      sheet.files[s.file].type == "MOTOROLA"};
        }
        if (!problem.isEmpty()) {
            disc.notes << label + QStringLiteral(": ") + problem;
            continue;
        }
        // What can be told without reading: whether the first stretch is there.
        const CdFileSpan& head = track.spans.first();
        const QFileInfo fi(files[spans.first().file].path);
        QString missing;
        if (!files[spans.first().file].found)
            missing = files[spans.first().file].problem;
        else if (!fi.isFile())
            missing = QStringLiteral("\"%1\" is not a regular file").arg(fi.fileName());
        else if (fi.size() <= head.offset)
            missing = QStringLiteral("\"%1\" ends before this track").arg(fi.fileName());
        else if (head.bytes >= 0 && fi.size() < head.offset + head.bytes)
            disc.notes << label +
                              QStringLiteral(": \"%1\" ends inside this track").arg(fi.fileName());
        if (missing.isEmpty())
            anyReadable = true;
        else
            disc.notes << label + QStringLiteral(": ") + missing;
        if (firstProblem.isEmpty())
            firstProblem = missing;
        disc.key += QStringLiteral("%1:").arg(ct.number);
        for (const CdFileSpan& s : track.spans) {
            disc.key += QStringLiteral("%1@%2+%3/%4;")
                            .arg(QFile::decodeName(s.path))
                            .arg(s.offset)
                            .arg(s.bytes)
                            .arg(fileSize(s.path));
        }
        disc.tracks << track;
    }
    if (!explainNoTracks(&disc, audio) && !anyReadable)
        disc.problem = firstProblem;
    return disc;
}

class CdVolumeRegistry {
public:
    ~CdVolumeRegistry() {
        for (CdFolderVolume& v : m_volumes)
            dropVolume(v);
        m_retired.clear();
    }

    // Drives with an audio disc, then images, then folders.
    QStringList list() {
        QStringList roots;
        QSet<QString> seen;
        QStringList problems;
        m_names.clear();
        for (const QString& dev : audioDrives())
            addFolderVolume(dev, SourceKind::Drive, &roots, &seen);
        for (const QString& image : imageSources()) {
            if (m_dropped.contains(image))
                continue;
            const QString lower = image.toLower();
            QString problem;
            if (lower.endsWith(QLatin1String(".cue")))
                problem = addFolderVolume(image, SourceKind::CueImage, &roots, &seen);
            else if (lower.endsWith(QLatin1String(".toc")))
                problem = addFolderVolume(image, SourceKind::TocImage, &roots, &seen);
            else if (lower.endsWith(QLatin1String(".nrg")))
                problem = addFolderVolume(image, SourceKind::NrgImage, &roots, &seen);
            else
                problem = report(image, QStringLiteral("only CUE, TOC and NRG images are read"));
            if (!problem.isEmpty())
                problems << image + QStringLiteral(": ") + problem;
        }
        for (const QString& folder : colonList(qEnvironmentVariable("QUAVORO_CD_FOLDERS"))) {
            const QString abs = QFileInfo(folder).absoluteFilePath();
            if (m_dropped.contains(abs) || !QFileInfo(abs).isDir() || !QFileInfo(abs).isReadable())
                continue;
            roots << abs;
            seen.insert(abs);
            m_names.insert(abs, abs);
        }
        // A disc that went takes its folder with it.
        for (auto it = m_volumes.begin(); it != m_volumes.end();) {
            if (!seen.contains(it->root)) {
                dropVolume(*it);
                it = m_volumes.erase(it);
            } else {
                ++it;
            }
        }
        nameVolumes(roots);
        m_problems = problems;
        pruneRetired();
        return roots;
    }

    QString name(const QString& root) const { return m_names.value(root, root); }

    QStringList problems() const { return m_problems; }

    int ejectFirst() {
        const QStringList roots = list();
        if (roots.isEmpty())
            return 1;
        const QString root = roots.first();
        for (auto it = m_volumes.begin(); it != m_volumes.end(); ++it) {
            if (it->root != root)
                continue;
            if (it->kind == SourceKind::Drive) {
                const driver_return_code_t rc =
                    cdio_eject_media_drive(QFile::encodeName(it->source).constData());
                if (rc != DRIVER_OP_SUCCESS) {
                    std::printf("FSEjectVolumeSync returned %ld\n", long(rc));
                    std::fflush(stdout);
                    return int(rc);
                }
            } else {
                m_dropped.insert(it->source);
            }
            dropVolume(*it);
            m_volumes.erase(it);
            return 0;
        }
        m_dropped.insert(root); // a plain folder
        return 0;
    }

    std::shared_ptr<CdTrackJob> start(const QString& path) {
        CdFolderVolume* vol = nullptr;
        CdTrack* t = find(path, &vol);
        if (!t)
            return CdTrackJob::Finished(true, QString());
        pruneRetired();
        if (t->job) {
            if (!t->job->IsFinished() && !t->job->CancelRequested())
                return t->job;
            if (t->job->Succeeded() && QFileInfo(path).size() > 0)
                return t->job;
            retire(t->job);
        }
        t->job = std::make_shared<CdTrackJob>(reader(*vol, *t),
                                              vol->root + QLatin1Char('/') + t->fileName);
        return t->job;
    }

    std::unique_ptr<CdTrackReader> open(const QString& path) {
        CdFolderVolume* vol = nullptr;
        CdTrack* t = find(path, &vol);
        return t ? reader(*vol, *t) : nullptr;
    }

private:
    CdTrack* find(const QString& path, CdFolderVolume** volume) {
        const QFileInfo fi(path);
        const QString dir = fi.absolutePath();
        for (CdFolderVolume& vol : m_volumes) {
            if (vol.root != dir)
                continue;
            for (CdTrack& t : vol.tracks) {
                if (t.fileName == fi.fileName()) {
                    *volume = &vol;
                    return &t;
                }
            }
        }
        return nullptr;
    }

    static std::unique_ptr<CdTrackReader> reader(const CdFolderVolume& vol, const CdTrack& t) {
        // Only a drive is read through libcdio; an image, from the files its own reader
        // names.
        if (vol.kind != SourceKind::Drive)
            return MakeFileSpanReader(t.spans);
        return MakeCdioTrackReader(vol.cdioSource, false, t.first, t.last);
    }

    void retire(std::shared_ptr<CdTrackJob>& job) {
        job->Cancel();
        m_retired.push_back(std::move(job));
        job.reset();
    }

    // Jobs that still run are kept until they end, so dropping one never waits here.
    void pruneRetired() {
        for (auto it = m_retired.begin(); it != m_retired.end();) {
            if ((*it)->IsFinished())
                it = m_retired.erase(it);
            else
                ++it;
        }
    }

    // Stops the volume's reads (waiting for each to end its block) and removes its folder.
    void dropVolume(CdFolderVolume& vol) {
        for (CdTrack& t : vol.tracks) {
            if (t.job)
                t.job->Cancel();
        }
        for (CdTrack& t : vol.tracks) {
            if (t.job)
                t.job->Wait();
            t.job.reset();
        }
        for (auto& job : m_retired)
            job->Wait();
        m_retired.clear();
        QDir(vol.root).removeRecursively();
    }

    static QStringList audioDrives() {
        QStringList out;
        char** devices = cdio_get_devices_with_cap(nullptr, CDIO_FS_AUDIO, false);
        if (!devices)
            return out;
        for (char** d = devices; *d; ++d)
            out << QFile::decodeName(*d);
        cdio_free_device_list(devices);
        return out;
    }

    static QStringList imageSources() {
        QStringList out;
        if (g_settings)
            out << colonList(g_settings->value(QStringLiteral("Quavoro 3/CDImages")).toString());
        out << colonList(qEnvironmentVariable("QUAVORO_CD_IMAGES"));
        for (QString& s : out)
            s = QFileInfo(s).absoluteFilePath();
        out.removeDuplicates();
        return out;
    }

    // A source's place in the run's folder (its volume's folder); empty, with *error, when
    // the run's folder cannot be made.
    QString placeFor(const QString& source, QString* error) {
        const QString run = m_run.Path(GetDefaultFilePath(QStringLiteral("Temp")), error);
        if (run.isEmpty())
            return QString();
        const QByteArray hash =
            QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        return run + QLatin1Char('/') + QString::fromLatin1(hash);
    }

    // Logs what is wrong with a source once, and again only when it changes; returns
    // problem.
    QString report(const QString& source, const QString& problem,
                   const QStringList& notes = QStringList()) {
        const QString text = problem + QLatin1Char('|') + notes.join(QLatin1Char(';'));
        if (m_reported.value(source) == text)
            return problem;
        m_reported.insert(source, text);
        if (!problem.isEmpty())
            qWarning().noquote() << "Audio CD: can not open" << source << "-" << problem;
        for (const QString& note : notes)
            qWarning().noquote() << "Audio CD:" << source << "-" << note;
        return problem;
    }

    // Returns why the source is no volume; empty when it was added.
    QString addFolderVolume(const QString& source, SourceKind kind, QStringList* roots,
                            QSet<QString>* seen) {
        QString error;
        const QString place = placeFor(source, &error);
        if (place.isEmpty()) {
            if (kind != SourceKind::Drive)
                report(source, error);
            return error;
        }
        DiscContents disc;
        switch (kind) {
        case SourceKind::Drive:
            disc = readThroughCdio(source, DRIVER_DEVICE,
                                   QStringLiteral("the drive can not be opened"));
            break;
        case SourceKind::TocImage:
            disc = readToc(source);
            break;
        case SourceKind::NrgImage:
            disc = readNrg(source);
            break;
        case SourceKind::CueImage:
            disc = readCue(source);
            break;
        }
        if (kind != SourceKind::Drive)
            report(source, disc.problem, disc.notes);
        if (!disc.problem.isEmpty())
            return disc.problem;
        CdFolderVolume* vol = nullptr;
        for (CdFolderVolume& v : m_volumes) {
            if (v.source == source)
                vol = &v;
        }
        if (vol && vol->tocKey != disc.key) {
            dropVolume(*vol); // another disc in the same drive, or a changed image
            vol->tracks.clear();
        }
        if (!vol) {
            m_volumes.push_back(
                CdFolderVolume{source, kind, place, QString(), QString(), QString(), {}});
            vol = &m_volumes.back();
        }
        vol->cdioSource = disc.cdioSource;
        if (vol->tracks.isEmpty()) {
            if (!QDir().mkpath(vol->root))
                return QStringLiteral("the folder %1 can not be made").arg(vol->root);
            for (const CdTrack& t : disc.tracks) {
                QFile placeholder(vol->root + QLatin1Char('/') + t.fileName);
                if (!placeholder.exists() && !placeholder.open(QIODevice::WriteOnly))
                    return QStringLiteral("%1 can not be made: %2")
                        .arg(placeholder.fileName(), placeholder.errorString());
            }
            vol->tracks = disc.tracks;
            vol->tocKey = disc.key;
        }
        vol->title = disc.title;
        *roots << vol->root;
        seen->insert(vol->root);
        return QString();
    }

    void nameVolumes(const QStringList& roots) {
        QHash<QString, QString> plain; // root -> file name or device
        for (const CdFolderVolume& v : m_volumes) {
            const QString file =
                v.kind == SourceKind::Drive ? v.source : QFileInfo(v.source).fileName();
            plain.insert(v.root, file);
            m_names.insert(v.root, v.title.isEmpty() ? file : v.title);
        }
        QHash<QString, int> uses;
        for (const QString& r : roots)
            ++uses[m_names.value(r)];
        for (const QString& r : roots) {
            if (uses.value(m_names.value(r)) > 1 && plain.contains(r) &&
                m_names.value(r) != plain.value(r))
                m_names.insert(r, m_names.value(r) + QStringLiteral(" (") + plain.value(r) +
                                      QLatin1Char(')'));
        }
    }

    CdRunFolder m_run; // outlives the volumes in it
    QVector<CdFolderVolume> m_volumes;
    QSet<QString> m_dropped; // ejected images and folders
    QHash<QString, QString> m_names;
    QHash<QString, QString> m_reported;
    QStringList m_problems;
    std::vector<std::shared_ptr<CdTrackJob>> m_retired; // cancelled, maybe still running
};

CdVolumeRegistry& registry() {
    static CdVolumeRegistry r;
    static const bool quiet = [] {
        cdio_loglevel_default = CDIO_LOG_ERROR;
        return true;
    }();
    Q_UNUSED(quiet);
    return r;
}

} // namespace

bool isAudioCDAvailable() {
    return !registry().list().isEmpty();
}

QStringList getAudioCDFSVolumeList() {
    return registry().list();
}

QString getAudioCDVolumeName(const QString& root) {
    return registry().name(root);
}

QStringList getAudioCDImageProblems() {
    return registry().problems();
}

int ejectAudioCD() {
    return registry().ejectFirst();
}

std::shared_ptr<CdTrackJob> StartAudioCDTrack(const QString& path) {
    return registry().start(path);
}

std::unique_ptr<CdTrackReader> OpenAudioCDTrackReader(const QString& path) {
    return registry().open(path);
}

int RemoveAudioCDFoldersOfEndedRuns() {
    return RemoveEndedAudioCDFolders(GetDefaultFilePath(QStringLiteral("Temp")));
}
