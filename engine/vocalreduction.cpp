#include "engine/vocalreduction.h"

#include <cstdint>

std::atomic<int> g_nVocalPosition{0};

int SetVocalReductionLevel(int level) {
    if (level < 0)
        level = 0;
    if (level > 255)
        level = 255;
    g_nVocalPosition.store(level, std::memory_order_relaxed);
    return level;
}

void VocalReduCallbackShort(HDSP, DWORD, void* buffer, DWORD length, void*) {
    auto* s = static_cast<int16_t*>(buffer);
    const DWORD frames = length / (2 * sizeof(int16_t));
    for (DWORD f = 0; f < frames; ++f) {
        const int32_t k = g_nVocalPosition.load(std::memory_order_relaxed);
        // Level 0 is off: the DSP may still be attached for a moment after the level
        // went to 0, and must not play the left channel at half level meanwhile.
        if (k == 0) {
            s += 2;
            continue;
        }
        const int32_t m = int32_t(s[0]) * (256 - k) - int32_t(s[1]) * k;
        // Arithmetic shift: the floor of m / 512, so -1 stays -1.
        const int16_t v = static_cast<int16_t>(m >> 9);
        s[0] = v;
        s[1] = v;
        s += 2;
    }
}

void VocalReduCallbackFloat(HDSP, DWORD, void* buffer, DWORD length, void*) {
    auto* s = static_cast<float*>(buffer);
    const DWORD frames = length / (2 * sizeof(float));
    for (DWORD f = 0; f < frames; ++f) {
        const float k = static_cast<float>(g_nVocalPosition.load(std::memory_order_relaxed));
        if (k == 0.0f) {
            s += 2;
            continue;
        }
        const float v = VocalReductionMixFloat(s[0], s[1], k);
        s[0] = v;
        s[1] = v;
        s += 2;
    }
}
