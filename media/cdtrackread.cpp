#include "media/cdtrackread.h"

#include "platform/audiolib.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cdio/cdio.h>
#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<void (*)()> g_readHook{nullptr};

void callReadHook() {
    if (auto hook = g_readHook.load())
        hook();
}

QString seconds(qint64 bytes) {
    return QString::number(double(bytes) / kCdBytesPerSecond, 'f', 1);
}

class FileSpanReader : public CdTrackReader {
public:
    explicit FileSpanReader(const QVector<CdFileSpan>& spans) : m_spans(spans) {
        m_expected = 0;
        for (const CdFileSpan& s : spans) {
            qint64 bytes = s.bytes;
            if (bytes < 0 && !s.decoded && !s.path.isEmpty()) {
                struct stat st {};
                bytes = ::stat(s.path.constData(), &st) == 0 && S_ISREG(st.st_mode)
                            ? std::max<qint64>(0, qint64(st.st_size) - s.offset)
                            : -1;
            }
            if (bytes < 0) {
                m_expected = -1;
                break;
            }
            m_expected += bytes - bytes % 4;
        }
    }
    ~FileSpanReader() override { closeFile(); }

    qint64 ExpectedBytes() const override { return m_expected; }

    qint64 Read(char* buffer, qint64 maxBytes) override {
        callReadHook();
        qint64 total = 0;
        while (total < maxBytes && m_span < m_spans.size() && m_problem.isEmpty()) {
            const CdFileSpan& s = m_spans[m_span];
            if (!m_open && !openSpan(s))
                break;
            const qint64 want = std::min(maxBytes - total, m_spanBytes - m_inSpan);
            qint64 got = 0;
            if (want > 0 && s.path.isEmpty()) {
                std::memset(buffer + total, 0, size_t(want));
                got = want;
            } else if (want > 0 && s.decoded) {
                got = readDecoded(buffer + total, want);
            } else if (want > 0) {
                got = ::pread(m_fd, buffer + total, size_t(want), off_t(s.offset + m_inSpan));
                if (got < 0) {
                    m_problem = QStringLiteral("\"%1\" could not be read: %2")
                                    .arg(fileName(s), QString::fromLocal8Bit(std::strerror(errno)));
                    break;
                }
            }
            if (s.bigEndian) {
                // MOTOROLA images and cdrdao's raw files hold big-endian samples; offsets
                // are whole frames.
                char* p = buffer + total;
                for (qint64 i = 0; i + 1 < got; i += 2)
                    std::swap(p[i], p[i + 1]);
            }
            m_inSpan += got;
            total += got;
            if (got < want) {
                // The file ends inside a stretch the sheet gives this track.
                m_problem = m_read + total == 0
                                ? QStringLiteral("\"%1\" ends before this track").arg(fileName(s))
                                : QStringLiteral("\"%1\" ends inside this track").arg(fileName(s));
            }
            if (m_inSpan >= m_spanBytes || !m_problem.isEmpty()) {
                closeFile();
                ++m_span;
                m_inSpan = 0;
            }
        }
        total -= total % 4;
        if (total == 0 && m_read == 0 && m_problem.isEmpty())
            m_problem = QStringLiteral("the image holds no audio for this track");
        m_read += total;
        return total;
    }

private:
    static QString fileName(const CdFileSpan& s) {
        return QFile::decodeName(s.path.mid(s.path.lastIndexOf('/') + 1));
    }

    // Up to want bytes of the open decoded file's samples; fewer at its end.
    qint64 readDecoded(char* buffer, qint64 want) {
        qint64 got = 0;
        while (got < want) {
            const DWORD n = BASS_ChannelGetData(m_stream, buffer + got, DWORD(want - got));
            if (n == DWORD(-1) || n == 0)
                break;
            got += n;
        }
        return got;
    }

