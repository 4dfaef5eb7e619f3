#pragma once
// Offline time-stretch of one section, for rendering to a file: Rubber Band's offline
// mode with the finer engine and the same window as the playback modes. The section is
// given twice, whole: first to Study, then to Process. The output is aligned with the
// input and exactly ExpectedOutputFrames() long: round(input frames x time factor).
// Stereo keeps its channels' phases together, as in playback.
// One thread uses an instance; it allocates freely (not for a real-time thread).

#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

class DiracOffline {
public:
    // lambda: 200 (performance, short window) or 206 (transcribe, standard window).
    // inputFrames: the section's length, given in full to both passes.
    DiracOffline(long lambda, int channels, double sampleRate, double pitchFactor,
                 double timeFactor, long long inputFrames);
    ~DiracOffline();

    // False for an unknown lambda code, bad arguments or factors out of range
    // (pitch 0.25..4, time 0.25..10); every other call then does nothing.
    bool IsValid() const { return m_rb != nullptr; }
    long long ExpectedOutputFrames() const { return m_expected; }

    // Pass 1: the section block by block (one array per channel); final with the last.
    void Study(const float* const* in, long frames, bool final);
    // Pass 2: the same frames again; output becomes available as it goes.
    void Process(const float* const* in, long frames, bool final);
    // Output frames ready to retrieve now.
    long Available() const;
    // Up to maxFrames frames into out (one array per channel); returns the count.
    long Retrieve(float* const* out, long maxFrames);
    // All ExpectedOutputFrames() frames have been retrieved.
    bool Finished() const { return m_given >= m_expected; }

    DiracOffline(const DiracOffline&) = delete;
    DiracOffline& operator=(const DiracOffline&) = delete;

private:
    // The input of a stereo section as the stretcher takes it (the caller's arrays stay
    // as given).
    const float* const* Input(const float* const* in, long frames);

    std::unique_ptr<RubberBand::RubberBandStretcher> m_rb;
    std::vector<float> m_midSide[2];
    const float* m_midSidePtr[2] = {nullptr, nullptr};
    int m_channels = 0;
    bool m_asMidSide = false; // stereo as mid and side (see platform/midside.h)
    long long m_expected = 0;
    long long m_given = 0;
    long long m_studied = 0;
    long long m_processed = 0;
    bool m_processFinal = false;
};
