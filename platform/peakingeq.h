#pragma once
// One parametric-equaliser band: a peaking biquad (centre Hz, bandwidth in semitones,
// gain dB). Parameters are set from any thread without a lock and glide to their new
// values over a few milliseconds, so live changes do not click. At 0 dB the band is an
// exact bypass. process() belongs to one rendering thread and never allocates.

#include <atomic>

namespace qaudio {

class PeakingEq {
public:
    static constexpr int kMaxChannels = 8;

    PeakingEq(double rate, int channels);

    // False (nothing changes) when centre < 80, centre > 16000 or centre >= rate / 3,
    // bandwidth outside 1..36 semitones, or gain outside -15..15 dB.
    bool setParameters(float centre, float bandwidth, float gain);
    void parameters(float* centre, float* bandwidth, float* gain) const;

    // Filters frames interleaved frames of channels() channels in place.
    void process(float* samples, int frames);

private:
    void updateCoefficients();

    const double m_rate;
    const int m_channels;
    std::atomic<float> m_centre{1000.0f};
    std::atomic<float> m_bandwidth{12.0f};
    std::atomic<float> m_gain{0.0f};
    // Rendering-thread state.
    double m_curCentre = 1000.0, m_curBandwidth = 12.0, m_curGain = 0.0;
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1[kMaxChannels] = {}, m_x2[kMaxChannels] = {};
    double m_y1[kMaxChannels] = {}, m_y2[kMaxChannels] = {};
};

} // namespace qaudio
