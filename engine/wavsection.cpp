#include "engine/wavsection.h"

#include "base/fileutil.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include <sys/stat.h>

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

// ---------------------------------------------------------------------------
// The kernel path: for plain 16/24/32-bit PCM WAV files the frames an edit leaves alone
// are copied by the kernel (copy_file_range) from the source's data chunk into the
// destination's, and only the changed frames pass through this code. The destination's
// header is libsndfile's own, written for an empty file and then given its sizes, so
// the result is the file the frame-by-frame path writes.

// One part of the destination, in order.
struct Piece {
    enum Kind { Source, Silence, WavData } kind;
    qint64 first = 0;  // Source: first frame
    qint64 frames = 0; // Source, Silence: frame count
    QString path;      // WavData: a WAV of the same format whose data is copied whole
};

struct DataChunk {
    qint64 offset = 0; // of the first sample byte
    qint64 bytes = 0;
    bool onlyFmtAndData = false;
};

// The data chunk of a RIFF/WAVE file, or false. Reads the chunk headers only.
bool FindDataChunk(int fd, DataChunk* chunk) {
    char head[12];
    if (::pread(fd, head, 12, 0) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    qint64 at = 12;
    bool others = false;
    while (at + 8 <= qint64(st.st_size)) {
        char ch[8];
        if (::pread(fd, ch, 8, off_t(at)) != 8)
            return false;
        const qint64 size = qFromLittleEndian<quint32>(ch + 4);
        if (std::memcmp(ch, "data", 4) == 0) {
            chunk->offset = at + 8;
            chunk->bytes = size;
            chunk->onlyFmtAndData = !others;
            return chunk->offset + chunk->bytes <= qint64(st.st_size);
        }
        if (std::memcmp(ch, "fmt ", 4) != 0)
            others = true;
        at += 8 + size + (size & 1);
    }
    return false;
}

int BytesPerSample(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
        return 4;
    default:
        return 0;
    }
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

private:
    int m_fd;
};

// Result of the kernel path: a result code, or kNotTaken when the files are not of the
// kind it handles (nothing written then; the caller takes the frame-by-frame path).
constexpr int kNotTaken = -1;

int KernelSplice(const QString& source, const QString& destination,
                 const std::function<bool(std::vector<Piece>&, const SF_INFO&)>& plan) {
    SF_INFO info{};
    SNDFILE* probe = sf_open(source.toUtf8().constData(), SFM_READ, &info);
    if (!probe)
        return kNotTaken; // the frame-by-frame path words the failure
    sf_close(probe);
    const int sampleBytes = BytesPerSample(info.format);
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV ||
        (info.format & SF_FORMAT_ENDMASK) != SF_ENDIAN_FILE || sampleBytes == 0 ||
        SameFile(source, destination))
        return kNotTaken;
    const qint64 frameBytes = qint64(sampleBytes) * info.channels;
    Fd src(::open(source.toUtf8().constData(), O_RDONLY | O_CLOEXEC));
    DataChunk in;
    if (src.get() < 0 || !FindDataChunk(src.get(), &in) || in.bytes != info.frames * frameBytes)
        return kNotTaken;
    std::vector<Piece> pieces;
    if (!plan(pieces, info))
        return kNotTaken;
    // Clips must be WAVs of exactly this format with a plain data chunk.
    qint64 total = 0;
    for (Piece& piece : pieces) {
        if (piece.kind == Piece::Source) {
            piece.first = std::min(piece.first, qint64(info.frames));
            piece.frames = std::max<qint64>(0, std::min(piece.frames, info.frames - piece.first));
        } else if (piece.kind == Piece::WavData) {
            SF_INFO clipInfo{};
            SNDFILE* clip = sf_open(piece.path.toUtf8().constData(), SFM_READ, &clipInfo);
            if (!clip)
                return kNotTaken;
            sf_close(clip);
            if (clipInfo.format != info.format || clipInfo.channels != info.channels ||
                clipInfo.samplerate != info.samplerate)
                return kNotTaken;
            piece.frames = clipInfo.frames;
        }
        total += piece.frames;
    }
    const qint64 dataBytes = total * frameBytes;
    if (dataBytes % 2 != 0 || dataBytes > qint64(0xFFFFFFFFLL) - 1024)
        return kNotTaken; // a pad byte or RF64 would be needed: left to libsndfile

    // The destination's header, as libsndfile writes it for this format.
    SF_INFO dstInfo{};
    dstInfo.samplerate = info.samplerate;
    dstInfo.channels = info.channels;
    dstInfo.format = info.format;
    SNDFILE* header = sf_open(destination.toUtf8().constData(), SFM_WRITE, &dstInfo);
    if (!header)
        return WavSectionDestinationFailed;
    if (sf_close(header) != 0)
        return WavSectionWriteFailed;
    Fd dst(::open(destination.toUtf8().constData(), O_RDWR | O_CLOEXEC));
    DataChunk out;
    if (dst.get() < 0 || !FindDataChunk(dst.get(), &out) || out.bytes != 0 || !out.onlyFmtAndData ||
        ::lseek(dst.get(), 0, SEEK_END) != off_t(out.offset)) {
        QFile::remove(destination);
        return kNotTaken;
    }

    qint64 at = out.offset;
    std::vector<char> zeros;
    for (const Piece& piece : pieces) {
        const qint64 bytes = piece.frames * frameBytes;
        bool ok = true;
        if (piece.kind == Piece::Source) {
            ok = CopyRangeInKernel(src.get(), in.offset + piece.first * frameBytes, dst.get(), at,
                                   bytes);
        } else if (piece.kind == Piece::WavData) {
            Fd clip(::open(piece.path.toUtf8().constData(), O_RDONLY | O_CLOEXEC));
            DataChunk c;
            ok = clip.get() >= 0 && FindDataChunk(clip.get(), &c) && c.bytes >= bytes &&
                 CopyRangeInKernel(clip.get(), c.offset, dst.get(), at, bytes);
        } else {
            zeros.assign(size_t(std::min<qint64>(bytes, 1 << 20)), '\0');
            for (qint64 done = 0; ok && done < bytes;) {
                const qint64 n = std::min<qint64>(bytes - done, qint64(zeros.size()));
                ok = ::pwrite(dst.get(), zeros.data(), size_t(n), off_t(at + done)) == n;
                done += n;
            }
        }
        if (!ok)
            return WavSectionWriteFailed;
        at += bytes;
    }
    char size[4];
    qToLittleEndian<quint32>(quint32(dataBytes), size);
    bool ok = ::pwrite(dst.get(), size, 4, off_t(out.offset - 4)) == 4;
    qToLittleEndian<quint32>(quint32(at - 8), size);
    ok = ok && ::pwrite(dst.get(), size, 4, 4) == 4;
    ok = dst.close() && ok;
    return ok ? WavSectionDone : WavSectionWriteFailed;
}

