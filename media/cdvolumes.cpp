#include "media/cdvolumes.h"

#include "app/datafolders.h"
#include "app/globals.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QVector>
#include <QtEndian>

#include <cdio/cdio.h>
#include <cdio/cd_types.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <sndfile.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCdRate = 44100;
constexpr int kCdChannels = 2;
constexpr int kSectorsPerRead = 75; // one second of audio per read

struct CdTrack {
    int number = 0;
    QString fileName;
    lsn_t first = 0;
    lsn_t last = 0;
    bool extracted = false;
};

// A disc or image shown as a folder of track files.
struct CdFolderVolume {
    QString source; // device or image path
    bool image = false;
    QString root;   // the folder in the Temp data folder
    QString tocKey; // identity of the disc's table of contents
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

CdioPtr openSource(const QString& source, bool image) {
    const QByteArray path = QFile::encodeName(source);
    driver_id_t driver = DRIVER_DEVICE;
    if (image) {
        const QString lower = source.toLower();
        if (lower.endsWith(QLatin1String(".cue")))
            driver = DRIVER_BINCUE;
        else if (lower.endsWith(QLatin1String(".toc")))
            driver = DRIVER_CDRDAO;
        else if (lower.endsWith(QLatin1String(".nrg")))
            driver = DRIVER_NRG;
        else
            return nullptr;
        if (!QFileInfo(source).isFile())
            return nullptr;
    }
    return CdioPtr(cdio_open(path.constData(), driver));
}

// A title as a file name can hold it: no "/" and no control characters.
QString trackTitle(const char* cdText) {
    QString title = cdText ? QString::fromUtf8(cdText).trimmed() : QString();
    for (QChar& c : title) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('-');
    }
    if (title.isEmpty() || title.startsWith(QLatin1Char('.')))
        title = QStringLiteral("Audio Track");
    return title;
}

QVector<CdTrack> readTracks(CdIo_t* p, QString* tocKey) {
    QVector<CdTrack> tracks;
    const track_t first = cdio_get_first_track_num(p);
    const track_t count = cdio_get_num_tracks(p);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        return tracks;
    const cdtext_t* text = cdio_get_cdtext(p);
    QString key;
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
        const char* title = text ? cdtext_get_const(text, CDTEXT_FIELD_TITLE, track_t(t)) : nullptr;
        track.fileName =
            QString::number(t) + QLatin1Char(' ') + trackTitle(title) + QStringLiteral(".aiff");
        key += QStringLiteral("%1:%2-%3;").arg(t).arg(track.first).arg(track.last);
        tracks << track;
    }
    *tocKey = key;
    return tracks;
}

// Writes the track's PCM as 16-bit AIFF to a temporary name, then renames it over the
// placeholder, so a failed read never leaves a part of a track behind.
bool extractTrack(const CdFolderVolume& vol, const CdTrack& track) {
    CdioPtr p = openSource(vol.source, vol.image);
    if (!p)
        return false;
    const QString target = vol.root + QLatin1Char('/') + track.fileName;
    const QString part = target + QStringLiteral(".part");
    SF_INFO info{};
    info.samplerate = kCdRate;
    info.channels = kCdChannels;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(QFile::encodeName(part).constData(), SFM_WRITE, &info);
    if (!out)
        return false;
    std::vector<char> raw(size_t(kSectorsPerRead) * CDIO_CD_FRAMESIZE_RAW);
    std::vector<short> samples(raw.size() / 2);
    bool ok = true;
    for (lsn_t lsn = track.first; ok && lsn <= track.last; lsn += kSectorsPerRead) {
        const lsn_t n = std::min<lsn_t>(kSectorsPerRead, track.last - lsn + 1);
        if (cdio_read_audio_sectors(p.get(), raw.data(), lsn, uint32_t(n)) != DRIVER_OP_SUCCESS) {
            ok = false;
            break;
        }
        const size_t count = size_t(n) * CDIO_CD_FRAMESIZE_RAW / 2;
        for (size_t i = 0; i < count; ++i)
            samples[i] = qFromLittleEndian<qint16>(raw.data() + 2 * i);
        const sf_count_t frames = sf_count_t(count / kCdChannels);
        if (sf_writef_short(out, samples.data(), frames) != frames)
            ok = false;
    }
    if (sf_close(out) != 0)
        ok = false;
    if (ok) {
        QFile::remove(target);
        ok = QFile::rename(part, target);
    }
    if (!ok)
        QFile::remove(part);
    return ok;
}

