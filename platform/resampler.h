#pragma once
// Streaming sample-rate converter (windowed sinc, 32 taps) for playing a stream at
// the output device's rate. Buffers are made by the constructor; push/pull never
// allocate. One rendering thread uses an instance.

#include <vector>

namespace qaudio {

class Resampler {
public:
    // maxPush: the most frames one push() may bring.
    Resampler(double inRate, double outRate, int channels, int maxPush);

    // Input frames still needed before `outFrames` more output frames can be pulled.
    int needed(int outFrames) const;
    // Appends interleaved input frames (at most maxPush, and only as many as needed()).
    void push(const float* in, int frames);
    // Produces up to frames interleaved output frames; returns the count.
    int pull(float* out, int frames);
    void reset();

private:
    static constexpr int kHalf = 16;    // zero crossings each side
    static constexpr int kPhases = 256; // table resolution between input samples

    const int m_channels;
    const double m_step;        // input frames per output frame
    std::vector<float> m_table; // (kPhases + 1) rows of 2 * kHalf taps
    std::vector<float> m_fifo;  // interleaved input
    int m_fill = 0;             // frames in m_fifo
    double m_t = 0.0;           // position of the next output frame in m_fifo
};

} // namespace qaudio
