// FFmpeg's decoders behind the audio library's file streams, built as a module of its
// own that the library loads on first use (platform/ffmpegmodule.h): FFmpeg's libraries
// and all they pull in are loaded only when a file needs them, not at every start.
#include "platform/audiodecoder.h"
#include "platform/ffmpegmodule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace qaudio {

namespace {

// Decodes one audio stream of a file into interleaved 32-bit float frames at the stream's own rate
// and channel count. m_position is the frame index the next read starts at.
class FfmpegDecoder : public AudioDecoder {
public:
    // Each of these FFmpeg free calls accepts the nulls left by an open that stopped early.
    ~FfmpegDecoder() override {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        swr_free(&m_swr);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
    }

    // Opens the file, picks the best audio stream and its decoder, and sets up conversion to
    // float. Any failure returns false and leaves the cleanup to the destructor.
    bool open(const char* path) {
        if (avformat_open_input(&m_format, path, nullptr, nullptr) < 0)
            return false;
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            return false;
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            return false;
        AVStream* st = m_format->streams[m_stream];
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec || avcodec_parameters_to_context(m_codec, st->codecpar) < 0)
            return false;
        if (avcodec_open2(m_codec, codec, nullptr) < 0)
            return false;
        if (!IsSaneAudioFormat(m_codec->sample_rate, m_codec->ch_layout.nb_channels))
            return false;
        m_rate = m_codec->sample_rate;
        m_channels = m_codec->ch_layout.nb_channels;
        m_ffmpeg = true;
        // The source's bit depth if the container records it, otherwise 0.
        m_origres = st->codecpar->bits_per_raw_sample;
        if (m_origres <= 0)
            m_origres = 0;
        if (!setUpConverter())
            return false;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet)
            return false;
        m_timeBase = av_q2d(st->time_base);
        m_startTime = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        // Frame 0 is the first frame the decoder gives: some containers stamp it later
        // than the stream's start.
        m_position = -1;
        // With m_position at -1, decodeNext takes this first frame's timestamp as the origin that
        // seeks measure from. The frame stays pending, so the first read returns it.
        decodeNext();
        m_position = 0;
        // The length comes from the stream's duration in its time base: for example, 441000 ticks
        // at 1/44100 s and 48 kHz give 480000 frames. Failing that, the container's duration in
        // AV_TIME_BASE units is used; otherwise m_length is left as it was.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            m_length = static_cast<int64_t>(std::llround(st->duration * m_timeBase * m_rate));
        else if (m_format->duration > 0)
            m_length = av_rescale(m_format->duration, m_rate, AV_TIME_BASE);
        return true;
    }

    // Decodes the whole file once for the exact length, then returns to the start.
    bool prescan() {
        // Reads to the end in blocks of 4096 frames. The sum is the length that actually decodes,
        // which can differ from the duration estimated in open.
        std::vector<float> buf(4096 * static_cast<size_t>(m_channels));
        int64_t total = 0;
        for (;;) {
            int64_t n = read(buf.data(), 4096);
            if (n <= 0)
                break;
            total += n;
        }
        m_length = total;
        // Reading to the end leaves m_position at the total, so this seek takes the full path back
        // to frame 0.
        return seek(0);
    }

    int64_t read(float* out, int64_t frames) override {
        int64_t done = 0;
        while (done < frames) {
            // Frames left from the last decoded frame are copied first; decodeNext refills
            // m_pending only once they are used up.
            if (m_pendingFrames > 0) {
                int64_t n = std::min<int64_t>(m_pendingFrames, frames - done);
                std::memcpy(out + done * m_channels,
                            m_pending.data() + m_pendingOffset * m_channels,
                            sizeof(float) * n * m_channels);
                m_pendingOffset += n;
                m_pendingFrames -= n;
                done += n;
                continue;
            }
            // At the end of the stream, read returns fewer frames than asked, and 0 once nothing
            // is left.
            if (!decodeNext())
                break;
        }
        m_position += done;
        return done;
    }

    bool seek(int64_t frame) override {
        if (frame < 0)
            return false;
        // A seek to where the stream already stands does nothing, so reading goes on without
        // decoding again.
        if (frame == m_position)
            return true;
        // Start a little early: lapped-transform coders need the frames before the target
        // to rebuild it exactly.
        const int64_t preroll = 8192;
        const int64_t from = std::max<int64_t>(0, frame - preroll);
        const int64_t origin = m_originPts != AV_NOPTS_VALUE ? m_originPts : m_startTime;
        // Turns the frame into a stream timestamp counted from the first decoded frame's stamp.
        // For example, target 100000 less the 8192 preroll, at 48 kHz with a 1/48000 time base, is
        // 91808 ticks past the origin. If seeking there fails, the stream's start is tried.
        int64_t ts = origin + static_cast<int64_t>(from / (m_timeBase * m_rate));
        if (av_seek_frame(m_format, m_stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(m_format, m_stream, m_startTime, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Samples held by the decoder and the converter belong to the old position and are
        // dropped. The end flags are cleared so decodeNext reads packets again.
        avcodec_flush_buffers(m_codec);
        resetConverter();
        m_pendingFrames = 0;
        m_ended = false;
        m_drained = false;
        // Land exactly: decode from the key frame before the target and drop the excess.
        m_position = -1;
        // decodeNext sets m_position from the first frame's stamp relative to the origin. If no
        // frame comes at all, only a seek to 0 succeeds.
        if (!decodeNext())
            return frame == 0 ? (m_position = 0, true) : false;
        // A frame without a timestamp leaves m_position at -1, and a frame past the target means
        // the seek landed too late. Both cases fall back to decoding from the start at position 0.
        if (m_position < 0 || m_position > frame) {
            // No usable timestamps: decode from the very start.
            av_seek_frame(m_format, m_stream, m_startTime, AVSEEK_FLAG_BACKWARD);
            avcodec_flush_buffers(m_codec);
            resetConverter();
            m_pendingFrames = 0;
            m_ended = m_drained = false;
            m_position = 0;
        }
        std::vector<float> scratch(4096 * static_cast<size_t>(m_channels));
        // Frames are read into scratch and dropped until the target. The result is true only if
        // the target was reached, so a target past the end gives false.
        while (m_position < frame) {
            int64_t skip = std::min<int64_t>(4096, frame - m_position);
            if (read(scratch.data(), skip) <= 0)
                break;
        }
        return m_position == frame;
    }

private:
    // Only the sample format and layout change: the output is interleaved float in the default
    // layout for the channel count, at the same rate.
    bool setUpConverter() {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, m_channels);
        int rc = swr_alloc_set_opts2(&m_swr, &layout, AV_SAMPLE_FMT_FLT, m_rate,
                                     &m_codec->ch_layout, m_codec->sample_fmt, m_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        return rc >= 0 && swr_init(m_swr) >= 0;
    }
    // Closing and initialising again drops samples held from before a seek and keeps the options
    // already set.
    void resetConverter() {
        swr_close(m_swr);
        swr_init(m_swr);
    }

    // Decodes the next frame into m_pending; false at the end of the stream.
    bool decodeNext() {
        // Takes a frame whenever the decoder has one; otherwise it reads a packet and sends it. At
        // the end of the file a null packet drains the decoder's delayed frames, and EOF after
        // that ends decoding.
        for (;;) {
            int rc = avcodec_receive_frame(m_codec, m_frame);
            if (rc == 0) {
                // The timestamp is used only while m_position is -1. The first frame's stamp
                // becomes the origin, and later ones place m_position relative to it. If the first
                // frame has no stamp, the origin stays unset and seek measures from the stream's
                // start time instead.
                bool haveTime = m_position < 0;
                if (haveTime) {
                    int64_t pts = m_frame->best_effort_timestamp;
                    if (pts != AV_NOPTS_VALUE && !m_haveOrigin) {
                        m_originPts = pts;
                    }
                    m_haveOrigin = true;
                    if (pts != AV_NOPTS_VALUE && m_originPts != AV_NOPTS_VALUE)
                        m_position = std::llround((pts - m_originPts) * m_timeBase * m_rate);
                }
                convert();
                av_frame_unref(m_frame);
                // A frame that converts to no samples is skipped, and the next one is taken.
                if (m_pendingFrames > 0)
                    return true;
                continue;
            }
            if (rc == AVERROR_EOF || m_drained)
                return false;
            if (rc != AVERROR(EAGAIN))
                return false;
            if (m_ended) {
                avcodec_send_packet(m_codec, nullptr);
                m_drained = true;
                continue;
            }
            rc = av_read_frame(m_format, m_packet);
            if (rc < 0) {
                m_ended = true;
                continue;
            }
            // Packets of other streams are read and dropped.
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
        }
    }

    // swr_get_out_samples bounds the output, counting samples the converter still holds. m_pending
    // is resized to fit, and the count actually written becomes the new pending run, replacing
    // whatever was left.
    void convert() {
        int outMax = swr_get_out_samples(m_swr, m_frame->nb_samples);
        if (outMax <= 0)
            return;
        m_pending.resize(static_cast<size_t>(outMax) * m_channels);
        uint8_t* dst = reinterpret_cast<uint8_t*>(m_pending.data());
        int n =
            swr_convert(m_swr, &dst, outMax, const_cast<const uint8_t**>(m_frame->extended_data),
                        m_frame->nb_samples);
        m_pendingFrames = n > 0 ? n : 0;
        m_pendingOffset = 0;
    }

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    SwrContext* m_swr = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_stream = -1;
    double m_timeBase = 0.0;
    int64_t m_startTime = 0;
    int64_t m_originPts = AV_NOPTS_VALUE;
    bool m_haveOrigin = false;
    bool m_ended = false;
    bool m_drained = false;
    std::vector<float> m_pending;
    int64_t m_pendingFrames = 0;
    int64_t m_pendingOffset = 0;
};

} // namespace

} // namespace qaudio

// Exported with C linkage. It silences FFmpeg's logging once per process, opens the file and, if
// prescan is non-zero, decodes the whole file for its exact length. It returns null on any failure
// and sets *outOfMemory to 1 only when an allocation threw.
extern "C" QUAVORO_FFMPEG_EXPORT qaudio::AudioDecoder*
QuavoroOpenFfmpegDecoder(const char* path, int prescan, int* outOfMemory) {
    *outOfMemory = 0;
    try {
        static std::once_flag quiet;
        std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
        auto dec = std::make_unique<qaudio::FfmpegDecoder>();
        if (dec->open(path) && (!prescan || dec->prescan()))
            return dec.release();
    } catch (const std::bad_alloc&) {
        *outOfMemory = 1;
    }
    return nullptr;
}
