#pragma once
// Shared helpers of the file benchmarks: a long generated song and a wall clock.

#include <QString>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

// Writes minutes of 16-bit stereo 44.1 kHz audio (a tone with a little noise) to path.
inline bool WriteLongSong(const QString& path, int minutes) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    const sf_count_t total = sf_count_t(minutes) * 60 * 44100;
    std::vector<short> block(44100 * 2);
    uint32_t noise = 1;
    bool ok = true;
    for (sf_count_t done = 0; ok && done < total; done += 44100) {
        for (int i = 0; i < 44100; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = double(done + i) / 44100.0;
            const double v = 12000.0 * std::sin(2.0 * M_PI * 220.0 * t) + (int32_t(noise) >> 20);
            block[2 * i] = short(v);
            block[2 * i + 1] = short(-v);
        }
        ok = sf_writef_short(f, block.data(), 44100) == 44100;
    }
    return sf_close(f) == 0 && ok;
}

inline double SecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
