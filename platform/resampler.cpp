/*
 * Converts sample rates with a windowed sinc over a FIFO of interleaved input. The constructor
 * fills a tap table at kPhases + 1 fractional offsets. pull advances a fractional read position
 * m_t by m_step input frames per output, interpolates between the two nearest table rows, then
 * drops consumed input. Callers ask needed() how many frames to push before pulling.
 */
#include "platform/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qaudio {

Resampler::Resampler(double inRate, double outRate, int channels, int maxPush)
    : m_channels(channels), m_step(inRate / outRate) {
    // Cut off below the lower Nyquist frequency so down-sampling does not alias.
    const double cutoff = std::min(1.0, outRate / inRate) * 0.97;
    const int taps = 2 * kHalf;
    // The extra row, for frac = 1, lets pull interpolate from row kPhases − 1 to kPhases without a
    // bounds check.
    m_table.resize(static_cast<size_t>(kPhases + 1) * taps);
    for (int p = 0; p <= kPhases; ++p) {
        const double frac = static_cast<double>(p) / kPhases;
        for (int j = 0; j < taps; ++j) {
            // Tap j weighs input sample (i0 - kHalf + 1 + j) for output at i0 + frac.
            const double x = (j - kHalf + 1) - frac;
            const double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * cutoff * x) / (M_PI * cutoff * x);
            const double w = x / kHalf;
            // Blackman window over [-kHalf, kHalf].
            const double win = std::fabs(w) >= 1.0 ? 0.0
                                                   : 0.42 + 0.5 * std::cos(M_PI * w) +
                                                         0.08 * std::cos(2.0 * M_PI * w);
            // Scaling by cutoff keeps the filter's gain at DC near one when the sinc is widened.
            m_table[static_cast<size_t>(p) * taps + j] = static_cast<float>(cutoff * sinc * win);
        }
    }
    // Room for the history, one push and the lookahead.
    m_fifo.resize(static_cast<size_t>(maxPush + 4 * kHalf + 8) * channels);
    reset();
}

void Resampler::reset() {
    std::fill(m_fifo.begin(), m_fifo.end(), 0.0f);
    m_fill = kHalf; // silent history before the first sample
    // With m_t at kHalf, the first output lands on the first real input frame, and the zeros serve
    // as its left taps.
    m_t = kHalf;
}

int Resampler::needed(int outFrames) const {
    if (outFrames <= 0)
        return 0;
    const double last = m_t + (outFrames - 1) * m_step;
    // An output at t needs input up to floor(t) + kHalf. With m_t 16, step 1 and 4 outputs, that
    // is 36 − m_fill more frames.
    const int need = static_cast<int>(std::floor(last)) + kHalf + 1 - m_fill;
    const int room = static_cast<int>(m_fifo.size() / m_channels) - m_fill;
    return std::clamp(need, 0, room);
}

void Resampler::push(const float* in, int frames) {
    const int room = static_cast<int>(m_fifo.size() / m_channels) - m_fill;
    frames = std::min(frames, room);
    if (frames <= 0)
        return;
    std::memcpy(m_fifo.data() + static_cast<size_t>(m_fill) * m_channels, in,
                sizeof(float) * frames * m_channels);
    m_fill += frames;
}

int Resampler::pull(float* out, int frames) {
    const int taps = 2 * kHalf;
    const int c = m_channels;
    int n = 0;
    while (n < frames) {
        const int i0 = static_cast<int>(std::floor(m_t));
        // Stops when the right-hand taps would read past the filled input; the remaining outputs
        // wait for more input.
        if (i0 + kHalf >= m_fill)
            break;
        const double pos = (m_t - i0) * kPhases;
        // The min keeps p a valid lower row even if pos reaches kPhases.
        const int p = std::min(static_cast<int>(pos), kPhases - 1);
        const float f = static_cast<float>(pos - p);
        const float* t0 = m_table.data() + static_cast<size_t>(p) * taps;
        const float* t1 = t0 + taps;
        const float* x = m_fifo.data() + static_cast<size_t>(i0 - kHalf + 1) * c;
        for (int ch = 0; ch < c; ++ch) {
            float acc = 0.0f;
            for (int j = 0; j < taps; ++j)
                acc += x[j * c + ch] * (t0[j] + f * (t1[j] - t0[j]));
            out[n * c + ch] = acc;
        }
        ++n;
        m_t += m_step;
    }
    // Drop the input that no later output needs.
    const int keepFrom = static_cast<int>(std::floor(m_t)) - kHalf + 1;
    if (keepFrom > 0) {
        const int drop = std::min(keepFrom, m_fill);
        std::memmove(m_fifo.data(), m_fifo.data() + static_cast<size_t>(drop) * c,
                     sizeof(float) * (m_fill - drop) * c);
        m_fill -= drop;
        m_t -= drop;
    }
    return n;
}

} // namespace qaudio