    // A sound file, positioned at the span's first sample. Its samples are taken as they
    // are: a disc's are 16-bit stereo at 44.1 kHz, and nothing here resamples.
    bool openDecoded(const CdFileSpan& s) {
        struct stat st {};
        const bool found = ::stat(s.path.constData(), &st) == 0;
        if (!found || !S_ISREG(st.st_mode)) {
            m_problem = found ? QStringLiteral("\"%1\" is not a regular file").arg(fileName(s))
                              : QStringLiteral("\"%1\" is missing").arg(fileName(s));
            return false;
        }
        m_stream = BASS_StreamCreateFile(FALSE, s.path.constData(), 0, 0, BASS_STREAM_DECODE);
        BASS_CHANNELINFO info{};
        if (!m_stream || !BASS_ChannelGetInfo(m_stream, &info)) {
            m_problem = QStringLiteral("\"%1\" can not be decoded").arg(fileName(s));
            closeFile();
            return false;
        }
        if (info.freq != 44100 || info.chans != 2) {
            m_problem = QStringLiteral("\"%1\" is not stereo at 44.1 kHz").arg(fileName(s));
            closeFile();
            return false;
        }
        const QWORD length = BASS_ChannelGetLength(m_stream, BASS_POS_BYTE);
        const qint64 available =
            length == QWORD(-1) ? 0 : std::max<qint64>(0, qint64(length) - s.offset);
        m_spanBytes = s.bytes >= 0 ? s.bytes : available & ~qint64(3);
        if (available <= 0 || !BASS_ChannelSetPosition(m_stream, QWORD(s.offset), BASS_POS_BYTE)) {
            m_problem = m_read == 0
                            ? QStringLiteral("\"%1\" ends before this track").arg(fileName(s))
                            : QStringLiteral("\"%1\" ends inside this track").arg(fileName(s));
            closeFile();
            return false;
        }
        m_open = true;
        return true;
    }

    bool openSpan(const CdFileSpan& s) {
        if (s.path.isEmpty()) {
            m_spanBytes = std::max<qint64>(0, s.bytes);
            m_open = true;
            return true;
        }
        if (s.decoded)
            return openDecoded(s);
        // Non-blocking, so a FIFO in the sheet's place cannot hold the reader.
        m_fd = ::open(s.path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) {
            m_problem = errno == ENOENT
                            ? QStringLiteral("\"%1\" is missing").arg(fileName(s))
                            : QStringLiteral("\"%1\" can not be opened: %2")
                                  .arg(fileName(s), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            m_problem = QStringLiteral("\"%1\" is not a regular file").arg(fileName(s));
            closeFile();
            return false;
        }
        // A stretch up to the file's end takes what is there, in whole frames.
        m_spanBytes = s.bytes >= 0
                          ? s.bytes
                          : std::max<qint64>(0, qint64(st.st_size) - s.offset) & ~qint64(3);
        if (s.bytes < 0 && m_spanBytes == 0 && m_read == 0) {
            m_problem = QStringLiteral("\"%1\" ends before this track").arg(fileName(s));
            closeFile();
            return false;
        }
        m_open = true;
        return true;
    }

    void closeFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (m_stream)
            BASS_StreamFree(m_stream);
        m_stream = 0;
        m_open = false;
    }

    QVector<CdFileSpan> m_spans;
    qint64 m_expected = -1;
    int m_span = 0;
    qint64 m_spanBytes = 0; // of the open stretch
    qint64 m_inSpan = 0;
    qint64 m_read = 0;
    int m_fd = -1;
    HSTREAM m_stream = 0; // a decoded span's
    bool m_open = false;  // the span m_span is open
};

struct CdioCloser {
    void operator()(CdIo_t* p) const {
        if (p)
            cdio_destroy(p);
    }
};

class CdioTrackReader : public CdTrackReader {
public:
    CdioTrackReader(const QString& source, bool image, int first, int last)
        : m_source(source), m_image(image), m_first(first), m_next(first), m_last(last) {}

