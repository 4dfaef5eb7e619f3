#pragma once
// Vocal reduction: mixes the right channel, inverted, against the left one and sends
// the result to both, thinning out what is panned to the centre. One level 0..255
// (0 = off) read once per frame by the callbacks.

#include "platform/audiolib.h"

#include <atomic>

// The level in force. Written on the GUI thread only (through SetVocalReductionLevel
// or CVocalReductionDlg::SetLiveVocalReductionValue); read lock-free by the callbacks.
extern std::atomic<int> g_nVocalPosition;

// One frame of the float mix at level k: ((256 - k) * L - k * R) / 512, single precision.
inline float VocalReductionMixFloat(float left, float right, float k) {
    return ((256.0f - k) * left - k * right) * 0.001953125f;
}

// Clamps to 0..255 (a project file can carry anything) and stores the level.
int SetVocalReductionLevel(int level);

// DSP procedures for interleaved stereo: 16-bit (playback push stream) and 32-bit
// float (export render). length is in bytes; a trailing partial frame is untouched.
// Real-time safe: one pass, no allocation, no lock.
void VocalReduCallbackShort(HDSP handle, DWORD channel, void* buffer, DWORD length, void* user);
void VocalReduCallbackFloat(HDSP handle, DWORD channel, void* buffer, DWORD length, void* user);
