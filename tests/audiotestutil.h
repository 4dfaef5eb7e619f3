#pragma once
// Test fixtures and measurements for audio: generated WAV files, capture reading and
// simple listener-level checks (frequency by zero crossings, level, onsets).

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace testaudio {

struct Audio {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
    float at(long frame, int ch) const {
        return samples[static_cast<size_t>(frame) * channels + ch];
    }
    std::vector<float> channel(int ch) const {
        std::vector<float> out(frames());
        for (long i = 0; i < frames(); ++i)
            out[i] = at(i, ch);
        return out;
    }
};

inline std::vector<float> Tone(double freq, double seconds, int rate, double amp = 0.5,
                               double phase = 0.0) {
    std::vector<float> v(static_cast<size_t>(std::llround(seconds * rate)));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(amp * std::sin(2.0 * M_PI * freq * i / rate + phase));
    return v;
}

inline void Append(std::vector<float>& a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
}

// Interleaves equal-length channels.
inline std::vector<float> Interleave(const std::vector<std::vector<float>>& chans) {
    std::vector<float> out;
    if (chans.empty())
        return out;
    const size_t n = chans[0].size();
    out.resize(n * chans.size());
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < chans.size(); ++c)
            out[i * chans.size() + c] = chans[c][i];
    return out;
}

inline bool WriteWav(const std::string& path, int rate, int channels,
                     const std::vector<float>& interleaved, int subformat = SF_FORMAT_PCM_16,
                     int major = SF_FORMAT_WAV) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = major | subformat;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / channels);
    bool ok = sf_writef_float(f, interleaved.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

inline Audio ReadWav(const std::string& path) {
    Audio a;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return a;
    a.rate = info.samplerate;
    a.channels = info.channels;
    a.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(f, a.samples.data(), info.frames);
    sf_close(f);
    return a;
}

// Frequency of a clean tone in v[begin, end) by interpolated zero crossings; 0 if none.
inline double ZeroCrossFrequency(const std::vector<float>& v, long begin, long end, int rate) {
    begin = std::max(0L, begin);
    end = std::min(static_cast<long>(v.size()), end);
    double first = -1, last = -1;
    long count = 0;
    for (long i = begin + 1; i < end; ++i) {
        if (v[i - 1] < 0.0f && v[i] >= 0.0f) {
            double t = (i - 1) + (-v[i - 1]) / (v[i] - v[i - 1]);
            if (first < 0)
                first = t;
            last = t;
            ++count;
        }
    }
    if (count < 2)
        return 0.0;
    return (count - 1) * rate / (last - first);
}

inline double Rms(const std::vector<float>& v, long begin, long end) {
    begin = std::max(0L, begin);
    end = std::min(static_cast<long>(v.size()), end);
    if (end <= begin)
        return 0.0;
    double s = 0;
    for (long i = begin; i < end; ++i)
        s += double(v[i]) * v[i];
    return std::sqrt(s / (end - begin));
}

inline double Peak(const std::vector<float>& v, long begin, long end) {
    double p = 0;
    for (long i = std::max(0L, begin); i < std::min(static_cast<long>(v.size()), end); ++i)
        p = std::max(p, std::fabs(double(v[i])));
    return p;
}

// First index whose absolute value exceeds threshold, or -1.
inline long FirstAbove(const std::vector<float>& v, float threshold, long from = 0) {
    for (long i = std::max(0L, from); i < static_cast<long>(v.size()); ++i)
        if (std::fabs(v[i]) > threshold)
            return i;
    return -1;
}

// Last index whose absolute value exceeds threshold, or -1.
inline long LastAbove(const std::vector<float>& v, float threshold) {
    for (long i = static_cast<long>(v.size()) - 1; i >= 0; --i)
        if (std::fabs(v[i]) > threshold)
            return i;
    return -1;
}

// The channels' correlation over [begin, end): 1 for the same sound, 0 for unrelated
// ones, -1 for one the other's negative.
inline double Correlation(const std::vector<float>& a, const std::vector<float>& b, long begin,
                          long end) {
    begin = std::max(0L, begin);
    end = std::min({end, long(a.size()), long(b.size())});
    double ma = 0, mb = 0;
    for (long i = begin; i < end; ++i) {
        ma += a[size_t(i)];
        mb += b[size_t(i)];
    }
    const double n = std::max(1L, end - begin);
    ma /= n;
    mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (long i = begin; i < end; ++i) {
        const double x = a[size_t(i)] - ma, y = b[size_t(i)] - mb;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Per-window frequencies (window hop = win), for finding where a tone step lies.
inline std::vector<double> FrequencyTrack(const std::vector<float>& v, int rate, long win) {
    std::vector<double> out;
    for (long s = 0; s + win <= static_cast<long>(v.size()); s += win)
        out.push_back(Rms(v, s, s + win) > 0.01 ? ZeroCrossFrequency(v, s, s + win, rate) : 0.0);
    return out;
}

// Counts windows whose frequency lies within tol (relative) of f.
inline long WindowsNear(const std::vector<double>& track, double f, double tol) {
    return static_cast<long>(std::count_if(track.begin(), track.end(), [&](double x) {
        return x > 0 && std::fabs(x - f) <= tol * f;
    }));
}

enum class SpectrumWindow {
    Hann,           // symmetric; sidelobes from -31 dB, falling 18 dB an octave
    BlackmanHarris, // four-term; sidelobes under -92 dB, main lobe +-4 bins
};

// v[begin, begin + n) through a window, with the tables of an n-point DFT.
struct WindowedBlock {
    std::vector<double> x, cosTable, sinTable;
    WindowedBlock(const std::vector<float>& v, long begin, long n, SpectrumWindow window)
        : x(n), cosTable(n), sinTable(n) {
        for (long i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            cosTable[i] = std::cos(a);
            sinTable[i] = std::sin(a);
            const double w = window == SpectrumWindow::Hann
                                 ? 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1))
                                 : 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) -
                                       0.01168 * std::cos(3 * a);
            x[i] = w * v[static_cast<size_t>(begin + i)];
        }
    }
    double BinEnergy(long k) const {
        const long n = static_cast<long>(x.size());
        double re = 0, im = 0;
        long m = 0;
        for (long i = 0; i < n; ++i) {
            re += x[i] * cosTable[m];
            im -= x[i] * sinTable[m];
            m = (m + k) % n;
        }
        return re * re + im * im;
    }
};

