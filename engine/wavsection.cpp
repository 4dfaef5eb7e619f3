#include "engine/wavsection.h"

#include <QByteArray>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr sf_count_t kChunkFrames = 10000;

// Per program run, as the messages say.
int s_nFadeInOverCount = 0;
int s_nFadeOutOverCount = 0;

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

// The sample type that carries a format's frames unchanged and cheaply; the double path
// is exact too (clipping on) but converts every sample.
enum class NativeType { Short, Int, Float, Double };

NativeType NativeTypeOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
        return NativeType::Short;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        return NativeType::Int;
    case SF_FORMAT_FLOAT:
        return NativeType::Float;
    default:
        return NativeType::Double;
    }
}

sf_count_t ReadFrames(SNDFILE* f, short* p, sf_count_t n) {
    return sf_readf_short(f, p, n);
}
sf_count_t ReadFrames(SNDFILE* f, int* p, sf_count_t n) {
    return sf_readf_int(f, p, n);
}
sf_count_t ReadFrames(SNDFILE* f, float* p, sf_count_t n) {
    return sf_readf_float(f, p, n);
}
sf_count_t ReadFrames(SNDFILE* f, double* p, sf_count_t n) {
    return sf_readf_double(f, p, n);
}
sf_count_t WriteFrames(SNDFILE* f, short* p, sf_count_t n) {
    return sf_writef_short(f, p, n);
}
sf_count_t WriteFrames(SNDFILE* f, int* p, sf_count_t n) {
    return sf_writef_int(f, p, n);
}
sf_count_t WriteFrames(SNDFILE* f, float* p, sf_count_t n) {
    return sf_writef_float(f, p, n);
}
sf_count_t WriteFrames(SNDFILE* f, double* p, sf_count_t n) {
    return sf_writef_double(f, p, n);
}

// Moves up to frames frames (all that remain when frames < 0) from one file to the
// other through buffer, letting edit change each chunk in place. Stops early when the
// source has nothing more; false when a write stored fewer frames than it was handed.
template <class T, class Edit>
bool Pump(SNDFILE* from, SNDFILE* to, std::vector<T>& buffer, qint64 frames, Edit edit) {
    const bool all = frames < 0;
    while (all || frames > 0) {
        const sf_count_t want = all ? kChunkFrames : std::min<qint64>(frames, kChunkFrames);
        const sf_count_t got = ReadFrames(from, buffer.data(), want);
        if (got <= 0)
            break;
        edit(buffer.data(), got);
        if (WriteFrames(to, buffer.data(), got) != got)
            return false;
        if (!all)
            frames -= got;
    }
    return true;
}

// One open source and destination with the work buffers. Every stage returns false
// when a write stored fewer frames than it was handed.
class SectionJob {
public:
    SectionJob(SNDFILE* src, SNDFILE* dst, int format, int channels, int bufferChannels)
        : m_src(src), m_dst(dst), m_nChannels(channels), m_native(NativeTypeOf(format)) {
        const size_t samples = static_cast<size_t>(kChunkFrames) * bufferChannels;
        m_doubles.resize(samples);
        if (m_native == NativeType::Short)
            m_shorts.resize(samples);
        else if (m_native == NativeType::Int)
            m_ints.resize(samples);
        else if (m_native == NativeType::Float)
            m_floats.resize(samples);
    }

    int channels() const { return m_nChannels; }

    // Copies up to frames frames (all that remain when frames < 0), unchanged.
    bool copy(qint64 frames) { return copyFrom(m_src, frames, m_native); }

    // Copies every frame of the clip; one of another sample format goes through
    // doubles, so the destination's clipping applies to it.
    bool copyClip() {
        return m_clip && copyFrom(m_clip, -1, m_clipSameFormat ? m_native : NativeType::Double);
    }

    // The clip (paste only): same channel count as the source, checked by the caller.
    void setClip(SNDFILE* clip, bool sameFormat) {
        m_clip = clip;
        m_clipSameFormat = sameFormat;
    }

    // Reads up to frames frames as doubles, lets edit change each chunk, writes them.
    template <class Edit> bool transform(qint64 frames, Edit edit) {
        return Pump(m_src, m_dst, m_doubles, frames, edit);
    }

    bool silence(qint64 frames) {
        std::fill(m_doubles.begin(), m_doubles.end(), 0.0);
        while (frames > 0) {
            const sf_count_t n = std::min<qint64>(frames, kChunkFrames);
            if (sf_writef_double(m_dst, m_doubles.data(), n) != n)
                return false;
            frames -= n;
        }
        return true;
    }

    // False when frame lies beyond the source's end.
    bool seek(qint64 frame) { return sf_seek(m_src, frame, SEEK_SET) >= 0; }

private:
    bool copyFrom(SNDFILE* from, qint64 frames, NativeType type) {
        auto none = [](auto*, sf_count_t) {};
        switch (type) {
        case NativeType::Short:
            return Pump(from, m_dst, m_shorts, frames, none);
        case NativeType::Int:
            return Pump(from, m_dst, m_ints, frames, none);
        case NativeType::Float:
            return Pump(from, m_dst, m_floats, frames, none);
        case NativeType::Double:
            break;
        }
        return Pump(from, m_dst, m_doubles, frames, none);
    }

    SNDFILE* m_src;
    SNDFILE* m_dst;
    int m_nChannels;
    NativeType m_native;
    SNDFILE* m_clip = nullptr;
    bool m_clipSameFormat = false;
    std::vector<double> m_doubles;
    std::vector<short> m_shorts;
    std::vector<int> m_ints;
    std::vector<float> m_floats;
};

