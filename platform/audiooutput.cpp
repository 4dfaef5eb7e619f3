// The audio library's output: the mixer, PortAudio's default device, the no-sound
// device with its capture file, and the feeders of played file streams.
#include "platform/audiolib_internal.h"

#include <condition_variable>
#include <portaudio.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>

namespace qaudio {

std::mutex g_mixMutex;

namespace {

constexpr int kOutChannels = 2;

std::atomic<bool> g_initialised{false};
std::atomic<int> g_rate{44100};
std::vector<ChannelPtr> g_mixer; // g_mixMutex; changed on the callers' threads only

// Output-thread scratch (one output thread at a time).
std::vector<float> g_mixScratch(static_cast<size_t>(kRenderFrames) * kOutChannels);

PaStream* g_paStream = nullptr;
bool g_paInitialised = false;

std::thread g_nullThread;
std::atomic<bool> g_nullQuit{false};
// Wakes the no-sound device out of its idle wait (a stream started, or quit).
std::mutex g_nullWakeMutex;
std::condition_variable g_nullWake;
bool g_nullWakeFlag = false; // g_nullWakeMutex
SNDFILE* g_capture = nullptr;

inline float ShortSample(int16_t s) {
    return s * (1.0f / 32768.0f);
}

// Takes up to frames frames of the stream's own data, runs its chain and gives them as
// floats. Marks the stream stopped once its end mark has been reached.
int PullStream(Channel& ch, float* dst, int frames) {
    const int fb = ch.frameBytes();
    const size_t got = ch.ring->read(ch.renderRaw.data(), static_cast<size_t>(frames) * fb) / fb;
    if (got > 0) {
        ch.position.fetch_add(static_cast<QWORD>(got) * fb);
        RunChain(ch, ch.renderRaw.data(), static_cast<int>(got));
        const size_t n = got * ch.chans;
        if (ch.floatSamples) {
            std::memcpy(dst, ch.renderRaw.data(), n * sizeof(float));
        } else {
            const int16_t* s = reinterpret_cast<const int16_t*>(ch.renderRaw.data());
            for (size_t i = 0; i < n; ++i)
                dst[i] = ShortSample(s[i]);
        }
    }
    // The end mark first: it is set after the last block was written, so a ring seen
    // empty after the mark really is done; the other order could drop that block.
    if (ch.endQueued.load(std::memory_order_acquire) && ch.ring->size() == 0)
        ch.state = BASS_ACTIVE_STOPPED;
    return static_cast<int>(got);
}

// Adds frames device-rate frames of one playing stream to mix (stereo).
void RenderChannel(Channel& ch, float* mix, int frames) {
    const int c = ch.chans;
    float* out = ch.renderOut.data();
    int produced = 0;
    if (!ch.resampler) {
        produced = PullStream(ch, out, frames);
    } else {
        while (produced < frames) {
            produced +=
                ch.resampler->pull(out + static_cast<size_t>(produced) * c, frames - produced);
            if (produced >= frames)
                break;
            const int need = std::min(ch.resampler->needed(frames - produced), kRenderFrames);
            if (need <= 0)
                break;
            const int got = PullStream(ch, ch.renderFloat.data(), need);
            if (got <= 0)
                break;
            ch.resampler->push(ch.renderFloat.data(), got);
        }
    }
    const bool fadeOut = ch.fadeToPause.load(std::memory_order_acquire);
    if (fadeOut) {
        // This block glides to silence; then the stream pauses where it is.
        ch.fadeToPause = false;
        if (ch.state.load() == BASS_ACTIVE_PLAYING) // not when this block was its last
            ch.state = BASS_ACTIVE_PAUSED;
    }
    if (produced <= 0)
        return;

    // Balance: a positive pan lowers the left side, a negative one the right side.
    const float vol = fadeOut ? 0.0f : ch.volume.load(std::memory_order_relaxed);
    const float pan = ch.pan.load(std::memory_order_relaxed);
    const float tl = vol * (pan > 0.0f ? 1.0f - pan : 1.0f);
    const float tr = vol * (pan < 0.0f ? 1.0f + pan : 1.0f);
    const float dl = (tl - ch.gainL) / frames;
    const float dr = (tr - ch.gainR) / frames;
    float gl = ch.gainL, gr = ch.gainR;
    for (int i = 0; i < produced; ++i) {
        if (i == frames - 1) {
            gl = tl;
            gr = tr;
        } else if (dl != 0.0f || dr != 0.0f) {
            gl += dl;
            gr += dr;
        }
        const float* f = out + static_cast<size_t>(i) * c;
        float l, r;
        if (c == 1) {
            l = r = f[0];
        } else if (c == 2) {
            l = f[0];
            r = f[1];
        } else {
            l = r = 0.0f;
            for (int k = 0; k < c; ++k)
                (k % 2 ? r : l) += f[k];
            const float scale = 1.0f / ((c + 1) / 2);
            l *= scale;
            r *= scale;
        }
        mix[2 * i] += l * gl;
        mix[2 * i + 1] += r * gr;
    }
    ch.gainL = tl;
    ch.gainR = tr;
}

// Fills out (stereo, frames frames) with the mix of every playing stream. The real-time
// caller passes mayWait = false and gets silence when a control call holds the mixer.
void MixBlock(float* out, int frames, bool mayWait) {
    std::fill(out, out + static_cast<size_t>(frames) * kOutChannels, 0.0f);
    std::unique_lock<std::mutex> lock(g_mixMutex, std::defer_lock);
    if (mayWait)
        lock.lock();
    else if (!lock.try_lock())
        return;
    for (int start = 0; start < frames; start += kRenderFrames) {
        const int n = std::min(kRenderFrames, frames - start);
        float* dst = out + static_cast<size_t>(start) * kOutChannels;
        for (auto& ch : g_mixer)
            if (ch->state.load(std::memory_order_relaxed) == BASS_ACTIVE_PLAYING)
                RenderChannel(*ch, dst, n);
    }
}

int PaCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void*) {
    MixBlock(static_cast<float*>(output), static_cast<int>(frames), false);
    return paContinue;
}

// The no-sound device: consumes at real-time pace, optionally into the capture file.
bool AnyStreamPlaying() {
    std::lock_guard<std::mutex> lock(g_mixMutex);
    for (const auto& ch : g_mixer)
        if (ch->state.load(std::memory_order_relaxed) == BASS_ACTIVE_PLAYING)
            return true;
    return false;
}

// While no stream plays, the device sleeps until one starts; the time slept is then
// written to the capture as the silence it was, so the capture keeps real time.
void NullDeviceIdle(int rate, std::chrono::steady_clock::time_point start, int64_t& done,
                    std::vector<float>& block) {
    {
        std::lock_guard<std::mutex> lock(g_nullWakeMutex);
        g_nullWakeFlag = false;
    }
    if (AnyStreamPlaying())
        return;
    {
        std::unique_lock<std::mutex> lock(g_nullWakeMutex);
        g_nullWake.wait_for(lock, std::chrono::milliseconds(250),
                            [] { return g_nullWakeFlag || g_nullQuit.load(); });
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int64_t idle = static_cast<int64_t>(elapsed * rate) - done;
    std::fill(block.begin(), block.end(), 0.0f);
    while (idle > 0) {
        const int n = static_cast<int>(std::min<int64_t>(idle, kRenderFrames));
        if (g_capture)
            sf_writef_float(g_capture, block.data(), n);
        done += n;
        idle -= n;
    }
}

void NullDeviceLoop() {
    using clock = std::chrono::steady_clock;
    const int rate = g_rate.load();
    std::vector<float> block(static_cast<size_t>(kRenderFrames) * kOutChannels);
    const auto start = clock::now();
    int64_t done = 0;
    while (!g_nullQuit.load()) {
        const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
        const int64_t due = static_cast<int64_t>(elapsed * rate) - done;
        if (due < kRenderFrames / 2) {
            if (!AnyStreamPlaying()) {
                NullDeviceIdle(rate, start, done, block);
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        const int n = static_cast<int>(std::min<int64_t>(due, kRenderFrames));
        MixBlock(block.data(), n, true);
        if (g_capture)
            sf_writef_float(g_capture, block.data(), n);
        done += n;
    }
}

// Decodes one block of a played file stream into its ring; false when there was no room
// or nothing more to decode. The caller holds ch.decodeMutex.
bool FeedBlock(Channel& ch, std::vector<float>& f, std::vector<uint8_t>& raw) {
    const int fb = ch.frameBytes();
    const int c = ch.chans;
    const size_t room = ch.ring->capacity() - ch.ring->size();
    if (ch.endQueued.load() || room < raw.size())
        return false;
    const int64_t n = DecodeFrames(ch, f.data(), kRenderFrames);
    if (n <= 0) {
        ch.endQueued = true;
        return false;
    }
    if (ch.floatSamples) {
        std::memcpy(raw.data(), f.data(), static_cast<size_t>(n) * fb);
    } else {
        int16_t* s = reinterpret_cast<int16_t*>(raw.data());
        for (int64_t i = 0; i < n * c; ++i) {
            const float v = f[i] * 32768.0f;
            s[i] = v >= 32767.0f    ? 32767
                   : v <= -32768.0f ? -32768
                                    : static_cast<int16_t>(lrintf(v));
        }
    }
    ch.ring->write(raw.data(), static_cast<size_t>(n) * fb);
    return true;
}

void FeederLoop(Channel* ch) {
    std::vector<float> f(static_cast<size_t>(kRenderFrames) * ch->chans);
    std::vector<uint8_t> raw(static_cast<size_t>(kRenderFrames) * ch->frameBytes());
    while (!ch->feederQuit.load()) {
        bool progressed;
        {
            std::lock_guard<std::mutex> lock(ch->decodeMutex);
            progressed = FeedBlock(*ch, f, raw);
        }
        if (!progressed) {
            std::unique_lock<std::mutex> wait(ch->feederWakeMutex);
            ch->feederWake.wait_for(wait, std::chrono::milliseconds(10));
        }
    }
}

bool StartNullDevice(int freq) {
    g_rate = freq;
    if (const char* path = std::getenv("QUAVORO_AUDIO_CAPTURE"); path && *path) {
        SF_INFO info{};
        info.samplerate = freq;
        info.channels = kOutChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        g_capture = sf_open(path, SFM_WRITE, &info);
        if (g_capture)
            sf_command(g_capture, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
        else
            std::fprintf(stderr, "audio: cannot write the capture file %s\n", path);
    }
    g_nullQuit = false;
    g_nullThread = std::thread(NullDeviceLoop);
    return true;
}

// A program may end without BASS_Free: stop the output threads before the statics that
// they use go away (a running std::thread would end the program abnormally).
void ShutdownAtExit();

} // namespace

void WakeOutput() {
    {
        std::lock_guard<std::mutex> lock(g_nullWakeMutex);
        g_nullWakeFlag = true;
    }
    g_nullWake.notify_all();
}

bool OutputInitialised() {
    return g_initialised.load();
}
int OutputRate() {
    return g_rate.load();
}

bool StartOutput(int device, int freq, int* error) {
    *error = BASS_OK;
    const char* env = std::getenv("QUAVORO_AUDIO_DEVICE");
    const bool wantNull = device == 0 || (env && std::strcmp(env, "null") == 0);
    g_mixer.reserve(64);
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(ShutdownAtExit); });
    if (!wantNull && Pa_Initialize() == paNoError) {
        g_paInitialised = true;
        if (Pa_GetDefaultOutputDevice() != paNoDevice) {
            PaError rc = Pa_OpenDefaultStream(&g_paStream, 0, kOutChannels, paFloat32, freq,
                                              kRenderFrames, PaCallback, nullptr);
            if (rc == paNoError && Pa_StartStream(g_paStream) == paNoError) {
                g_rate = freq;
                g_initialised = true;
                return true;
            }
            if (g_paStream)
                Pa_CloseStream(g_paStream);
            g_paStream = nullptr;
            // A device that exists but cannot be opened is reported; the program goes on
            // through the no-sound device so that songs still open and play silently.
            *error = BASS_ERROR_DRIVER;
        }
        Pa_Terminate();
        g_paInitialised = false;
    }
    StartNullDevice(freq);
    g_initialised = true;
    return *error == BASS_OK;
}

void StopOutput() {
    if (g_paStream) {
        Pa_StopStream(g_paStream);
        Pa_CloseStream(g_paStream);
        g_paStream = nullptr;
    }
    if (g_paInitialised) {
        Pa_Terminate();
        g_paInitialised = false;
    }
    if (g_nullThread.joinable()) {
        g_nullQuit = true;
        WakeOutput();
        g_nullThread.join();
    }
    if (g_capture) {
        sf_close(g_capture);
        g_capture = nullptr;
    }
    g_initialised = false;
}

void MixerAdd(const ChannelPtr& ch) {
    if (std::find(g_mixer.begin(), g_mixer.end(), ch) == g_mixer.end())
        g_mixer.push_back(ch);
}

void MixerRemove(Channel* ch) {
    g_mixer.erase(std::remove_if(g_mixer.begin(), g_mixer.end(),
                                 [ch](const ChannelPtr& p) { return p.get() == ch; }),
                  g_mixer.end());
}

void PrefillFileStream(Channel& ch) {
    std::vector<float> f(static_cast<size_t>(kRenderFrames) * ch.chans);
    std::vector<uint8_t> raw(static_cast<size_t>(kRenderFrames) * ch.frameBytes());
    std::lock_guard<std::mutex> lock(ch.decodeMutex);
    for (int i = 0; i < 8 && FeedBlock(ch, f, raw); ++i) {
    }
}

void PrepareForPlayback(Channel& ch) {
    // The buffers, the resampler's table and the feeder thread are made outside the
    // mixer lock (the output plays silence while it is held); only the swap is inside.
    std::lock_guard<std::mutex> setup(ch.setupMutex);
    if (!ch.prepared) {
        const int rate = OutputRate();
        const size_t frames = kRenderFrames;
        std::vector<uint8_t> raw(frames * ch.frameBytes());
        std::vector<float> in(frames * ch.chans);
        std::vector<float> out(frames * ch.chans);
        std::unique_ptr<Resampler> resampler;
        if (ch.rate != rate)
            resampler = std::make_unique<Resampler>(ch.rate, rate, ch.chans, kRenderFrames);
        {
            std::lock_guard<std::mutex> lock(g_mixMutex);
            ch.renderRaw.swap(raw);
            ch.renderFloat.swap(in);
            ch.renderOut.swap(out);
            ch.resampler.swap(resampler);
        }
        ch.prepared = true;
    }
    if (ch.kind == ChannelKind::FilePlay && !ch.feeder.joinable())
        ch.feeder = std::thread(FeederLoop, &ch);
}

namespace {
void ShutdownAtExit() {
    if (!g_initialised.load())
        return;
    StopOutput();
    std::lock_guard<std::mutex> lock(g_mixMutex);
    g_mixer.clear();
}
} // namespace

} // namespace qaudio
