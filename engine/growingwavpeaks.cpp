#include "engine/growingwavpeaks.h"

#include "core/wavheader.h"
#include "engine/audiostats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace {
constexpr int kHeadBytes = 64 * 1024;
constexpr long long kReadBytes = 1 << 20;
// While the writer runs, this much of the file's end is left alone: what a writer puts
// after the samples when it ends (a pad byte, a trailing chunk) is never taken for them.
constexpr long long kHoldBackBytes = 1 << 20;
constexpr int kPollMs = 20;

// Samples as the audio library's reader (libsndfile) turns them into floats, so the
// peaks are the very ones a scan of the finished file gives.
inline float Int16Sample(const unsigned char* p) {
    return float(int16_t(uint16_t(p[0] | p[1] << 8))) * float(1.0 / 0x8000);
}
inline float Int24Sample(const unsigned char* p) {
    const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
    return float(v) * float(1.0 / 0x80000000);
}
inline float Int32Sample(const unsigned char* p) {
    const int32_t v =
        int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    return float(v) * float(1.0 / 0x80000000);
}
inline float FloatSample(const unsigned char* p) {
    const uint32_t bits =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// What path names beside the open file fd (whose status goes to *st).
enum class Naming { Same, Nothing, Other };
Naming NamedAs(int fd, const QByteArray& path, struct stat* st) {
    struct stat named {};
    if (::fstat(fd, st) != 0)
        return Naming::Other;
    if (::stat(path.constData(), &named) != 0)
        return errno == ENOENT ? Naming::Nothing : Naming::Other;
    return st->st_dev == named.st_dev && st->st_ino == named.st_ino ? Naming::Same : Naming::Other;
}

// True while fd is the file that path names.
bool StillNamed(int fd, const QByteArray& path, struct stat* st) {
    return NamedAs(fd, path, st) == Naming::Same;
}

bool ClaimKnown(qint64 claimed) {
    return claimed != 0 && claimed != 0xFFFFFFFFLL;
}
} // namespace

GrowingWavPeakScan::GrowingWavPeakScan(const QString& path, double expectedSeconds)
    : m_path(path.toUtf8()), m_dExpectedSeconds(expectedSeconds) {
    m_thread = std::thread([this] { run(); });
}

GrowingWavPeakScan::~GrowingWavPeakScan() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void GrowingWavPeakScan::writerEnded(const QString& finalPath) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bWriterEnded = true;
        m_finalPath = finalPath.toUtf8();
    }
    m_wake.notify_all();
}

bool GrowingWavPeakScan::waitDone(int ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bDone; });
}

bool GrowingWavPeakScan::takePeaks(int channels, int sampleRate, short** left, short** right,
                                   int* count) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bDone)
            return false;
    }
    if (!m_bOk || !m_scanner || channels != m_nChannels || sampleRate != m_nRate)
        return false;
    m_scanner->release(left, right, count);
    m_scanner.reset();
    m_bOk = false;
    return true;
}

void GrowingWavPeakScan::run() {
    const bool ok = follow();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOk = ok;
    m_bDone = true;
    m_wake.notify_all();
}

bool GrowingWavPeakScan::pause(int ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms),
                    [this] { return m_bStop || m_bWriterEnded; });
    return !m_bStop;
}

bool GrowingWavPeakScan::readHead(int fd, QByteArray* head) const {
    head->resize(kHeadBytes);
    const ssize_t n = ::pread(fd, head->data(), size_t(kHeadBytes), 0);
    if (n < 0)
        return false;
    head->resize(int(n));
    return true;
}

