#pragma once
// Reading one audio track of a disc or an image, and extracting it into a file in the
// background. The volume layer (cdvolumes.h) makes the readers on the GUI thread; a reader
// is then used by one thread at a time.
//
// Audio is as on the disc: 16-bit little-endian stereo frames at 44100 Hz, 2352 bytes
// (588 frames) per sector.

#include "media/pendingsource.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

constexpr int kCdSectorBytes = 2352;
constexpr int kCdBytesPerSecond = 44100 * 4;

class CdTrackReader {
public:
    virtual ~CdTrackReader() = default;
    // Bytes the track should hold; -1 when only reading to its end tells.
    virtual qint64 ExpectedBytes() const = 0;
    // Reads up to maxBytes (a multiple of 2352) into buffer: the bytes read, whole frames;
    // 0 when nothing more can be read. Problem() then says why the track ended early or
    // could not be read at all; it stays empty at the track's true end.
    virtual qint64 Read(char* buffer, qint64 maxBytes) = 0;
    QString Problem() const { return m_problem; }

protected:
    QString m_problem;
};

// A stretch of a raw image file: path, first byte, length (-1: to the end of the file),
// and the sample byte order. decoded: a sound file (WAV...) read through the audio
// library, offset and bytes counting its samples as 16-bit stereo. An empty path is
// silence of a known length. The path is the file system's bytes, opened as they are: a
// TOC may name a file by bytes that are not UTF-8, which a QString would not keep.
struct CdFileSpan {
    QByteArray path;
    qint64 offset = 0;
    qint64 bytes = -1;
    bool bigEndian = false;
    bool decoded = false;
};

// Reads a track laid out in stretches of image files. Only regular files are opened,
// read-only. A file that ends inside a stretch of known length cuts the track there; a
// decoded file must hold 16-bit-compatible stereo at 44.1 kHz.
std::unique_ptr<CdTrackReader> MakeFileSpanReader(const QVector<CdFileSpan>& spans);

// Reads sectors first..last of a disc in a drive or, image true, of an NRG image through
// libcdio.
std::unique_ptr<CdTrackReader> MakeCdioTrackReader(const QString& source, bool image, int first,
                                                   int last);

// Tests: called by every reader before each read, on the reading thread, so a test can
// make reading slow or hold it. nullptr (the default) for none.
void SetCdReadHookForTests(void (*hook)());

// One track being written as a 16-bit AIFF at target, on a thread of its own: through a
// hidden part file beside it, renamed over target once complete, so a failed or
// cancelled read leaves target as it was. A track that could be read only in part is
// written with what was read and says so in Warning().
class CdTrackJob : public PendingSource {
public:
    CdTrackJob(std::unique_ptr<CdTrackReader> reader, const QString& target);
    // A job that is over before it began: the file is there (ok) or cannot be made.
    static std::shared_ptr<CdTrackJob> Finished(bool ok, const QString& error,
                                                const QString& warning = QString());
    // Cancels and waits for the thread.
    ~CdTrackJob() override;

    bool IsFinished() const override;
    double Progress() const override;
    void Cancel() override;
    bool Succeeded() const override;
    QString ErrorText() const override;
    bool CancelRequested() const;
    // Any thread: why the written track is shorter than the disc says; empty when whole.
    QString Warning() const;
    // Blocks until the job is finished.
    void Wait();

    CdTrackJob(const CdTrackJob&) = delete;
    CdTrackJob& operator=(const CdTrackJob&) = delete;

private:
    CdTrackJob() = default;
    void run();
    void finish(bool ok, const QString& error, const QString& warning);

    std::unique_ptr<CdTrackReader> m_reader;
    QString m_target;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    std::atomic<qint64> m_done{0};
    qint64 m_expected = -1;
    mutable std::mutex m_mutex; // guards the texts and m_ok
    bool m_ok = false;
    QString m_error;
    QString m_warning;
};
