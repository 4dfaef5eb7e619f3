#include "engine/audiostats.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <sys/mman.h>

namespace {

BASS_CHANNELINFO s_ciFileStats;

// Sample value to 16 bits: truncated toward zero, 1.0 saturating at 32767.
short PeakToShort(float value) {
    const float scaled = value * 32768.0f;
    if (!(scaled < 32767.0f))
        return scaled != scaled ? 0 : 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<short>(scaled);
}

// Fresh pages cost a fault each on first touch; huge pages make an hour's arrays
// (14 MB per channel) a handful of faults instead of thousands.
void AdviseHugePages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace

// Peak arrays under construction: sized for the stream's length up front, grown
// geometrically should the stream deliver more.
class PeakScanner::Arrays {
public:
    explicit Arrays(int channels) : m_nChannels(channels) {}
    ~Arrays() {
        std::free(m_arrays[0]);
        std::free(m_arrays[1]);
    }

    bool allocate(size_t values) { return grow(std::max<size_t>(values, 1000)); }

    // False when memory runs out; what was stored stays.
    bool append(int channel, short max, short min) {
        if (m_count + 2 > m_capacity && !grow(m_capacity * 2))
            return false;
        m_arrays[channel][m_count] = max;
        m_arrays[channel][m_count + 1] = min;
        return true;
    }
    void commitPair() { m_count += 2; }
    bool full() const { return m_count > INT_MAX - 2; }

    // Hands the arrays over to the caller.
    void release(short** left, short** right, int* count) {
        *left = m_arrays[0];
        if (m_nChannels == 2)
            *right = m_arrays[1];
        *count = static_cast<int>(m_count);
        m_arrays[0] = m_arrays[1] = nullptr;
    }

private:
    bool grow(size_t capacity) {
        for (int c = 0; c < m_nChannels; ++c) {
            void* p = std::realloc(m_arrays[c], capacity * sizeof(short));
            if (!p)
                return false;
            m_arrays[c] = static_cast<short*>(p);
            AdviseHugePages(p, capacity * sizeof(short));
        }
        m_capacity = capacity;
        return true;
    }

    int m_nChannels;
    short* m_arrays[2] = {nullptr, nullptr};
    size_t m_count = 0;
    size_t m_capacity = 0;
};

BASS_CHANNELINFO* GetAudioFileStats(const char* path, int* kbps, double* seconds, int* error) {
    *error = 0;
    s_ciFileStats = BASS_CHANNELINFO{};

    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path, 0, 0, 0);
    if (!stream) {
        *error = BASS_ErrorGetCode();
        std::printf("GetAudioFileStats() - BASS Error Code: %d\n", *error);
        return nullptr;
    }
    BASS_ChannelGetInfo(stream, &s_ciFileStats);

    const QWORD length = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
    const double duration = length == QWORD(-1) ? 0.0 : BASS_ChannelBytes2Seconds(stream, length);
    const QWORD fileBytes = BASS_StreamGetFilePosition(stream, BASS_FILEPOS_END);

    if (kbps) {
        // Bits per millisecond of the whole file; a file without audio has no rate.
        double rate = 0.0;
        if (duration > 0.0 && fileBytes != QWORD(-1))
            rate = static_cast<double>(fileBytes) / (duration * 125.0) + 0.5;
        *kbps = static_cast<int>(std::min(rate, static_cast<double>(INT_MAX)));
    }
    if (seconds)
        *seconds = duration;

    BASS_StreamFree(stream);
    return &s_ciFileStats;
}

// Four running extremes instead of one: a single chain of comparisons waits on itself
// and would make the scan several times slower than reading the file.
template <class Pick>
float Peak(const float* samples, int count, int stride, float start, Pick pick) {
    float p0 = start, p1 = start, p2 = start, p3 = start;
    int i = 0;
    for (; i + 3 * stride < count; i += 4 * stride) {
        p0 = pick(p0, samples[i]);
        p1 = pick(p1, samples[i + stride]);
        p2 = pick(p2, samples[i + 2 * stride]);
        p3 = pick(p3, samples[i + 3 * stride]);
    }
    for (; i < count; i += stride)
        p0 = pick(p0, samples[i]);
    return pick(pick(p0, p1), pick(p2, p3));
}

float GetPositivePeak(const float* samples, int count, int stride) {
    return Peak(samples, count, stride, -1.0f, [](float a, float b) { return b > a ? b : a; });
}

