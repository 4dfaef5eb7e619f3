#pragma once
// File decoders behind the audio library's file streams: libsndfile first, FFmpeg's
// libraries for what libsndfile cannot read. A decoder is used by one thread at a time
// (its owner serialises); frames are interleaved 32-bit floats in -1..1.

#include <cstdint>
#include <memory>

namespace qaudio {

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // Bits per sample of the source; 0 for lossy formats.
    int origres() const { return m_origres; }
    // Frames in the file: exact for libsndfile and after a prescan, else estimated from
    // the container's duration.
    int64_t lengthFrames() const { return m_length; }
    // The frame that the next read delivers.
    int64_t position() const { return m_position; }
    bool isFfmpeg() const { return m_ffmpeg; }

    // Reads up to frames frames; returns the count, 0 at the end (or on a decoding error).
    virtual int64_t read(float* out, int64_t frames) = 0;
    // Positions the next read at frame (0 .. lengthFrames()). False when it cannot.
    virtual bool seek(int64_t frame) = 0;

protected:
    int m_rate = 0;
    int m_channels = 0;
    int m_origres = 0;
    int64_t m_length = 0;
    int64_t m_position = 0;
    bool m_ffmpeg = false;
};

// What a file's header may claim before anything is sized from it: the rates and
// channel counts the audio library's streams take. A file claiming more is refused
// as an unsupported format.
constexpr int kMaxDecoderRate = 384000;
constexpr int kMaxDecoderChannels = 8;
inline bool IsSaneAudioFormat(int64_t rate, int64_t channels) {
    return rate >= 1 && rate <= kMaxDecoderRate && channels >= 1 && channels <= kMaxDecoderChannels;
}

// Opens path (UTF-8). prescan: count the frames exactly by decoding the whole file once
// (only FFmpeg estimates). On failure returns null with *error set to the library's code
// for an unreadable file (2) or an unsupported format (41). Never throws: running out
// of memory is an unreadable file.
std::unique_ptr<AudioDecoder> OpenAudioDecoder(const char* path, bool prescan, int* error);

} // namespace qaudio
