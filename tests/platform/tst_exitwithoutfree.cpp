// A program that ends while sound plays, without BASS_Free, still ends cleanly.
#include "platform/audiolib.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

int main() {
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr))
        return 1;
    HSTREAM h = BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr);
    std::vector<short> pcm(44100 * 2, 1000);
    BASS_StreamPutData(h, pcm.data(), static_cast<DWORD>(pcm.size() * 2));
    if (!BASS_ChannelPlay(h, FALSE))
        return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::puts("1 passed, 0 failed");
    return 0;
}
