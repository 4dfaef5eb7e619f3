#pragma once
// Stereo as the stretcher layer hands it to Rubber Band: mid (the channels' mean) and
// side (half their difference). Both directions work in place on two channel arrays.
//
// Rubber Band 3.1's finer engine keeps the phases of the two channels it is given only
// loosely together, also with its option to process them together: where the input
// changes at once (a loop's splice, a restart) or noise of each channel's own sits beside
// a tone of both, the centre of the mix drifts out of phase between left and right and
// cancels in mono. Given mid and side instead, what sounds in the centre is one channel
// of the stretch and comes back the same on both sides; the option to process channels
// together then keeps the side's phases with the mid's, so that panned sounds stay where
// they were.

#include <cstddef>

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
