#pragma once
// Inside the audio library: channels, their effect chains and the output mixer.
//
// Locks: g_mixMutex guards the mixer's list, the play state changes of played
// channels and the chains of played channels; the output thread only try_locks it
// (the no-sound device's thread, not a real-time callback, may wait for it), so every
// moment it is held is heard as silence on every stream: nothing slow (decoder seeks,
// allocation, thread start) happens under it, only the swap of what was made outside.
// Channel::decodeMutex guards a file channel's decoder; Channel::chainMutex guards the
// chain of a decoding channel. Push data passes through a lock-free ring.

#include "platform/audiodecoder.h"
#include "platform/audiolib.h"
#include "platform/peakingeq.h"
#include "platform/resampler.h"
#include "platform/spscring.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qaudio {

enum class ChannelKind { FileDecode, FilePlay, Push, Tempo };

struct ChainEntry {
    DWORD handle = 0;
    int priority = 0;
    uint64_t order = 0; // creation order among equal priorities
    DSPPROC* dsp = nullptr;
    void* user = nullptr;
    std::shared_ptr<PeakingEq> eq; // set for an effect; also held by the effect registry
};

// Frames a rendering step handles at most (output device blocks are split to this).
constexpr int kRenderFrames = 512;

struct Channel {
    DWORD handle = 0;
    ChannelKind kind = ChannelKind::FileDecode;
    DWORD flags = 0;
    int rate = 0;
    int chans = 0;
    int origres = 0;
    DWORD ctype = 0;
    std::string filename;
    QWORD fileSize = 0;
    bool floatSamples = false;
    int sampleBytes() const { return floatSamples ? 4 : 2; }
    int frameBytes() const { return sampleBytes() * chans; }

    // File streams.
    std::mutex decodeMutex;
    std::unique_ptr<AudioDecoder> decoder;
    bool decoderEnded = false;
    std::vector<float> decodeScratch; // decodeMutex

    // Tempo streams: the decoding source and whether it goes with this stream.
    std::shared_ptr<Channel> source;
    bool freeSource = false;

    // DSPs and effects, highest priority first. Changes of a played channel's chain
    // are built on a copy under chainEditMutex and swapped in under the chain's guard.
    std::mutex chainMutex;
    std::mutex chainEditMutex;
    std::vector<ChainEntry> chain;
    std::vector<float> chainFloat;   // scratch for float processing
    std::vector<int16_t> chainShort; // scratch for 16-bit DSPs
    std::atomic<int> chainSize{0};

    // Played streams.
    std::unique_ptr<SpscRing> ring;
    std::atomic<int> state{BASS_ACTIVE_STOPPED}; // stopped, playing or paused
    std::atomic<bool> endQueued{false};
    std::atomic<QWORD> position{0}; // bytes played (push), or the play position (file)
    std::atomic<float> volume{1.0f};
    std::atomic<float> pan{0.0f};
    std::atomic<bool> fadeToPause{false}; // the output fades the next block out, then pauses
    float gainL = 1.0f, gainR = 1.0f;     // output thread: the gains in force
    std::unique_ptr<Resampler> resampler;
    std::mutex setupMutex;          // PrepareForPlayback's one-time set-up
    bool prepared = false;          // setupMutex
    std::vector<uint8_t> renderRaw; // output thread scratch
    std::vector<float> renderFloat;
    std::vector<float> renderOut;

    // Feeder of a played file stream.
    std::thread feeder;
    std::atomic<bool> feederQuit{false};
    std::mutex feederWakeMutex;
    std::condition_variable feederWake;

    ~Channel();
};

using ChannelPtr = std::shared_ptr<Channel>;

// Sets the calling thread's error code; returns FALSE-like zero for convenience.
int SetError(int code);
DWORD NewHandle();

// Registry.
ChannelPtr FindChannel(DWORD handle);
void RegisterChannel(const ChannelPtr& ch);
ChannelPtr UnregisterChannel(DWORD handle);
std::vector<ChannelPtr> UnregisterAll();
// Effects by handle, so that setting a band never waits for the mixer.
std::shared_ptr<PeakingEq> FindEffect(DWORD fx);
void RegisterEffect(DWORD fx, const std::shared_ptr<PeakingEq>& eq);
void UnregisterEffect(DWORD fx);
// Drops the registry entries of every effect on the channel.
void UnregisterEffectsOf(Channel& ch);

// Output.
extern std::mutex g_mixMutex;
bool OutputInitialised();
int OutputRate();
// Starts the default device or the no-sound one; the BASS_Init result and error code.
bool StartOutput(int device, int freq, int* error);
void StopOutput();
// A stream started playing: the no-sound device leaves its idle wait. Any thread.
void WakeOutput();
// GUI side of play state changes; g_mixMutex must be held.
void MixerAdd(const ChannelPtr& ch);
void MixerRemove(Channel* ch);
void PrepareForPlayback(Channel& ch);
// Decodes the first blocks of a played file stream so that it sounds at once.
void PrefillFileStream(Channel& ch);

// Runs the chain over frames interleaved frames of raw (stream format) data in place;
// the caller holds the guard of the chain.
void RunChain(Channel& ch, void* raw, int frames);

// Decoding: reads up to frames frames from a file channel into interleaved floats.
int64_t DecodeFrames(Channel& ch, float* out, int64_t frames);

} // namespace qaudio