inline bool NearAPartial(double f, const std::vector<double>& freqs, double halfBandHz) {
    for (double p : freqs)
        if (std::fabs(f - p) < halfBandHz)
            return true;
    return false;
}

// How cleanly v[begin, begin + n) holds the partials freqs: the energy of the spectrum's
// bins within halfBandHz of any of them against that of every other bin above floorHz,
// in dB (higher is cleaner). The window's main lobe must fit in the band: n of 2^15 at
// 44.1 kHz for Blackman-Harris and a 6 Hz band, 2^17 for Hann.
inline double PartialsCleanDb(const std::vector<float>& v, long begin, long n, int rate,
                              const std::vector<double>& freqs, SpectrumWindow window,
                              double halfBandHz = 6.0, double floorHz = 40.0) {
    const WindowedBlock block(v, begin, n, window);
    double energy = 0, dc = 0, nyquist = 0;
    for (long i = 0; i < n; ++i) {
        const double x = block.x[i];
        energy += x * x;
        dc += x;
        nyquist += i % 2 ? -x : x;
    }
    // Energy of the one-sided spectrum (bins 0 .. n/2), by Parseval.
    const double total = (n * energy + dc * dc + nyquist * nyquist) / 2;
    double partials = 0, low = 0;
    for (long k = 0; k <= n / 2; ++k) {
        const double f = double(k) * rate / n;
        if (NearAPartial(f, freqs, halfBandHz))
            partials += block.BinEnergy(k);
        else if (f <= floorHz)
            low += block.BinEnergy(k);
    }
    return 10 * std::log10(partials / std::max(total - partials - low, 1e-30));
}

// Energy of v[begin, begin + n) in the bins within halfBandHz of the partials freqs,
// through a four-term Blackman-Harris window (sidelobes under -92 dB, main lobe +-4
// bins): a partial further than halfBandHz plus four bins from all of them adds nothing
// measurable.
inline double PartialsEnergy(const std::vector<float>& v, long begin, long n, int rate,
                             const std::vector<double>& freqs, double halfBandHz) {
    const WindowedBlock block(v, begin, n, SpectrumWindow::BlackmanHarris);
    double energy = 0;
    for (long k = 0; k <= n / 2; ++k)
        if (NearAPartial(double(k) * rate / n, freqs, halfBandHz))
            energy += block.BinEnergy(k);
    return energy;
}

// Two instruments panned hard apart: on the left 220 Hz with its harmonics up to the
// sixth, on the right 311.1 Hz with its harmonics up to the fifth, each partial at 0.1.
// No partial of one lies within 37 Hz of one of the other's (25 Hz seven semitones down).
struct PannedPair {
    std::vector<float> left, right;
};

