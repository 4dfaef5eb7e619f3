#pragma once
// Fixtures and readers of the export tests: generated songs in any sample format, the
// exported file read back as 16-bit samples and its header fields.

#include "audiotestutil.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace exporttest {

struct Pcm16 {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
    long long frames() const { return channels ? (long long)samples.size() / channels : 0; }
};

inline Pcm16 ReadPcm16(const QString& path) {
    Pcm16 p;
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return p;
    p.rate = info.samplerate;
    p.channels = info.channels;
    p.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_short(f, p.samples.data(), info.frames);
    sf_close(f);
    return p;
}

// The header fields of a 44-byte-header WAV, read as stored.
struct WavHeader {
    bool ok = false;
    uint32_t riffSize = 0, fmtSize = 0, rate = 0, byteRate = 0, dataSize = 0;
    uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    qint64 fileSize = 0;
};

inline WavHeader ReadHeader(const QString& path) {
    WavHeader h;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    h.fileSize = f.size();
    const QByteArray b = f.read(44);
    if (b.size() != 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt " ||
        b.mid(36, 4) != "data")
        return h;
    auto u32 = [&](int at) {
        uint32_t v;
        std::memcpy(&v, b.constData() + at, 4);
        return v;
    };
    auto u16 = [&](int at) {
        uint16_t v;
        std::memcpy(&v, b.constData() + at, 2);
        return v;
    };
    h.riffSize = u32(4);
    h.fmtSize = u32(16);
    h.tag = u16(20);
    h.channels = u16(22);
    h.rate = u32(24);
    h.byteRate = u32(28);
    h.blockAlign = u16(32);
    h.bits = u16(34);
    h.dataSize = u32(40);
    h.ok = true;
    return h;
}

// A deterministic stereo-or-mono signal with every sample value different from its
// neighbours: tones plus a small pseudo-random part, level about 0.6.
inline std::vector<float> Signal(long frames, int channels, int rate, unsigned seed = 1) {
    std::vector<float> v(static_cast<size_t>(frames) * channels);
    unsigned x = seed * 2654435761u + 1;
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            x = x * 1664525u + 1013904223u;
            const double noise = ((x >> 8) & 0xffff) / 65536.0 - 0.5;
            v[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(0.4 * std::sin(2 * M_PI * (220.0 + 110 * c) * i / rate) +
                                   0.2 * std::sin(2 * M_PI * 3000.0 * i / rate) + 0.05 * noise);
        }
    return v;
}

// A tone per channel of freq for seconds, level amp.
inline std::vector<float> ToneSignal(double freq, double seconds, int channels, int rate,
                                     double amp = 0.5) {
    const std::vector<float> t = testaudio::Tone(freq, seconds, rate, amp);
    std::vector<std::vector<float>> chans(static_cast<size_t>(channels), t);
    return testaudio::Interleave(chans);
}

} // namespace exporttest