float GetNegativePeak(const float* samples, int count, int stride) {
    return Peak(samples, count, stride, 1.0f, [](float a, float b) { return b < a ? b : a; });
}

PeakScanner::PeakScanner(int channels, int sampleRate)
    : m_nChannels(channels), m_nSampleRate(sampleRate), m_step(channels * sampleRate / 1000.0),
      m_nWin(static_cast<int>(m_step)), m_peaks(std::make_unique<Arrays>(channels == 2 ? 2 : 1)) {}

PeakScanner::~PeakScanner() = default;

bool PeakScanner::valid() const {
    return (m_nChannels == 1 || m_nChannels == 2) && m_nSampleRate > 0;
}

bool PeakScanner::reserve(long long frames) {
    // Two values per millisecond of the stream (and the rounding's spare); a length
    // beyond a day of audio is not trusted for the first allocation.
    // The day's cap applies before the multiplication: a header's frame count may be
    // anything up to the type's limit.
    constexpr long long kDayMs = 24LL * 3600 * 1000;
    size_t expected = 0;
    if (frames > 0 && valid()) {
        const long long ms = frames / m_nSampleRate >= kDayMs / 1000
                                 ? kDayMs
                                 : std::min(frames * 1000 / m_nSampleRate + 2, kDayMs);
        expected = static_cast<size_t>(ms * 2);
    }
    return m_peaks->allocate(expected);
}

bool PeakScanner::addBlock(const float* block, int samples) {
    if (m_bStopped || !valid())
        return false;
    const int n = samples;
    // Each window's position from its index: adding the step up would drift and
    // could add a sliver of a window at the song's end.
    for (int w = 0; w < 1000 && w * m_step < n; ++w) {
        const double pos = w * m_step;
        // Round to the nearest sample, then back to the frame it belongs to.
        int start = static_cast<int>(pos + 0.5);
        start -= start % m_nChannels;
        const int length = std::max(0, std::min(m_nWin, n - start));
        for (int c = 0; c < m_nChannels; ++c) {
            // A window that holds no sample (the song's last, at most) is silence.
            const int inWindow = std::max(0, length - c);
            const float* first = block + std::min(start + c, n);
            const float max = inWindow ? GetPositivePeak(first, inWindow, m_nChannels) : 0.0f;
            const float min = inWindow ? GetNegativePeak(first, inWindow, m_nChannels) : 0.0f;
            if (!m_peaks->append(c, PeakToShort(max), PeakToShort(min))) {
                m_bStopped = true;
                return false;
            }
        }
        m_peaks->commitPair();
        ++m_llWindows;
        if (m_peaks->full()) {
            m_bStopped = true;
            return false;
        }
    }
    return true;
}

void PeakScanner::release(short** left, short** right, int* count) {
    m_peaks->release(left, right, count);
}

bool GetAudioPeakData(int, unsigned int stream, int channels, int sampleRate, short** left,
                      short** right, int* count, const std::function<void(const char*)>& progress,
                      const std::atomic<bool>* cancel) {
    PeakScanner scanner(channels, sampleRate);
    if (!scanner.valid())
        return false;
    const int blockSamples = scanner.blockSamples();
    long long frames = 0;
    const QWORD streamBytes = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
    if (streamBytes != QWORD(-1))
        frames = static_cast<long long>(streamBytes / (sizeof(float) * channels));
    float* block = static_cast<float*>(std::malloc(sizeof(float) * blockSamples));
    if (!block || !scanner.reserve(frames)) {
        std::free(block);
        return false;
    }

    BASS_ChannelSetPosition(stream, 0, BASS_POS_BYTE);
    int secondsScanned = 0;
    for (;;) {
        if (cancel && cancel->load()) {
            BASS_ChannelSetPosition(stream, 0, BASS_POS_BYTE);
            std::free(block);
            return false;
        }
        const DWORD bytes = BASS_ChannelGetData(
            stream, block, DWORD(blockSamples) * sizeof(float) | BASS_DATA_FLOAT);
        if (bytes == DWORD(-1) || bytes == 0)
            break;
        const long long before = scanner.windows();
        const bool more = scanner.addBlock(block, static_cast<int>(bytes / sizeof(float)));
        // A second's text each time the count passes one more thousand windows.
        for (long long w = before + 1; w <= scanner.windows(); ++w) {
            if (w % 1000 != 999)
                continue;
            ++secondsScanned;
            char text[64];
            std::snprintf(text, sizeof text, "Scanning Peaks... %d:%02d", secondsScanned / 60,
                          secondsScanned % 60);
            if (progress)
                progress(text);
        }
        if (!more)
            break;
    }

    BASS_ChannelSetPosition(stream, 0, BASS_POS_BYTE);
    std::free(block);
    scanner.release(left, right, count);
    return true;
}

