/*
 * Wraps an offline Rubber Band stretcher for one section. The constructor checks its arguments and
 * builds the stretcher with the section's factors and length. Study and Process take the same
 * frames in two passes, and Available and Retrieve hand out the output. When StereoAsMidSide
 * chooses it, stereo goes through Input as mid and side on the way in, and Retrieve turns it back
 * on the way out. m_expected is fixed once from the input length and time factor and caps the
 * output: Retrieve counts m_given against it and makes up any shortfall with silence after the
 * final Process block.
 */
#include "platform/diracoffline.h"

#include "platform/dirac.h"
#include "platform/midside.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

using RubberBand::RubberBandStretcher;

DiracOffline::DiracOffline(long lambda, int channels, double sampleRate, double pitchFactor,
                           double timeFactor, long long inputFrames) {
    // Any early return leaves m_rb null, so IsValid is false and every other method returns
    // without acting.
    if (lambda != kDiracLambdaPerformance && lambda != kDiracLambdaTranscribe)
        return;
    if (channels < 1 || channels > 8 || !(sampleRate >= 1000.0) || inputFrames < 0)
        return;
    // The ranges are written negated so that a NaN factor fails as well.
    if (!(pitchFactor >= 0.25 && pitchFactor <= 4.0) || !(timeFactor >= 0.25 && timeFactor <= 10.0))
        return;
    RubberBandStretcher::Options o =
        RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner |
        RubberBandStretcher::OptionThreadingNever | RubberBandStretcher::OptionChannelsTogether;
    o |= lambda == kDiracLambdaTranscribe ? RubberBandStretcher::OptionWindowStandard
                                          : RubberBandStretcher::OptionWindowShort;
    m_rb = std::make_unique<RubberBandStretcher>(
        static_cast<size_t>(sampleRate), static_cast<size_t>(channels), o, timeFactor, pitchFactor);
    m_rb->setExpectedInputDuration(static_cast<size_t>(inputFrames));
    m_channels = channels;
    m_asMidSide = StereoAsMidSide(lambda, channels);
    // For example, 44100 input frames at time factor 1.5 give 66150 output frames. This target,
    // not the stretcher's own count, ends the output.
    m_expected = std::llround(static_cast<double>(inputFrames) * timeFactor);
}

DiracOffline::~DiracOffline() = default;

// Stereo goes in as playback gives it (see platform/midside.h).
const float* const* DiracOffline::Input(const float* const* in, long frames) {
    if (!m_asMidSide)
        return in;
    // The copies leave the caller's arrays untouched; the vectors keep their capacity from block
    // to block.
    for (int c = 0; c < 2; ++c)
        m_midSide[c].assign(in[c], in[c] + frames);
    ToMidSide(m_midSide[0].data(), m_midSide[1].data(), static_cast<size_t>(frames));
    m_midSidePtr[0] = m_midSide[0].data();
    m_midSidePtr[1] = m_midSide[1].data();
    return m_midSidePtr;
}

void DiracOffline::Study(const float* const* in, long frames, bool final) {
    if (!m_rb || frames < 0)
        return;
    m_rb->study(Input(in, frames), static_cast<size_t>(frames), final);
    m_studied += frames;
}

void DiracOffline::Process(const float* const* in, long frames, bool final) {
    // Once a final block has been processed, any further blocks are ignored.
    if (!m_rb || frames < 0 || m_processFinal)
        return;
    m_rb->process(Input(in, frames), static_cast<size_t>(frames), final);
    m_processed += frames;
    m_processFinal = final;
}

long DiracOffline::Available() const {
    if (!m_rb)
        return 0;
    const long long left = m_expected - m_given;
    if (left <= 0)
        return 0;
    const int avail = m_rb->available();
    // After the last input, whatever the stretcher does not give is made up with silence.
    if (avail < 0 || (avail == 0 && m_processFinal))
        return static_cast<long>(left);
    // Otherwise never more than what remains of the target, so the stretcher's output beyond it is
    // cut off.
    return static_cast<long>(std::min<long long>(avail, left));
}

long DiracOffline::Retrieve(float* const* out, long maxFrames) {
    if (!m_rb || maxFrames <= 0)
        return 0;
    const long long left = m_expected - m_given;
    long want = static_cast<long>(std::min<long long>(maxFrames, left));
    if (want <= 0)
        return 0;
    const int avail = m_rb->available();
    long got = 0;
    if (avail > 0) {
        got = static_cast<long>(m_rb->retrieve(out, std::min<long>(want, avail)));
        if (m_asMidSide)
            FromMidSide(out[0], out[1], static_cast<size_t>(got));
    } else if (m_processFinal) {
        // The input is complete, but nothing is available (or the stretcher reports -1), so zeros
        // fill the rest and the output always reaches m_expected. Before the final block this
        // returns 0, and the caller must feed more.
        for (int c = 0; c < m_channels; ++c)
            std::fill(out[c], out[c] + want, 0.0f);
        got = want;
    }
    m_given += got;
    return got;
}