// The changed frames of a level edit written by the frame-by-frame path into a WAV of
// their own, whose data the kernel path then copies into place.
QString MiddlePath(const QString& destination) {
    return destination + QStringLiteral(".part");
}

// A level edit of frames start..end by the kernel path: transform(job, length) changes
// the section as the frame-by-frame path does, into a WAV of its own.
int KernelLevelEdit(const QString& source, const QString& destination, qint64 start, qint64 end,
                    const std::function<bool(SectionJob&, qint64)>& transform);

bool ValidSection(qint64 start, qint64 end) {
    return start >= 0 && end >= start;
}

int KernelLevelEdit(const QString& source, const QString& destination, qint64 start, qint64 end,
                    const std::function<bool(SectionJob&, qint64)>& transform) {
    const QString middle = MiddlePath(destination);
    const int code =
        KernelSplice(source, destination, [&](std::vector<Piece>& pieces, const SF_INFO& info) {
            QFile::remove(middle);
            const int made = RunSectionOperation(source, middle, nullptr, [&](SectionJob& job) {
                if (start >= info.frames || !job.seek(start))
                    return true;
                return transform(job, end - start + 1);
            });
            if (made != WavSectionDone)
                return false;
            pieces.push_back({Piece::Source, 0, start, {}});
            pieces.push_back({Piece::WavData, 0, 0, middle});
            pieces.push_back({Piece::Source, end + 1, info.frames, {}});
            return true;
        });
    QFile::remove(middle);
    return code;
}

int Fade(const QString& source, const QString& destination, qint64 start, qint64 end, bool in) {
    if (!ValidSection(start, end))
        return WavSectionBadRange;
    auto rampSection = [&](SectionJob& job, qint64 length) {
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
        return job.transform(length, ramp);
    };
    const int fast = KernelLevelEdit(source, destination, start, end, rampSection);
    if (fast != kNotTaken)
        return fast;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job) {
        return job.copy(start) && rampSection(job, end - start + 1) && job.copy(-1);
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
    const int fast =
        KernelSplice(source, destination, [&](std::vector<Piece>& pieces, const SF_INFO& info) {
            pieces.push_back({Piece::Source, 0, start, {}});
            pieces.push_back({Piece::Source, end + 1, info.frames, {}});
            return true;
        });
    if (fast != kNotTaken)
        return fast;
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
    if (!SameFile(clip, destination)) {
        const int fast =
            KernelSplice(source, destination, [&](std::vector<Piece>& pieces, const SF_INFO& info) {
                pieces.push_back({Piece::Source, 0, at, {}});
                pieces.push_back({Piece::WavData, 0, 0, clip});
                pieces.push_back({Piece::Source, at, info.frames, {}});
                return true;
            });
        if (fast != kNotTaken)
            return fast;
    }
    return RunSectionOperation(source, destination, &clip, [&](SectionJob& job) {
        return job.copy(at) && job.copyClip() && job.copy(-1);
    });
}

int InsertAudioSilenceIntoFile(int, const QString& source, const QString& destination, qint64 at,
                               qint64 count) {
    if (at < 0 || count < 0)
        return WavSectionBadRange;
    const int fast =
        KernelSplice(source, destination, [&](std::vector<Piece>& pieces, const SF_INFO& info) {
            pieces.push_back({Piece::Source, 0, at, {}});
            pieces.push_back({Piece::Silence, 0, count, {}});
            pieces.push_back({Piece::Source, at, info.frames, {}});
            return true;
        });
    if (fast != kNotTaken)
        return fast;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job) {
        return job.copy(at) && job.silence(count) && job.copy(-1);
    });
}

int ChangeAudioVolumeOfFile(int, const QString& source, const QString& destination, double gain,
                            qint64 start, qint64 end) {
    if (!ValidSection(start, end))
        return WavSectionBadRange;
    auto scaleSection = [&](SectionJob& job, qint64 length) {
        const int channels = job.channels();
        auto scale = [&](double* samples, sf_count_t frames) {
            const sf_count_t n = frames * channels;
            for (sf_count_t i = 0; i < n; ++i)
                samples[i] *= gain;
        };
        return job.transform(length, scale);
    };
    const int fast = KernelLevelEdit(source, destination, start, end, scaleSection);
    if (fast != kNotTaken)
        return fast;
    return RunSectionOperation(source, destination, nullptr, [&](SectionJob& job) {
        return job.copy(start) && scaleSection(job, end - start + 1) && job.copy(-1);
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