bool GrowingWavPeakScan::follow() {
    struct Fd {
        int fd = -1;
        ~Fd() {
            if (fd >= 0)
                ::close(fd);
        }
    } file;
    struct stat st {};
    QByteArray head;
    SWavLayout layout;
    // The header first. The file may not exist yet, or may still be an empty file that
    // the writer replaces.
    for (;;) {
        bool ended;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop)
                return false;
            ended = m_bWriterEnded;
        }
        if (file.fd >= 0 && !StillNamed(file.fd, m_path, &st)) {
            ::close(file.fd);
            file.fd = -1;
        }
        if (file.fd < 0)
            file.fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (file.fd >= 0 && readHead(file.fd, &head)) {
            layout = ParseWavLayout(head);
            if (layout.m_bComplete)
                break;
            if (head.size() >= kHeadBytes)
                return false; // no data chunk where a writer puts it
        }
        if (ended || !pause(kPollMs))
            return false;
    }
    if (!layout.IsPlainPcm())
        return false;
    m_nChannels = layout.m_nChannels;
    m_nRate = layout.m_nSampleRate;
    m_nBits = layout.m_nBits;
    m_bFloat = layout.m_bFloat;
    m_nFrameBytes = layout.m_nBlockAlign;
    m_llDataOffset = layout.m_llDataOffset;
    m_scanner = std::make_unique<PeakScanner>(m_nChannels, m_nRate);
    if (!m_scanner->valid())
        return false;
    const long long expectedFrames =
        m_dExpectedSeconds > 0 ? (long long)(m_dExpectedSeconds * 1.01 * m_nRate) + m_nRate : 0;
    if (!m_scanner->reserve(std::min<long long>(expectedFrames, 24LL * 3600 * m_nRate)))
        return false;
    m_block.reset(new float[size_t(m_scanner->blockSamples())]);
    m_nBlockFill = 0;

    for (;;) {
        bool ended;
        QByteArray finalPath;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop)
                return false;
            ended = m_bWriterEnded;
            finalPath = m_finalPath;
        }
        // A file renamed into place is followed on until the writer's end names it; one
        // that another file replaced is not.
        const Naming naming =
            NamedAs(file.fd, ended && !finalPath.isEmpty() ? finalPath : m_path, &st);
        if (naming == Naming::Other || (ended && naming != Naming::Same))
            return false;
        if (ended) {
            // The header now holds the final length; the layout must not have moved.
            if (!readHead(file.fd, &head))
                return false;
            const SWavLayout final = ParseWavLayout(head);
            if (!final.m_bComplete || final.m_llDataOffset != m_llDataOffset ||
                final.m_nChannels != m_nChannels || final.m_nSampleRate != m_nRate ||
                final.m_nBits != m_nBits || final.m_bFloat != m_bFloat ||
                final.m_nBlockAlign != m_nFrameBytes || !ClaimKnown(final.m_llClaimed))
                return false;
            if (::fstat(file.fd, &st) != 0)
                return false;
            long long bytes = std::min<long long>(final.m_llClaimed, st.st_size - m_llDataOffset);
            bytes -= bytes % m_nFrameBytes;
            if (bytes < m_llScanned || !scanBytes(file.fd, m_llDataOffset + bytes) ||
                m_llScanned != bytes)
                return false;
            if (m_nBlockFill > 0 && !m_scanner->addBlock(m_block.get(), m_nBlockFill))
                return false;
            return true;
        }
        const long long limit = (long long)st.st_size - kHoldBackBytes;
        if (limit - (m_llDataOffset + m_llScanned) >= m_nFrameBytes) {
            if (!scanBytes(file.fd, limit))
                return false;
            continue;
        }
        if (!pause(kPollMs))
            return false;
    }
}

template <float (*Sample)(const unsigned char*)>
bool GrowingWavPeakScan::feed(const unsigned char* p, long long samples, int sampleBytes) {
    const int blockSamples = m_scanner->blockSamples();
    float* block = m_block.get();
    while (samples > 0) {
        const int n = int(std::min<long long>(samples, blockSamples - m_nBlockFill));
        float* out = block + m_nBlockFill;
        for (int i = 0; i < n; ++i, p += sampleBytes)
            out[i] = Sample(p);
        m_nBlockFill += n;
        samples -= n;
        if (m_nBlockFill == blockSamples) {
            if (!m_scanner->addBlock(block, blockSamples))
                return false;
            m_nBlockFill = 0;
        }
    }
    return true;
}

bool GrowingWavPeakScan::scanBytes(int fd, long long endByte) {
    const int sampleBytes = m_nBits / 8;
    for (;;) {
        long long want = std::min(kReadBytes, endByte - (m_llDataOffset + m_llScanned));
        want -= want % m_nFrameBytes;
        if (want <= 0)
            return true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop)
                return false;
        }
        m_raw.resize(int(want));
        const ssize_t got = ::pread(fd, m_raw.data(), size_t(want), m_llDataOffset + m_llScanned);
        // The file was there a moment ago: reading less means it shrank.
        if (got < want)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_raw.constData());
        const long long samples = want / sampleBytes;
        bool ok;
        if (m_bFloat)
            ok = feed<FloatSample>(p, samples, sampleBytes);
        else if (sampleBytes == 2)
            ok = feed<Int16Sample>(p, samples, sampleBytes);
        else if (sampleBytes == 3)
            ok = feed<Int24Sample>(p, samples, sampleBytes);
        else
            ok = feed<Int32Sample>(p, samples, sampleBytes);
        if (!ok)
            return false;
        m_llScanned += want;
        m_llScannedShown = m_llScanned;
    }
}
