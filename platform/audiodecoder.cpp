#include "platform/audiodecoder.h"

#include "platform/ffmpegmodule.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace qaudio {

namespace {

constexpr int kErrorFileOpen = 2;
constexpr int kErrorFileFormat = 41;

// --- libsndfile ---------------------------------------------------------------------------

int SndfileBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 0; // compressed
    }
}

class SndfileDecoder : public AudioDecoder {
public:
    explicit SndfileDecoder(SNDFILE* file, const SF_INFO& info) : m_file(file) {
        m_rate = info.samplerate;
        m_channels = info.channels;
        m_origres = SndfileBits(info.format);
        m_length = info.frames;
        // Float files may hold values beyond 1.0; pass them on unchanged.
        sf_command(m_file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    }
    ~SndfileDecoder() override { sf_close(m_file); }

    int64_t read(float* out, int64_t frames) override {
        if (frames <= 0)
            return 0;
        sf_count_t n = sf_readf_float(m_file, out, frames);
        if (n < 0)
            n = 0;
        m_position += n;
        return n;
    }

    bool seek(int64_t frame) override {
        if (frame < 0 || frame > m_length)
            return false;
        if (sf_seek(m_file, frame, SEEK_SET) < 0)
            return false;
        m_position = frame;
        return true;
    }

private:
    SNDFILE* m_file;
};

std::unique_ptr<AudioDecoder> openAudioDecoder(const char* path, bool prescan, int* error) {
    *error = 0;
    if (!path || !*path) {
        *error = kErrorFileOpen;
        return nullptr;
    }
    FILE* probe = std::fopen(path, "rb");
    if (!probe) {
        *error = kErrorFileOpen;
        return nullptr;
    }
    std::fclose(probe);

    SF_INFO info{};
    if (SNDFILE* file = sf_open(path, SFM_READ, &info)) {
        if (IsSaneAudioFormat(info.samplerate, info.channels))
            return std::make_unique<SndfileDecoder>(file, info);
        sf_close(file);
        // A header claiming an absurd rate or channel count is not read any further.
        if (info.channels > 0 && info.samplerate > 0) {
            *error = kErrorFileFormat;
            return nullptr;
        }
    }

    // What libsndfile cannot read goes to FFmpeg's decoders; without them (the module or
    // FFmpeg's libraries missing) the file is of an unsupported format, as one FFmpeg
    // cannot read.
    bool outOfMemory = false;
    if (std::unique_ptr<AudioDecoder> dec = OpenFfmpegDecoder(path, prescan, &outOfMemory))
        return dec;
    // Running out of memory is an unreadable file, as anywhere else here.
    *error = outOfMemory ? kErrorFileOpen : kErrorFileFormat;
    return nullptr;
}

} // namespace

std::unique_ptr<AudioDecoder> OpenAudioDecoder(const char* path, bool prescan, int* error) {
    try {
        return openAudioDecoder(path, prescan, error);
    } catch (const std::bad_alloc&) {
        *error = kErrorFileOpen;
        return nullptr;
    }
}

} // namespace qaudio