    qint64 ExpectedBytes() const override { return qint64(m_last - m_first + 1) * kCdSectorBytes; }

    qint64 Read(char* buffer, qint64 maxBytes) override {
        callReadHook();
        if (!m_problem.isEmpty() || m_next > m_last)
            return 0;
        if (!m_cdio && !open())
            return 0;
        const int sectors = int(std::min<qint64>(maxBytes / kCdSectorBytes, m_last - m_next + 1));
        if (sectors <= 0)
            return 0;
        int good = readSectors(buffer, m_next, sectors);
        if (good == sectors) {
            m_next += sectors;
            return qint64(sectors) * kCdSectorBytes;
        }
        if (good < 0) {
            // Keep what can be read up to the sector that fails.
            good = 0;
            while (good < sectors &&
                   readSectors(buffer + qint64(good) * kCdSectorBytes, m_next + good, 1) == 1)
                ++good;
            m_problem = QStringLiteral("sector %1 could not be read").arg(m_next + good);
        } else {
            m_problem = QStringLiteral("sector %1 could not be read: the read left it empty")
                            .arg(m_next + good);
        }
        m_next += good;
        return qint64(good) * kCdSectorBytes;
    }

private:
    // The sectors from lsn on that a read filled: count, or the ones before the first it
    // left as it was (some libcdio image drivers report success there); -1 when the read
    // failed. Each sector is marked before the read, so what it did not fill is never
    // taken for audio.
    int readSectors(char* buffer, int lsn, int count) {
        const QByteArray& mark = unreadMark();
        for (int i = 0; i < count; ++i)
            std::memcpy(buffer + qint64(i) * kCdSectorBytes, mark.constData(), kCdSectorBytes);
        if (cdio_read_audio_sectors(m_cdio.get(), buffer, lsn, uint32_t(count)) !=
            DRIVER_OP_SUCCESS)
            return -1;
        // A sector whose end still holds the mark was not read (in whole).
        constexpr int kTail = 64;
        const int from = kCdSectorBytes - kTail;
        for (int i = 0; i < count; ++i) {
            if (std::memcmp(buffer + qint64(i) * kCdSectorBytes + from, mark.constData() + from,
                            kTail) == 0)
                return i;
        }
        return count;
    }

    // Bytes no audio holds by chance: a fixed pseudo-random sector.
    static const QByteArray& unreadMark() {
        static const QByteArray mark = [] {
            QByteArray m(kCdSectorBytes, Qt::Uninitialized);
            quint32 x = 0x9e3779b9u;
            for (char& c : m) {
                x = x * 1664525u + 1013904223u;
                c = char(x >> 24);
            }
            return m;
        }();
        return mark;
    }

    bool open() {
        // libcdio is given no TOC (media/tocimage.h says why): an image is an NRG.
        const driver_id_t driver = m_image ? DRIVER_NRG : DRIVER_DEVICE;
        m_cdio.reset(cdio_open(QFile::encodeName(m_source).constData(), driver));
        if (!m_cdio)
            m_problem = QStringLiteral("\"%1\" can not be opened").arg(m_source);
        return bool(m_cdio);
    }

    QString m_source;
    bool m_image;
    int m_first;
    int m_next;
    int m_last;
    std::unique_ptr<CdIo_t, CdioCloser> m_cdio;
};

} // namespace

std::unique_ptr<CdTrackReader> MakeFileSpanReader(const QVector<CdFileSpan>& spans) {
    return std::make_unique<FileSpanReader>(spans);
}

std::unique_ptr<CdTrackReader> MakeCdioTrackReader(const QString& source, bool image, int first,
                                                   int last) {
    return std::make_unique<CdioTrackReader>(source, image, first, last);
}

void SetCdReadHookForTests(void (*hook)()) {
    g_readHook.store(hook);
}

CdTrackJob::CdTrackJob(std::unique_ptr<CdTrackReader> reader, const QString& target)
    : m_reader(std::move(reader)), m_target(target) {
    m_expected = m_reader->ExpectedBytes();
    m_thread = std::thread([this] { run(); });
}

