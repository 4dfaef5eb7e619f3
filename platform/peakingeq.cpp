/*
 * Applies one peaking filter band in place to interleaved audio. setParameters validates the
 * targets and stores them in relaxed atomics from any thread. process reads those targets once per
 * call. Every 32 frames it moves its private current values a step toward them and recomputes the
 * biquad coefficients while they differ. Filter history is kept per channel, so consecutive
 * process calls continue one signal. When the current gain is exactly 0, the block is left
 * untouched and only the history is updated.
 */
#include "platform/peakingeq.h"

#include <algorithm>
#include <cmath>

namespace qaudio {

namespace {
constexpr int kGlideStep = 32; // frames between coefficient updates while gliding
}

// Channels are clamped to 1..kMaxChannels so the fixed history arrays are never overrun.
PeakingEq::PeakingEq(double rate, int channels)
    : m_rate(rate), m_channels(std::clamp(channels, 1, kMaxChannels)) {}

bool PeakingEq::setParameters(float centre, float bandwidth, float gain) {
    // The negated comparisons also reject NaN. The rate / 3 bound keeps w0 below 2π/3: at 48000
    // Hz, a centre of 16000 itself is refused.
    if (!(centre >= 80.0f && centre <= 16000.0f && centre < m_rate / 3.0))
        return false;
    if (!(bandwidth >= 1.0f && bandwidth <= 36.0f) || !(gain >= -15.0f && gain <= 15.0f))
        return false;
    m_centre.store(centre, std::memory_order_relaxed);
    m_bandwidth.store(bandwidth, std::memory_order_relaxed);
    m_gain.store(gain, std::memory_order_relaxed);
    return true;
}

void PeakingEq::parameters(float* centre, float* bandwidth, float* gain) const {
    *centre = m_centre.load(std::memory_order_relaxed);
    *bandwidth = m_bandwidth.load(std::memory_order_relaxed);
    *gain = m_gain.load(std::memory_order_relaxed);
}

void PeakingEq::updateCoefficients() {
    // Audio EQ cookbook peaking filter; bandwidth in octaves = semitones / 12.
    const double a = std::pow(10.0, m_curGain / 40.0);
    const double w0 = 2.0 * M_PI * m_curCentre / m_rate;
    const double sw = std::sin(w0), cw = std::cos(w0);
    const double alpha = sw * std::sinh(std::log(2.0) / 2.0 * (m_curBandwidth / 12.0) * w0 / sw);
    const double a0 = 1.0 + alpha / a;
    m_b0 = (1.0 + alpha * a) / a0;
    m_b1 = -2.0 * cw / a0;
    m_b2 = (1.0 - alpha * a) / a0;
    m_a1 = -2.0 * cw / a0;
    m_a2 = (1.0 - alpha / a) / a0;
}

void PeakingEq::process(float* samples, int frames) {
    const double tGain = m_gain.load(std::memory_order_relaxed);
    const double tCentre = m_centre.load(std::memory_order_relaxed);
    const double tBandwidth = m_bandwidth.load(std::memory_order_relaxed);
    const int c = m_channels;
    // One-pole glide per step, about 5 ms to settle whatever the block size.
    const double k = 1.0 - std::exp(-kGlideStep / (0.005 * m_rate));

    for (int start = 0; start < frames; start += kGlideStep) {
        const int n = std::min(kGlideStep, frames - start);
        float* s = samples + static_cast<size_t>(start) * c;

        if (m_curGain == 0.0) {
            // At 0 dB centre and bandwidth are inaudible: take them at once.
            m_curCentre = tCentre;
            m_curBandwidth = tBandwidth;
        }
        bool gliding = m_curGain != tGain || m_curCentre != tCentre || m_curBandwidth != tBandwidth;
        if (gliding) {
            m_curGain += (tGain - m_curGain) * k;
            // The centre glides geometrically, by an equal ratio per step, so a sweep moves evenly
            // in pitch. The ratio stays positive because both values are at least 80.
            m_curCentre *= std::pow(tCentre / m_curCentre, k);
            m_curBandwidth += (tBandwidth - m_curBandwidth) * k;
            // These snaps end the glide. Without them the values would only approach their
            // targets, and coefficients would be recomputed on every step.
            if (std::fabs(m_curGain - tGain) < 1e-3)
                m_curGain = tGain;
            if (std::fabs(m_curCentre - tCentre) < 1e-3 * tCentre)
                m_curCentre = tCentre;
            if (std::fabs(m_curBandwidth - tBandwidth) < 1e-3)
                m_curBandwidth = tBandwidth;
            updateCoefficients();
        }

        if (m_curGain == 0.0) {
            // Exact bypass; keep the history as the identity filter would, so a later
            // gain change starts without a jump.
            for (int ch = 0; ch < c; ++ch) {
                // The last two input samples become both the input and output history. A one-frame
                // block shifts the existing history down by one instead.
                if (n >= 2) {
                    m_x2[ch] = m_y2[ch] = s[(n - 2) * c + ch];
                    m_x1[ch] = m_y1[ch] = s[(n - 1) * c + ch];
                } else if (n == 1) {
                    m_x2[ch] = m_x1[ch];
                    m_y2[ch] = m_y1[ch];
                    m_x1[ch] = m_y1[ch] = s[ch];
                }
            }
            continue;
        }

        for (int ch = 0; ch < c; ++ch) {
            double x1 = m_x1[ch], x2 = m_x2[ch], y1 = m_y1[ch], y2 = m_y2[ch];
            for (int i = 0; i < n; ++i) {
                const double x = s[i * c + ch];
                const double y = m_b0 * x + m_b1 * x1 + m_b2 * x2 - m_a1 * y1 - m_a2 * y2;
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                s[i * c + ch] = static_cast<float>(y);
            }
            m_x1[ch] = x1;
            m_x2[ch] = x2;
            // Denormals would cost time on long silences.
            m_y1[ch] = std::fabs(y1) < 1e-25 ? 0.0 : y1;
            m_y2[ch] = std::fabs(y2) < 1e-25 ? 0.0 : y2;
        }
    }
}

} // namespace qaudio