long long PeakWindowCount(long long frames, int channels, int sampleRate) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0 || frames <= 0)
        return 0;
    const double step = channels * sampleRate / 1000.0;
    const long long seconds = frames / sampleRate;
    const long long n = (frames - seconds * sampleRate) * channels;
    long long w = 0;
    while (w < 1000 && w * step < double(n))
        ++w;
    return seconds * 1000 + w;
}

long long GetAudioPeakWindows(unsigned int stream, int channels, int sampleRate,
                              long long firstWindow, long long endWindow, short* left,
                              short* right) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0 || firstWindow < 0 || !left ||
        (channels == 2 && !right))
        return -1;
    if (endWindow <= firstWindow)
        return 0;
    const double step = channels * sampleRate / 1000.0;
    const int win = static_cast<int>(step);
    const int blockSamples = channels * sampleRate;
    std::vector<float> block(static_cast<size_t>(blockSamples));
    short* out[2] = {left, right};
    long long second = firstWindow / 1000;
    long long written = 0;
    if (!BASS_ChannelSetPosition(stream, QWORD(second) * blockSamples * sizeof(float),
                                 BASS_POS_BYTE)) {
        BASS_ChannelSetPosition(stream, 0, BASS_POS_BYTE);
        return 0;
    }
    bool more = true;
    while (more) {
        const DWORD bytes = BASS_ChannelGetData(
            stream, block.data(), DWORD(blockSamples) * sizeof(float) | BASS_DATA_FLOAT);
        if (bytes == DWORD(-1) || bytes == 0)
            break;
        const int n = static_cast<int>(bytes / sizeof(float));
        // The same windows as the whole scan's, block by block.
        for (int w = 0; w < 1000 && w * step < n; ++w) {
            const long long k = second * 1000 + w;
            if (k < firstWindow)
                continue;
            if (k >= endWindow) {
                more = false;
                break;
            }
            int start = static_cast<int>(w * step + 0.5);
            start -= start % channels;
            const int length = std::max(0, std::min(win, n - start));
            for (int c = 0; c < channels; ++c) {
                const int inWindow = std::max(0, length - c);
                const float* first = block.data() + std::min(start + c, n);
                const float max = inWindow ? GetPositivePeak(first, inWindow, channels) : 0.0f;
                const float min = inWindow ? GetNegativePeak(first, inWindow, channels) : 0.0f;
                out[c][2 * (k - firstWindow)] = PeakToShort(max);
                out[c][2 * (k - firstWindow) + 1] = PeakToShort(min);
            }
            ++written;
        }
        ++second;
    }
    BASS_ChannelSetPosition(stream, 0, BASS_POS_BYTE);
    return written;
}

long BASSReadDataForExport(float** data, long numFrames, void* userData) {
    if (!data || !userData)
        return 0;
    const DiracExportInfo* info = static_cast<const DiracExportInfo*>(userData);
    if (!info->pfReadBuf || !info->pChannelInfo || info->pChannelInfo->chans < 1)
        return 0;
    const int channels = static_cast<int>(info->pChannelInfo->chans);
    // The read buffer holds one second of frames; never read past it.
    const long frames = std::min<long>(std::max<long>(numFrames, 0), info->pChannelInfo->freq);

    const DWORD bytes =
        BASS_ChannelGetData(info->hsStream, info->pfReadBuf,
                            DWORD(frames * channels * long(sizeof(float))) | BASS_DATA_FLOAT);
    if (bytes == DWORD(-1)) {
        std::printf("BASS is done reading data.\n");
        return -1;
    }
    const long got = std::min<long>(frames, long(bytes / (sizeof(float) * channels)));
    const float* in = info->pfReadBuf;
    for (long i = 0; i < got; ++i) {
        data[0][i] = in[i * channels];
        if (channels == 2)
            data[1][i] = in[i * 2 + 1];
    }
    // What the stream did not deliver is silence, never stale samples.
    for (long i = got; i < numFrames; ++i) {
        data[0][i] = 0.0f;
        if (channels == 2)
            data[1][i] = 0.0f;
    }
    return static_cast<long>(bytes);
}