std::shared_ptr<CdTrackJob> CdTrackJob::Finished(bool ok, const QString& error,
                                                 const QString& warning) {
    std::shared_ptr<CdTrackJob> job(new CdTrackJob);
    job->finish(ok, error, warning);
    return job;
}

CdTrackJob::~CdTrackJob() {
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

bool CdTrackJob::IsFinished() const {
    return m_finished.load();
}

double CdTrackJob::Progress() const {
    if (m_finished.load())
        return 1.0;
    if (m_expected <= 0)
        return 0.0;
    return std::min(1.0, double(m_done.load()) / double(m_expected));
}

void CdTrackJob::Cancel() {
    m_cancel.store(true);
}

bool CdTrackJob::CancelRequested() const {
    return m_cancel.load();
}

bool CdTrackJob::Succeeded() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished.load() && m_ok;
}

QString CdTrackJob::ErrorText() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

QString CdTrackJob::Warning() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_warning;
}

void CdTrackJob::Wait() {
    if (m_thread.joinable())
        m_thread.join();
}

void CdTrackJob::finish(bool ok, const QString& error, const QString& warning) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ok = ok;
        m_error = error;
        m_warning = warning;
    }
    m_finished.store(true);
}

void CdTrackJob::run() {
    // Hidden, so no listing shows it, and one per job: a cancelled job still ending its
    // last read never meets the next one's file.
    static std::atomic<int> serial{0};
    const QFileInfo target(m_target);
    const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                         QStringLiteral(".%1.part").arg(++serial);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(QFile::encodeName(part).constData(), SFM_WRITE, &info);
    if (!out) {
        finish(false,
               QStringLiteral("the track could not be written to the Temp folder: %1")
                   .arg(QString::fromLocal8Bit(sf_strerror(nullptr))),
               QString());
        return;
    }
    constexpr int kSectorsPerRead = 75; // a second of audio
    std::vector<char> raw(size_t(kSectorsPerRead) * kCdSectorBytes);
    std::vector<short> samples(raw.size() / 2);
    bool written = true;
    qint64 done = 0;
    while (!m_cancel.load()) {
        const qint64 got = m_reader->Read(raw.data(), qint64(raw.size()));
        if (got <= 0 || m_cancel.load())
            break;
        const size_t count = size_t(got / 2);
        for (size_t i = 0; i < count; ++i)
            samples[i] = qFromLittleEndian<qint16>(raw.data() + 2 * i);
        const sf_count_t frames = sf_count_t(count / 2);
        if (sf_writef_short(out, samples.data(), frames) != frames) {
            written = false;
            break;
        }
        done += got;
        m_done.store(done);
    }
    const QString writeError = QString::fromLocal8Bit(sf_strerror(out));
    if (sf_close(out) != 0)
        written = false;
    const QString problem = m_reader->Problem();
    QString error;
    if (m_cancel.load())
        error = QStringLiteral("cancelled");
    else if (!written)
        error =
            QStringLiteral("the track could not be written to the Temp folder: %1").arg(writeError);
    else if (done == 0)
        error = problem.isEmpty() ? QStringLiteral("the track holds no audio") : problem;
    if (error.isEmpty()) {
        QFile::remove(m_target);
        if (!QFile::rename(part, m_target))
            error = QStringLiteral("the track could not be put in place in the Temp folder");
    }
    if (!error.isEmpty()) {
        QFile::remove(part);
        finish(false, error, QString());
        return;
    }
    QString warning;
    if (!problem.isEmpty()) {
        warning = m_expected > done ? QStringLiteral("only %1 of %2 seconds could be read: %3")
                                          .arg(seconds(done), seconds(m_expected), problem)
                                    : QStringLiteral("the reading ended after %1 seconds: %2")
                                          .arg(seconds(done), problem);
    }
    finish(true, QString(), warning);
}