inline std::vector<double> PannedPartials(bool right, double pitch = 1.0) {
    std::vector<double> f;
    for (int k = 1; k <= (right ? 5 : 6); ++k)
        f.push_back((right ? 311.1 : 220.0) * k * pitch);
    return f;
}

inline PannedPair PannedSong(double seconds, int rate) {
    PannedPair p;
    const auto n = static_cast<size_t>(std::llround(seconds * rate));
    p.left.assign(n, 0.0f);
    p.right.assign(n, 0.0f);
    for (int side = 0; side < 2; ++side) {
        std::vector<float>& v = side ? p.right : p.left;
        for (double f : PannedPartials(side == 1))
            for (size_t i = 0; i < n; ++i)
                v[i] += static_cast<float>(0.1 * std::sin(2 * M_PI * f * double(i) / rate));
    }
    return p;
}

// How loud each instrument of PannedSong (shifted by pitch) is in the wrong channel, in
// dB against its level in its own, over n frames from begin: its partials' energy within
// 6 Hz in both channels. A window of 2^14 frames at 44.1 kHz keeps the other
// instrument's partials (25 Hz away or more) out of the bands.
struct PannedLeak {
    double rightIntoLeft = 0;
    double leftIntoRight = 0;
    // Each side's instrument 50 dB or more below its own level in the other channel: a
    // channel's own partials smeared by the stretch measure -59 dB or lower there.
    bool Apart() const { return rightIntoLeft <= -50 && leftIntoRight <= -50; }
    std::string Text() const {
        char text[80];
        std::snprintf(text, sizeof text, "right into left %.1f dB, left into right %.1f dB",
                      rightIntoLeft, leftIntoRight);
        return text;
    }
};

inline PannedLeak MeasurePannedLeak(const std::vector<float>& left, const std::vector<float>& right,
                                    long begin, long n, int rate, double pitch) {
    const auto l = PannedPartials(false, pitch), r = PannedPartials(true, pitch);
    const auto db = [](double wrong, double own) {
        return 10 * std::log10(std::max(wrong, 1e-30) / std::max(own, 1e-30));
    };
    PannedLeak leak;
    leak.rightIntoLeft = db(PartialsEnergy(left, begin, n, rate, r, 6.0),
                            PartialsEnergy(right, begin, n, rate, r, 6.0));
    leak.leftIntoRight = db(PartialsEnergy(right, begin, n, rate, l, 6.0),
                            PartialsEnergy(left, begin, n, rate, l, 6.0));
    return leak;
}

// With one side of PannedSong (shifted by pitch) switched off: how loud the switched-off
// side's instrument is in the channel left on, in dB against the instrument heard there,
// over n frames from begin (their partials' energy within 6 Hz, as MeasurePannedLeak).
inline double SwitchedOffLeak(const std::vector<float>& on, bool rightOff, long begin, long n,
                              int rate, double pitch) {
    const double off = PartialsEnergy(on, begin, n, rate, PannedPartials(rightOff, pitch), 6.0);
    const double heard = PartialsEnergy(on, begin, n, rate, PannedPartials(!rightOff, pitch), 6.0);
    return 10 * std::log10(std::max(off, 1e-30) / std::max(heard, 1e-30));
}

// The output plays silence when the engine's queue runs dry, as on a starved machine
// right after Play, before the worker has filled its queue. Such a gap is exact zeros,
// which a played tone never holds for 2 ms. The device takes only what the queue holds
// and drops nothing, so with the gaps inside the sound cut out, durations, frequencies
// and spectra are those of the sound the engine made.
inline std::vector<float> WithoutUnderruns(const std::vector<float>& v, int rate) {
    const long first = FirstAbove(v, 0.01f), last = LastAbove(v, 0.01f);
    if (first < 0)
        return v;
    std::vector<float> out(v.begin(), v.begin() + first);
    long removed = 0;
    for (long i = first; i < static_cast<long>(v.size());) {
        long run = i;
        while (i <= last && run < static_cast<long>(v.size()) && v[run] == 0.0f)
            ++run;
        if (run - i >= rate / 500) {
            removed += run - i;
            i = run;
            continue;
        }
        out.push_back(v[i++]);
    }
    if (removed)
        std::fprintf(stderr, "%.3f s of output underrun left out\n", double(removed) / rate);
    return out;
}

} // namespace testaudio