class CdVolumeRegistry {
public:
    ~CdVolumeRegistry() {
        for (const CdFolderVolume& v : m_volumes)
            QDir(v.root).removeRecursively();
    }

    // Drives with an audio disc, then images, then folders.
    QStringList list() {
        QStringList roots;
        QSet<QString> seen;
        for (const QString& dev : audioDrives())
            addFolderVolume(dev, false, &roots, &seen);
        for (const QString& image : imageSources()) {
            if (!m_dropped.contains(image))
                addFolderVolume(image, true, &roots, &seen);
        }
        for (const QString& folder : colonList(qEnvironmentVariable("QUAVORO_CD_FOLDERS"))) {
            const QString abs = QFileInfo(folder).absoluteFilePath();
            if (m_dropped.contains(abs) || !QFileInfo(abs).isDir() || !QFileInfo(abs).isReadable())
                continue;
            roots << abs;
            seen.insert(abs);
        }
        // A disc that went takes its folder with it.
        for (auto it = m_volumes.begin(); it != m_volumes.end();) {
            if (!seen.contains(it->root)) {
                QDir(it->root).removeRecursively();
                it = m_volumes.erase(it);
            } else {
                ++it;
            }
        }
        return roots;
    }

    int ejectFirst() {
        const QStringList roots = list();
        if (roots.isEmpty())
            return 1;
        const QString root = roots.first();
        for (auto it = m_volumes.begin(); it != m_volumes.end(); ++it) {
            if (it->root != root)
                continue;
            const CdFolderVolume vol = *it;
            if (!vol.image) {
                const driver_return_code_t rc =
                    cdio_eject_media_drive(QFile::encodeName(vol.source).constData());
                if (rc != DRIVER_OP_SUCCESS) {
                    std::printf("FSEjectVolumeSync returned %ld\n", long(rc));
                    std::fflush(stdout);
                    return int(rc);
                }
            } else {
                m_dropped.insert(vol.source);
            }
            QDir(vol.root).removeRecursively();
            m_volumes.erase(it);
            return 0;
        }
        m_dropped.insert(root); // a plain folder
        return 0;
    }

    bool prepare(const QString& path) {
        const QFileInfo fi(path);
        const QString dir = fi.absolutePath();
        for (CdFolderVolume& vol : m_volumes) {
            if (vol.root != dir)
                continue;
            for (CdTrack& t : vol.tracks) {
                if (t.fileName != fi.fileName())
                    continue;
                if (t.extracted && QFileInfo(path).size() > 0)
                    return true;
                t.extracted = extractTrack(vol, t);
                qDebug() << "extract CD track" << path << t.extracted;
                return t.extracted;
            }
        }
        return true;
    }

private:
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

    QString folderFor(const QString& source) const {
        const QByteArray hash =
            QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        return GetDefaultFilePath(QStringLiteral("Temp")) + QStringLiteral("/AudioCD-") +
               QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
               QString::fromLatin1(hash);
    }

    void addFolderVolume(const QString& source, bool image, QStringList* roots,
                         QSet<QString>* seen) {
        CdioPtr p = openSource(source, image);
        if (!p)
            return;
        QString key;
        QVector<CdTrack> tracks = readTracks(p.get(), &key);
        if (tracks.isEmpty())
            return;
        CdFolderVolume* vol = nullptr;
        for (CdFolderVolume& v : m_volumes) {
            if (v.source == source)
                vol = &v;
        }
        if (vol && vol->tocKey != key) {
            QDir(vol->root).removeRecursively(); // another disc in the same drive
            vol->tracks.clear();
        }
        if (!vol) {
            m_volumes.push_back(CdFolderVolume{source, image, folderFor(source), QString(), {}});
            vol = &m_volumes.back();
        }
        if (vol->tracks.isEmpty()) {
            if (!QDir().mkpath(vol->root))
                return;
            for (const CdTrack& t : tracks) {
                QFile placeholder(vol->root + QLatin1Char('/') + t.fileName);
                if (!placeholder.exists() && !placeholder.open(QIODevice::WriteOnly))
                    return;
            }
            vol->tracks = tracks;
            vol->tocKey = key;
        }
        *roots << vol->root;
        seen->insert(vol->root);
    }

    QVector<CdFolderVolume> m_volumes;
    QSet<QString> m_dropped; // ejected images and folders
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

int ejectAudioCD() {
    return registry().ejectFirst();
}

bool PrepareAudioCDTrack(const QString& path) {
    return registry().prepare(path);
}
