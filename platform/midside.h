#pragma once
// Stereo as the stretcher layer hands it to Rubber Band: left and right, or mid (the
// channels' mean) and side (half their difference). Both directions work in place on two
// channel arrays.
//
// Rubber Band 3.1's finer engine, also with its option to process channels together,
// decides for each channel on its own which of its window lengths sounds which band.
// With the short window (performance) there is one length and the option keeps the
// channels' phases together. The standard window (transcribe) hands its low band from
// the longest window to the next between 500 and 1100 Hz, where each channel's spectrum
// puts it: what left and right have in common there (a voice, a glide) drifts out of
// phase between them wherever their spectra differ, and the centre of the mix cancels in
// mono. So the standard window gets mid and side: the centre is one channel of the
// stretch and comes back the same on both sides.
//
// Left and right are what keeps a sound panned to one side there alone (measured below
// -58 dB in the other channel). As mid and side, such a sound is in both channels of the
// stretch, and since the engine's choices for each follow its whole spectrum, the other
// side's sound steers them apart and some of it stays in the wrong channel (-9 to -35 dB
// measured with the standard window).

#include "platform/dirac.h"

#include <cstddef>

// Whether a stretcher in mode lambda (platform/dirac.h) for channels channels takes them
// as mid and side.
inline bool StereoAsMidSide(long lambda, int channels) {
    return channels == 2 && lambda == kDiracLambdaTranscribe;
}

inline void ToMidSide(float* left, float* right, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        const float l = left[i], r = right[i];
        left[i] = 0.5f * (l + r);
        right[i] = 0.5f * (l - r);
    }
}

inline void FromMidSide(float* mid, float* side, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        const float m = mid[i], s = side[i];
        mid[i] = m + s;
        side[i] = m - s;
    }
}
