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

// One open source, destination and optional clip, with the work buffer. Every stage
// returns false when a write stored fewer frames than it was handed.
class SectionJob {
public:
    SectionJob(SNDFILE* src, SNDFILE* dst, int channels, int bufferChannels)
        : m_src(src), m_dst(dst), m_nChannels(channels),
          m_buffer(static_cast<size_t>(kChunkFrames) * bufferChannels) {}

    int channels() const { return m_nChannels; }

    // Copies up to frames frames (all that remain when frames < 0), unchanged; stops
    // early when the source has nothing more.
    bool copy(qint64 frames) { return copyFrom(m_src, frames); }

    bool copyFrom(SNDFILE* from, qint64 frames) {
        return transform(from, frames, [](double*, sf_count_t) {});
    }

    // Reads up to frames frames, lets edit change each chunk in place, writes them.
    template <class Edit> bool transform(qint64 frames, Edit edit) {
        return transform(m_src, frames, edit);
    }

    bool silence(qint64 frames) {
        std::fill(m_buffer.begin(), m_buffer.end(), 0.0);
        while (frames > 0) {
            const sf_count_t n = std::min<qint64>(frames, kChunkFrames);
            if (sf_writef_double(m_dst, m_buffer.data(), n) != n)
                return false;
            frames -= n;
        }
        return true;
    }

    // False when frame lies beyond the source's end.
    bool seek(qint64 frame) { return sf_seek(m_src, frame, SEEK_SET) >= 0; }

private:
    template <class Edit> bool transform(SNDFILE* from, qint64 frames, Edit edit) {
        const bool all = frames < 0;
        while (all || frames > 0) {
            const sf_count_t want = all ? kChunkFrames : std::min<qint64>(frames, kChunkFrames);
            const sf_count_t got = sf_readf_double(from, m_buffer.data(), want);
            if (got <= 0)
                break;
            edit(m_buffer.data(), got);
            if (sf_writef_double(m_dst, m_buffer.data(), got) != got)
                return false;
            if (!all)
                frames -= got;
        }
        return true;
    }

    SNDFILE* m_src;
    SNDFILE* m_dst;
    int m_nChannels;
    std::vector<double> m_buffer;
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
        SectionJob job(src, dst, srcInfo.channels,
                       std::max(srcInfo.channels, clipFile ? clipInfo.channels : 0));
        ok = body(job, clipFile);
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
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job, SNDFILE*) {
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
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job, SNDFILE*) {
        if (!job.seek(start))
            return true;
        return job.copy(end - start + 1);
    });
}

int DeleteAudioSectionFromFile(int, const QString& source, const QString& destination, qint64 start,
                               qint64 end) {
    if (!ValidSection(start, end))
        return WavSectionBadRange;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job, SNDFILE*) {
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
    return RunSectionOperation(source, destination, &clip, [&](SectionJob& job, SNDFILE* from) {
        return job.copy(at) && job.copyFrom(from, -1) && job.copy(-1);
    });
}

int InsertAudioSilenceIntoFile(int, const QString& source, const QString& destination, qint64 at,
                               qint64 count) {
    if (at < 0 || count < 0)
        return WavSectionBadRange;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job, SNDFILE*) {
        return job.copy(at) && job.silence(count) && job.copy(-1);
    });
}

int ChangeAudioVolumeOfFile(int, const QString& source, const QString& destination, double gain,
                            qint64 start, qint64 end) {
    if (!ValidSection(start, end))
        return WavSectionBadRange;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job, SNDFILE*) {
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
