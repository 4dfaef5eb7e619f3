#pragma once
// The peak scan of a WAV file that another process is still writing (the converter's
// output): a thread follows the file as it grows, so when the writer ends only its last
// moments are left to scan. The arrays are those GetAudioPeakData makes of the finished
// file through the audio library (same samples, same one-second blocks).
//
// Only plain PCM of 16, 24 or 32 bits and 32-bit float are followed; for anything else,
// or a file that is replaced, shrinks or ends up with another layout, finish() says no
// and the caller scans the finished file as before. The writer may rename its file into
// place when it ends (a path that names nothing any more does not end the follow); the
// file must then be found under the name writerEnded gives. Bytes near the growing end
// are left until the writer has ended, as a writer may put something after the samples
// then.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class PeakScanner;

class GrowingWavPeakScan {
public:
    // Starts following path (which need not exist yet). expectedSeconds (0: unknown)
    // sizes the arrays up front. Any thread; the object is used from that one.
    GrowingWavPeakScan(const QString& path, double expectedSeconds);
    // Stops the thread and drops what it scanned.
    ~GrowingWavPeakScan();
    GrowingWavPeakScan(const GrowingWavPeakScan&) = delete;
    GrowingWavPeakScan& operator=(const GrowingWavPeakScan&) = delete;

    // Tells the thread the writer has ended: it scans the rest up to the length the
    // header now gives. finalPath: the file's name now, when the writer renamed it into
    // place (empty: the path followed). Call once, after the writer's process is gone.
    void writerEnded(const QString& finalPath = QString());
    // Waits up to ms milliseconds for the thread to be done; true when it is.
    bool waitDone(int ms);
    // After waitDone: true, with arrays owned by the caller (free()), when the whole
    // file was scanned and holds channels channels at sampleRate. False (touching
    // nothing) otherwise.
    bool takePeaks(int channels, int sampleRate, short** left, short** right, int* count);
    // Data bytes scanned so far. Any thread.
    long long scannedBytes() const { return m_llScannedShown.load(); }

private:
    void run();
    bool follow();
    bool readHead(int fd, QByteArray* head) const;
    bool scanBytes(int fd, long long endByte);
    template <float (*Sample)(const unsigned char*)>
    bool feed(const unsigned char* p, long long samples, int sampleBytes);
    bool pause(int ms);

    const QByteArray m_path;
    const double m_dExpectedSeconds;
    std::unique_ptr<PeakScanner> m_scanner;
    QByteArray m_raw;                 // the read buffer
    std::unique_ptr<float[]> m_block; // one second of samples being gathered
    int m_nBlockFill = 0;
    long long m_llScanned = 0; // data bytes turned into samples
    int m_nChannels = 0, m_nRate = 0, m_nBits = 0, m_nFrameBytes = 0;
    bool m_bFloat = false;
    long long m_llDataOffset = 0;
    bool m_bOk = false; // set by the thread when the whole file was scanned
    std::atomic<long long> m_llScannedShown{0};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bWriterEnded = false;
    QByteArray m_finalPath; // the name writerEnded gave; empty: m_path
    bool m_bStop = false;
    bool m_bDone = false;
    std::thread m_thread;
};
