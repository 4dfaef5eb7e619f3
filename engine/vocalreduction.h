#pragma once
// Vocal reduction: mixes the right channel, inverted, against the left one and sends
// the result to both, thinning out what is panned to the centre. One level 0..255
// (0 = off) read once per frame by the callbacks.

#include "platform/audiolib.h"

#include <atomic>

// The level in force. Written on the GUI thread only (through SetVocalReductionLevel
// or CVocalReductionDlg::SetLiveVocalReductionValue); read lock-free by the callbacks.
extern std::atomic<int> g_nVocalPosition;

// Clamps to 0..255 (a project file can carry anything) and stores the level.
int SetVocalReductionLevel(int level);

// DSP procedures for interleaved stereo: 16-bit (playback push stream) and 32-bit
// float (export render). length is in bytes; a trailing partial frame is untouched.
// Real-time safe: one pass, no allocation, no lock.
void VocalReduCallbackShort(HDSP handle, DWORD channel, void* buffer, DWORD length, void* user);
void VocalReduCallbackFloat(HDSP handle, DWORD channel, void* buffer, DWORD length, void* user);
