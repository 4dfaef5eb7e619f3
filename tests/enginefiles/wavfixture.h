#pragma once
// Generated sound files for the file-level engine tests. Samples are doubles on the
// grid of the file's format (k / 2^(bits-1) for PCM, float values for float files),
// so what is written reads back exactly and comparisons can be bit-exact.

#include <QString>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <vector>

struct WavFormat {
    const char* name;
    int format; // libsndfile format code
    int channels;
    int rate;
};

inline int FormatBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
        return 32;
    default:
        return 0; // float
    }
}

inline bool IsFloatFormat(int format) {
    return FormatBits(format) == 0;
}

// Largest sample value the format stores (1.0 for float files, which do not clip).
inline double FormatMax(int format) {
    const int bits = FormatBits(format);
    return bits ? 1.0 - std::ldexp(1.0, -(bits - 1)) : 1.0;
}

// One quantisation step of the format (float: a tolerance well below audibility).
inline double FormatStep(int format) {
    const int bits = FormatBits(format);
    return bits ? std::ldexp(1.0, -(bits - 1)) : 1e-7;
}

// Deterministic full-scale noise on the format's grid; the first two samples are the
// extremes so saturation and exact copies of them are checked too.
inline std::vector<double> MakeNoise(qint64 frames, int channels, int format, uint32_t seed) {
    std::vector<double> s(static_cast<size_t>(frames * channels));
    const int bits = FormatBits(format);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < s.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        const double u = static_cast<int32_t>(x) / 2147483648.0; // -1 .. 1
        if (bits)
            s[i] = std::floor(u * std::ldexp(1.0, bits - 1)) / std::ldexp(1.0, bits - 1);
        else
            s[i] = static_cast<float>(u);
    }
    if (s.size() >= 2) {
        s[0] = FormatMax(format);
        s[1] = -1.0;
    }
    return s;
}

inline std::vector<double> MakeSine(qint64 frames, int channels, int rate, double hz,
                                    double amplitude) {
    std::vector<double> s(static_cast<size_t>(frames * channels));
    for (qint64 f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[static_cast<size_t>(f * channels + c)] =
                amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(f) / rate);
    return s;
}

inline bool WriteSound(const QString& path, int format, int channels, int rate,
                       const std::vector<double>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool ok = sf_writef_double(f, samples.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

// All frames of a file as doubles; info receives its format. Empty on failure with
// info->channels == 0.
inline std::vector<double> ReadSound(const QString& path, SF_INFO* info) {
    *info = SF_INFO{};
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_READ, info);
    if (!f) {
        info->channels = 0;
        return {};
    }
    std::vector<double> s(static_cast<size_t>(info->frames * info->channels));
    const sf_count_t got = sf_readf_double(f, s.data(), info->frames);
    s.resize(static_cast<size_t>(got * info->channels));
    sf_close(f);
    return s;
}