// Opens the files, runs body and closes everything; the result code of the table in
// the header. clip is null except for the paste.
template <class Body>
int RunSectionOperation(const QString& source, const QString& destination, const QString* clip,
                        Body body) {
    SF_INFO srcInfo{};
    SNDFILE* src = sf_open(source.toUtf8().constData(), SFM_READ, &srcInfo);
    if (!src)
        return WavSectionSourceFailed;

    // Writing over the source or the clip would destroy the very frames being read.
    if (SameFile(source, destination) || (clip && SameFile(*clip, destination))) {
        sf_close(src);
        return WavSectionDestinationFailed;
    }

    SF_INFO dstInfo{};
    dstInfo.samplerate = srcInfo.samplerate;
    dstInfo.channels = srcInfo.channels;
    dstInfo.format = srcInfo.format;
    SNDFILE* dst = sf_open(destination.toUtf8().constData(), SFM_WRITE, &dstInfo);
    if (!dst) {
        sf_close(src);
        return WavSectionDestinationFailed;
    }
    // Saturate out-of-range samples; with clipping on, libsndfile also scales integer
    // formats symmetrically, so untouched frames come back bit-exact.
    sf_command(dst, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    SNDFILE* clipFile = nullptr;
    SF_INFO clipInfo{};
    if (clip) {
        clipFile = sf_open(clip->toUtf8().constData(), SFM_READ, &clipInfo);
        if (!clipFile || clipInfo.channels != srcInfo.channels ||
            clipInfo.samplerate != srcInfo.samplerate) {
            const int code = clipFile ? WavSectionClipMismatch : WavSectionClipFailed;
            if (clipFile)
                sf_close(clipFile);
            sf_close(dst);
            sf_close(src);
            return code;
        }
    }

    bool ok;
    {
        SectionJob job(src, dst, srcInfo.format, srcInfo.channels,
                       std::max(srcInfo.channels, clipFile ? clipInfo.channels : 0));
        if (clipFile)
            job.setClip(clipFile, clipInfo.format == srcInfo.format);
        ok = body(job);
    }
    // Closing the destination writes its final header; a failure there loses the file.
    const bool closed = sf_close(dst) == 0;
    sf_close(src);
    if (clipFile)
        sf_close(clipFile);
    return ok && closed ? WavSectionDone : WavSectionWriteFailed;
}

bool ValidSection(qint64 start, qint64 end) {
    return start >= 0 && end >= start;
}

int Fade(const QString& source, const QString& destination, qint64 start, qint64 end, bool in) {
    if (!ValidSection(start, end))
        return WavSectionBadRange;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job) {
        const qint64 length = end - start + 1;
        const double step = (1.0 / static_cast<double>(length)) / job.channels();
        double g = in ? 0.0 : 1.0;
        const int channels = job.channels();
        auto ramp = [&](double* samples, sf_count_t frames) {
            const sf_count_t n = frames * channels;
            for (sf_count_t i = 0; i < n; ++i) {
                samples[i] *= g;
                if (in) {
                    g += step;
                    if (g > 1.0) {
                        g = 1.0;
                        std::printf("Fade In went over %d samples\n", ++s_nFadeInOverCount);
                    }
                } else {
                    g -= step;
                    if (g < 0.0) {
                        g = 0.0;
                        std::printf("Fade Out went over %d samples\n", ++s_nFadeOutOverCount);
                    }
                }
            }
        };
        return job.copy(start) && job.transform(length, ramp) && job.copy(-1);
    });
}

} // namespace

int CopyAudioSectionFromFile(int, const QString& source, const QString& destination, qint64 start,
                             qint64 end) {
    if (!ValidSection(start, end))
        return WavSectionBadRange;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job) {
        if (!job.seek(start))
            return true;
        return job.copy(end - start + 1);
    });
}

int DeleteAudioSectionFromFile(int, const QString& source, const QString& destination, qint64 start,
                               qint64 end) {
    if (!ValidSection(start, end))
        return WavSectionBadRange;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job) {
        if (!job.copy(start))
            return false;
        if (!job.seek(end + 1))
            return true;
        return job.copy(-1);
    });
}

int PasteAudioSectionIntoFile(int, const QString& source, const QString& destination,
                              const QString& clip, qint64 at) {
    if (at < 0)
        return WavSectionBadRange;
    return RunSectionOperation(source, destination, &clip, [&](SectionJob& job) {
        return job.copy(at) && job.copyClip() && job.copy(-1);
    });
}

int InsertAudioSilenceIntoFile(int, const QString& source, const QString& destination, qint64 at,
                               qint64 count) {
    if (at < 0 || count < 0)
        return WavSectionBadRange;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job) {
        return job.copy(at) && job.silence(count) && job.copy(-1);
    });
}

int ChangeAudioVolumeOfFile(int, const QString& source, const QString& destination, double gain,
                            qint64 start, qint64 end) {
    if (!ValidSection(start, end))
        return WavSectionBadRange;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job) {
        const int channels = job.channels();
        auto scale = [&](double* samples, sf_count_t frames) {
            const sf_count_t n = frames * channels;
            for (sf_count_t i = 0; i < n; ++i)
                samples[i] *= gain;
        };
        return job.copy(start) && job.transform(end - start + 1, scale) && job.copy(-1);
    });
}

int FadeAudioVolumeOfFileIn(int, const QString& source, const QString& destination, qint64 start,
                            qint64 end) {
    return Fade(source, destination, start, end, true);
}

int FadeAudioVolumeOfFileOut(int, const QString& source, const QString& destination, qint64 start,
                             qint64 end) {
    return Fade(source, destination, start, end, false);
}
