// The audio library's calls: streams, channels, DSPs and effects.
#include "platform/audiolib_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <map>
#include <sys/stat.h>

using namespace qaudio;

namespace qaudio {

namespace {
// Each thread keeps its own last error, so BASS_ErrorGetCode reports what the calling thread's
// most recent call set.
thread_local int t_error = BASS_OK;
// Channels, DSPs and effects all draw from this one counter, so their handles never collide.
std::atomic<DWORD> g_nextHandle{1};
// One mutex guards both the channel registry and the effect map.
std::mutex g_registryMutex;
// A registered channel is kept alive by this shared pointer; a caller that looked it up keeps its
// own reference even after it is unregistered.
std::map<DWORD, ChannelPtr> g_registry;
std::map<DWORD, std::shared_ptr<PeakingEq>> g_effects;
// Each chain entry is stamped with a rising order number when it is added.
std::atomic<uint64_t> g_chainOrder{0};

constexpr double kQueueSeconds = 10.0; // a push stream's queue
constexpr int kMinQueueFrames = 65536; // ... and never less than this
} // namespace

// Returns 0, so a call can end with return SetError(code) and yield FALSE or a zero handle; calls
// that fail with -1 pair it with the comma operator.
int SetError(int code) {
    t_error = code;
    return 0;
}

DWORD NewHandle() {
    // fetch_add returns the value before the increment. If the counter has wrapped to 0, a second
    // value is drawn, because 0 is what failing calls return.
    DWORD h = g_nextHandle.fetch_add(1);
    return h ? h : g_nextHandle.fetch_add(1);
}

ChannelPtr FindChannel(DWORD handle) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_registry.find(handle);
    return it == g_registry.end() ? nullptr : it->second;
}

void RegisterChannel(const ChannelPtr& ch) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registry[ch->handle] = ch;
}

// The removed channel is returned so the caller holds a reference while it takes the channel out
// of the mixer and the effect map.
ChannelPtr UnregisterChannel(DWORD handle) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_registry.find(handle);
    if (it == g_registry.end())
        return nullptr;
    ChannelPtr ch = it->second;
    g_registry.erase(it);
    return ch;
}

// The registry is emptied in one locked step, and every channel is handed to the caller for
// teardown.
std::vector<ChannelPtr> UnregisterAll() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    std::vector<ChannelPtr> all;
    for (auto& kv : g_registry)
        all.push_back(kv.second);
    g_registry.clear();
    return all;
}

std::shared_ptr<PeakingEq> FindEffect(DWORD fx) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_effects.find(fx);
    return it == g_effects.end() ? nullptr : it->second;
}

void RegisterEffect(DWORD fx, const std::shared_ptr<PeakingEq>& eq) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_effects[fx] = eq;
}

void UnregisterEffect(DWORD fx) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_effects.erase(fx);
}

// Handles are collected under the chain's guard and unregistered after it is released, so the
// registry mutex is never taken while that guard is held here.
void UnregisterEffectsOf(Channel& ch) {
    std::vector<DWORD> handles;
    {
        // The output reads a played channel's chain under the mixer lock, so that lock guards it;
        // decode and tempo channels use their own chainMutex.
        std::mutex& guard = ch.kind == ChannelKind::Push || ch.kind == ChannelKind::FilePlay
                                ? g_mixMutex
                                : ch.chainMutex;
        std::lock_guard<std::mutex> lock(guard);
        for (auto& e : ch.chain)
            if (e.eq)
                handles.push_back(e.handle);
    }
    for (DWORD h : handles)
        UnregisterEffect(h);
}

// The feeder thread is stopped before the members it uses are destroyed: the quit flag is set, the
// thread is woken in case it is waiting, and then it is joined.
Channel::~Channel() {
    if (feeder.joinable()) {
        feederQuit = true;
        feederWake.notify_all();
        feeder.join();
    }
}

// Callers hold decodeMutex. Once a read returns nothing, the channel is marked ended and later
// calls return 0 without touching the decoder, until a seek clears the flag.
int64_t DecodeFrames(Channel& ch, float* out, int64_t frames) {
    if (!ch.decoder || ch.decoderEnded)
        return 0;
    int64_t n = ch.decoder->read(out, frames);
    if (n <= 0)
        ch.decoderEnded = true;
    return n;
}

namespace {

bool Played(const Channel& ch) {
    return ch.kind == ChannelKind::Push || ch.kind == ChannelKind::FilePlay;
}

std::mutex& ChainGuard(Channel& ch) {
    return Played(ch) ? g_mixMutex : ch.chainMutex;
}

// The value is scaled by 32768 and clamped. 1.0 gives 32768, which is out of range and becomes
// 32767; -1.0 gives exactly -32768.
inline int16_t ToShort(float v) {
    float s = v * 32768.0f;
    if (s >= 32767.0f)
        return 32767;
    if (s <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(lrintf(s));
}

void ShortToFloat(const int16_t* in, float* out, size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = in[i] * (1.0f / 32768.0f);
}

void FloatToShort(const float* in, int16_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = ToShort(in[i]);
}

// The rest of a file stream's set-up once its decoder is open.
ChannelPtr MakeFileChannel(std::unique_ptr<AudioDecoder> dec, const char* path, DWORD flags) {
    auto ch = std::make_shared<Channel>();
    ch->handle = NewHandle();
    // A BASS_STREAM_DECODE stream is read through BASS_ChannelGetData; any other file stream is
    // played through the mixer.
    ch->kind = (flags & BASS_STREAM_DECODE) ? ChannelKind::FileDecode : ChannelKind::FilePlay;
    ch->flags = flags;
    ch->rate = dec->rate();
    ch->chans = dec->channels();
    ch->origres = dec->origres();
    ch->ctype = dec->isFfmpeg() ? BASS_CTYPE_STREAM_FFMPEG : BASS_CTYPE_STREAM_SNDFILE;
    ch->filename = path;
    ch->floatSamples = (flags & BASS_SAMPLE_FLOAT) != 0;
    struct stat st {};
    // If stat fails, fileSize keeps its default.
    if (::stat(path, &st) == 0)
        ch->fileSize = static_cast<QWORD>(st.st_size);
    ch->decoder = std::move(dec);
    // Scratch buffers hold one block of kRenderFrames frames across all channels, the block size
    // used by RunChain and GetData, so processing a block allocates nothing.
    ch->decodeScratch.resize(static_cast<size_t>(kRenderFrames) * ch->chans);
    ch->chainFloat.resize(static_cast<size_t>(kRenderFrames) * ch->chans);
    ch->chainShort.resize(static_cast<size_t>(kRenderFrames) * ch->chans);
    ch->chain.reserve(16);
    return ch;
}

// A tempo channel reports its source's length. A channel without a decoder, such as a push stream,
// gives -1, which BASS_ChannelGetLength turns into NOTAVAIL.
int64_t ChannelLengthFrames(Channel& ch) {
    if (ch.kind == ChannelKind::Tempo)
        return ch.source ? ChannelLengthFrames(*ch.source) : 0;
    if (ch.decoder)
        return ch.decoder->lengthFrames();
    return -1;
}

} // namespace

void RunChain(Channel& ch, void* raw, int frames) {
    if (ch.chain.empty() || frames <= 0)
        return;
    const int c = ch.chans;
    // Work is done in blocks of at most kRenderFrames, so the one-block float scratch is never
    // overrun. With a block of B frames, a request of 2.5 B frames runs as B, B and 0.5 B.
    for (int start = 0; start < frames; start += kRenderFrames) {
        const int n = std::min(kRenderFrames, frames - start);
        const size_t samples = static_cast<size_t>(n) * c;
        if (ch.floatSamples) {
            float* f = static_cast<float*>(raw) + static_cast<size_t>(start) * c;
            for (auto& e : ch.chain) {
                if (e.eq)
                    e.eq->process(f, n);
                else
                    e.dsp(e.handle, ch.handle, f, static_cast<DWORD>(samples * 4), e.user);
            }
            continue;
        }
        // 16-bit stream: DSPs see 16-bit samples, effects work in float in between.
        int16_t* s = static_cast<int16_t*>(raw) + static_cast<size_t>(start) * c;
        float* f = ch.chainFloat.data();
        // This flag records whether the float scratch holds the newest samples. Conversions happen
        // only where the kind of entry changes: for a chain of eq, eq, dsp, the samples are
        // converted to float once and back once, before the DSP runs.
        bool floatCurrent = false;
        for (auto& e : ch.chain) {
            if (e.eq) {
                if (!floatCurrent)
                    ShortToFloat(s, f, samples);
                floatCurrent = true;
                e.eq->process(f, n);
            } else {
                if (floatCurrent)
                    FloatToShort(f, s, samples);
                floatCurrent = false;
                e.dsp(e.handle, ch.handle, s, static_cast<DWORD>(samples * 2), e.user);
            }
        }
        // If the last entry was an effect, its float result is written back into the caller's
        // 16-bit buffer.
        if (floatCurrent)
            FloatToShort(f, s, samples);
    }
}

} // namespace qaudio

// --- library -------------------------------------------------------------------------------

DWORD BASS_GetVersion() {
    return 0x02040000;
}

BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, void* clsid) {
    if (OutputInitialised())
        return SetError(BASS_ERROR_ALREADY);
    // Only devices -1, 0 and 1 are accepted.
    if (device < -1 || device > 1)
        return SetError(BASS_ERROR_DEVICE);
    if (freq == 0 || freq > 384000)
        return SetError(BASS_ERROR_FORMAT);
    int error = BASS_OK;
    // StartOutput's error code becomes the thread's last error whether or not it succeeded.
    bool ok = StartOutput(device, static_cast<int>(freq), &error);
    SetError(error);
    return ok ? TRUE : FALSE;
}

BOOL BASS_Free() {
    if (!OutputInitialised())
        return SetError(BASS_ERROR_INIT);
    // Output is stopped first, so the mixer no longer pulls from channels while they are
    // dismantled.
    StopOutput();
    std::vector<ChannelPtr> all = UnregisterAll();
    for (auto& ch : all)
        UnregisterEffectsOf(*ch);
    {
        // Channels leave the mixer under its lock. Clearing all afterwards drops these references
        // outside the lock; a feeder is joined there if this was a channel's last reference.
        std::lock_guard<std::mutex> lock(g_mixMutex);
        for (auto& ch : all)
            MixerRemove(ch.get());
    }
    all.clear();
    SetError(BASS_OK);
    return TRUE;
}

int BASS_ErrorGetCode() {
    return t_error;
}

// --- streams --------------------------------------------------------------------------------

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
    // Only whole files opened by path are supported; memory streams, offsets and lengths are
    // refused.
    if (mem || offset != 0 || length != 0)
        return SetError(BASS_ERROR_NOTAVAIL);
    const char* path = static_cast<const char*>(file);
    int error = 0;
    auto dec = OpenAudioDecoder(path, (flags & BASS_STREAM_PRESCAN) != 0, &error);
    if (!dec)
        return SetError(error);
    // The decoder holds the header's rate and channels within the library's limits;
    // memory may still run out, which is an error of this call, not an exception.
    ChannelPtr ch;
    try {
        ch = MakeFileChannel(std::move(dec), path, flags);
        if (ch->kind == ChannelKind::FilePlay) {
            const size_t frames =
                std::max<size_t>(static_cast<size_t>(ch->rate), kRenderFrames * 4);
            ch->ring = std::make_unique<SpscRing>(frames * ch->frameBytes());
        }
    } catch (const std::bad_alloc&) {
        return SetError(BASS_ERROR_MEM);
    }
    // The channel is registered only once fully built, so no other thread can find a half-made
    // channel.
    RegisterChannel(ch);
    SetError(BASS_OK);
    return ch->handle;
}

HSTREAM BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC* proc, void* user) {
    // Only push streams are supported: the caller feeds samples through BASS_StreamPutData.
    if (proc != STREAMPROC_PUSH)
        return SetError(BASS_ERROR_NOTAVAIL);
    if ((flags & BASS_STREAM_DECODE) != 0)
        return SetError(BASS_ERROR_NOTAVAIL);
    if (!OutputInitialised())
        return SetError(BASS_ERROR_INIT);
    // The channel count is capped at what PeakingEq processes, so any effect added later fits the
    // stream.
    if (freq < 1000 || freq > 384000 || chans < 1 || chans > PeakingEq::kMaxChannels)
        return SetError(BASS_ERROR_FORMAT);
    auto ch = std::make_shared<Channel>();
    ch->handle = NewHandle();
    ch->kind = ChannelKind::Push;
    ch->flags = flags;
    ch->rate = static_cast<int>(freq);
    ch->chans = static_cast<int>(chans);
    ch->origres = (flags & BASS_SAMPLE_FLOAT) ? 32 : 16;
    ch->ctype = BASS_CTYPE_STREAM;
    ch->floatSamples = (flags & BASS_SAMPLE_FLOAT) != 0;
    // The queue holds ten seconds, with a floor of kMinQueueFrames. At 1000 Hz, 10000 frames are
    // raised to 65536; at 48000 Hz it holds 480000 frames.
    const size_t frames = std::max<size_t>(static_cast<size_t>(freq * kQueueSeconds),
                                           static_cast<size_t>(kMinQueueFrames));
    ch->ring = std::make_unique<SpscRing>(frames * ch->frameBytes());
    ch->chainFloat.resize(static_cast<size_t>(kRenderFrames) * ch->chans);
    ch->chainShort.resize(static_cast<size_t>(kRenderFrames) * ch->chans);
    ch->chain.reserve(16);
    PrepareForPlayback(*ch);
    RegisterChannel(ch);
    SetError(BASS_OK);
    return ch->handle;
}

DWORD BASS_StreamPutData(HSTREAM handle, const void* buffer, DWORD length) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE), static_cast<DWORD>(-1);
    if (ch->kind != ChannelKind::Push)
        return SetError(BASS_ERROR_NOTAVAIL), static_cast<DWORD>(-1);
    // The end flag is carried in length; the remaining bits are the byte count.
    const bool end = (length & BASS_STREAMPROC_END) != 0;
    DWORD bytes = length & ~BASS_STREAMPROC_END;
    // After the end has been queued, no data is accepted until a stop clears endQueued.
    if (ch->endQueued.load())
        return SetError(BASS_ERROR_ENDED), static_cast<DWORD>(-1);
    if (bytes > 0) {
        // Data must be whole frames, so the ring never holds a partial frame.
        if (!buffer || bytes % ch->frameBytes() != 0)
            return SetError(BASS_ERROR_ILLPARAM), static_cast<DWORD>(-1);
        // A failed write into the ring is reported as BASS_ERROR_MEM, and nothing more from this
        // call is queued.
        if (!ch->ring->write(buffer, bytes))
            return SetError(BASS_ERROR_MEM), static_cast<DWORD>(-1);
    }
    if (end)
        ch->endQueued.store(true);
    SetError(BASS_OK);
    // On success the return value is the number of bytes still queued, not the number just
    // written.
    return static_cast<DWORD>(ch->ring->size());
}

BOOL BASS_StreamFree(HSTREAM handle) {
    // The handle is unregistered first, so no other call can find it while it is torn down.
    ChannelPtr ch = UnregisterChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    UnregisterEffectsOf(*ch);
    if (Played(*ch)) {
        std::lock_guard<std::mutex> lock(g_mixMutex);
        ch->state = BASS_ACTIVE_STOPPED;
        MixerRemove(ch.get());
    }
    // With BASS_FX_FREESOURCE the source decode stream is unregistered as well; the source pointer
    // keeps it alive for as long as this tempo channel exists.
    if (ch->kind == ChannelKind::Tempo && ch->freeSource && ch->source) {
        UnregisterChannel(ch->source->handle);
        UnregisterEffectsOf(*ch->source);
    }
    SetError(BASS_OK);
    return TRUE;
}

QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE), static_cast<QWORD>(-1);
    if (ch->kind == ChannelKind::Tempo && ch->source)
        ch = ch->source;
    // A push stream has no decoder and therefore no file size.
    if (!ch->decoder)
        return SetError(BASS_ERROR_NOTAVAIL), static_cast<QWORD>(-1);
    // Only the file-size mode is answered.
    if (mode != BASS_FILEPOS_END)
        return SetError(BASS_ERROR_ILLTYPE), static_cast<QWORD>(-1);
    SetError(BASS_OK);
    return ch->fileSize;
}

// --- channels ---------------------------------------------------------------------------------

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    if (!info)
        return SetError(BASS_ERROR_ILLPARAM);
    *info = BASS_CHANNELINFO{};
    // info was cleared above, so every field not set here reads as zero.
    info->freq = static_cast<DWORD>(ch->rate);
    info->chans = static_cast<DWORD>(ch->chans);
    info->flags = ch->flags;
    info->ctype = ch->ctype;
    info->origres = static_cast<DWORD>(ch->origres);
    // The pointer refers to the channel's own string and stays valid while the channel lives.
    info->filename = ch->filename.empty() ? nullptr : ch->filename.c_str();
    SetError(BASS_OK);
    return TRUE;
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE), static_cast<QWORD>(-1);
    if (mode != BASS_POS_BYTE)
        return SetError(BASS_ERROR_ILLTYPE), static_cast<QWORD>(-1);
    int64_t frames = ChannelLengthFrames(*ch);
    if (frames < 0)
        return SetError(BASS_ERROR_NOTAVAIL), static_cast<QWORD>(-1);
    SetError(BASS_OK);
    // Frames are converted to bytes with this channel's frame size, so a tempo channel gives its
    // source's frame count in its own sample format.
    return static_cast<QWORD>(frames) * ch->frameBytes();
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE), static_cast<QWORD>(-1);
    if (mode != BASS_POS_BYTE)
        return SetError(BASS_ERROR_ILLTYPE), static_cast<QWORD>(-1);
    SetError(BASS_OK);
    // Decode and tempo streams report the decoder's position, which moves as data is read. Played
    // streams report position, because their decoder runs ahead to fill the ring.
    if (ch->kind == ChannelKind::Tempo) {
        ChannelPtr src = ch->source;
        if (!src)
            return 0;
        std::lock_guard<std::mutex> lock(src->decodeMutex);
        return static_cast<QWORD>(src->decoder->position()) * ch->frameBytes();
    }
    if (ch->kind == ChannelKind::FileDecode) {
        std::lock_guard<std::mutex> lock(ch->decodeMutex);
        return static_cast<QWORD>(ch->decoder->position()) * ch->frameBytes();
    }
    return ch->position.load();
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    if (mode != BASS_POS_BYTE)
        return SetError(BASS_ERROR_ILLTYPE);
    if (ch->kind == ChannelKind::Push)
        return SetError(BASS_ERROR_NOTAVAIL);
    const int frameBytes = ch->frameBytes();
    // A tempo channel seeks its source, but pos is converted to frames with the tempo channel's
    // own frame size.
    Channel& file = ch->kind == ChannelKind::Tempo ? *ch->source : *ch;
    const int64_t frame = static_cast<int64_t>(pos / static_cast<QWORD>(frameBytes));
    // Past-the-end seeks are refused only for libsndfile, whose length is exact. An FFmpeg length
    // may be an estimate, so the decoder's seek decides.
    if (frame > ChannelLengthFrames(file) && !file.decoder->isFfmpeg())
        return SetError(BASS_ERROR_POSITION);

    // Holding decodeMutex stops the feeder or a reader from decoding while the seek moves the
    // decoder.
    std::unique_lock<std::mutex> decodeLock(file.decodeMutex);
    if (!file.decoder->seek(frame))
        return SetError(BASS_ERROR_POSITION);
    file.decoderEnded = false;
    // For a played file stream, audio buffered from the old place is discarded and position is
    // reset under the mixer lock, so the output plays nothing stale. The decode lock is released
    // before the feeder is woken, so the feeder can take it at once.
    if (ch->kind == ChannelKind::FilePlay) {
        std::lock_guard<std::mutex> lock(g_mixMutex);
        ch->ring->discard();
        ch->endQueued = false;
        ch->position = static_cast<QWORD>(frame) * frameBytes;
        if (ch->resampler)
            ch->resampler->reset();
        decodeLock.unlock();
        ch->feederWake.notify_all();
    }
    SetError(BASS_OK);
    return TRUE;
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE), -1.0;
    SetError(BASS_OK);
    // Bytes per second is rate times frameBytes. With 4-byte frames at 44100 Hz that is 176400, so
    // 352800 bytes converts to 2.0 seconds.
    return static_cast<double>(pos) / (static_cast<double>(ch->rate) * ch->frameBytes());
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double seconds) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE), static_cast<QWORD>(-1);
    SetError(BASS_OK);
    // Zero, negative and NaN inputs all give 0.
    if (!(seconds > 0.0))
        return 0;
    // A hair over the product so that a frame-exact time converts back to its frame.
    const double frames = std::floor(seconds * ch->rate + 1e-6);
    return static_cast<QWORD>(frames) * ch->frameBytes();
}

DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE), static_cast<DWORD>(-1);
    if (Played(*ch))
        return SetError(BASS_ERROR_NOTAVAIL), static_cast<DWORD>(-1);
    // Float output is produced when BASS_DATA_FLOAT asks for it, or when the stream itself is
    // float.
    const bool wantFloat = (length & BASS_DATA_FLOAT) != 0 || ch->floatSamples;
    const DWORD bytes = length & ~(BASS_DATA_FLOAT | BASS_STREAMPROC_END);
    const int outSample = wantFloat ? 4 : 2;
    // want counts whole frames, so a trailing partial frame is ignored. Example: 1000 bytes of
    // stereo 16-bit output is 250 frames.
    const int64_t want = bytes / (static_cast<DWORD>(outSample) * ch->chans);
    if (!buffer && want > 0)
        return SetError(BASS_ERROR_ILLPARAM), static_cast<DWORD>(-1);

    Channel& file = ch->kind == ChannelKind::Tempo ? *ch->source : *ch;
    const int c = ch->chans;
    int64_t done = 0;
    // chainMutex is held over both decoding and the chain, so a DSP or effect change cannot swap
    // the chain mid-read. It is always taken before decodeMutex.
    std::lock_guard<std::mutex> chainLock(ch->chainMutex);
    {
        std::lock_guard<std::mutex> decodeLock(file.decodeMutex);
        if (wantFloat) {
            // Float output is decoded straight into the caller's buffer.
            done = want > 0 ? DecodeFrames(file, static_cast<float*>(buffer), want) : 0;
        } else {
            int16_t* out = static_cast<int16_t*>(buffer);
            // 16-bit output is decoded one block at a time into decodeScratch, then converted into
            // place in the caller's buffer.
            while (done < want) {
                int64_t n = DecodeFrames(file, file.decodeScratch.data(),
                                         std::min<int64_t>(kRenderFrames, want - done));
                if (n <= 0)
                    break;
                FloatToShort(file.decodeScratch.data(), out + done * c, static_cast<size_t>(n) * c);
                done += n;
            }
        }
    }
    // A request for zero frames succeeds with 0; only a non-empty request that yields nothing
    // reports the end.
    if (done <= 0 && want > 0)
        return SetError(BASS_ERROR_ENDED), static_cast<DWORD>(-1);
    if (!ch->chain.empty()) {
        // The chain runs on the caller's buffer directly whenever the buffer's format matches what
        // the DSPs expect.
        if (ch->floatSamples || !wantFloat) {
            RunChain(*ch, buffer, static_cast<int>(done));
        } else {
            // A 16-bit stream read as floats: its DSPs still see 16-bit samples.
            float* f = static_cast<float*>(buffer);
            for (int64_t s = 0; s < done; s += kRenderFrames) {
                const int n = static_cast<int>(std::min<int64_t>(kRenderFrames, done - s));
                int16_t* tmp = ch->chainShort.data();
                FloatToShort(f + s * c, tmp, static_cast<size_t>(n) * c);
                RunChain(*ch, tmp, n);
                ShortToFloat(tmp, f + s * c, static_cast<size_t>(n) * c);
            }
        }
    }
    SetError(BASS_OK);
    // The returned byte count covers whole frames in the output sample size.
    return static_cast<DWORD>(done * outSample * c);
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    if (!Played(*ch))
        return SetError(BASS_ERROR_DECODE);
    if (!OutputInitialised())
        return SetError(BASS_ERROR_INIT);
    // On restart a file stream seeks to the start; a push stream is stopped, which empties its
    // queue and resets its position.
    if (restart) {
        if (ch->kind == ChannelKind::FilePlay) {
            if (!BASS_ChannelSetPosition(handle, 0, BASS_POS_BYTE))
                return FALSE;
        } else {
            BASS_ChannelStop(handle);
        }
    }
    PrepareForPlayback(*ch);
    // A file stream's ring is filled before it joins the mixer, so its first block has data.
    if (ch->kind == ChannelKind::FilePlay)
        PrefillFileStream(*ch);
    {
        std::lock_guard<std::mutex> lock(g_mixMutex);
        MixerAdd(ch);
        // Gains glide only while a stream sounds; one that starts (or resumes) starts at
        // its volume and pan, so a side panned away is silent from the first sample.
        if (ch->state.load() != BASS_ACTIVE_PLAYING) {
            const float vol = ch->volume.load();
            const float pan = ch->pan.load();
            // Example: volume 0.8 and pan 0.5 give a left gain of 0.4 and a right gain of 0.8.
            ch->gainL = vol * (pan > 0.0f ? 1.0f - pan : 1.0f);
            ch->gainR = vol * (pan < 0.0f ? 1.0f + pan : 1.0f);
        }
        ch->fadeToPause = false;
        ch->state = BASS_ACTIVE_PLAYING;
    }
    // The feeder is woken to decode ahead, and the output is woken to start pulling.
    ch->feederWake.notify_all();
    WakeOutput();
    SetError(BASS_OK);
    return TRUE;
}

// A faded pause lets the output glide its next block to silence and pause there.
static BOOL PauseChannel(DWORD handle, bool faded) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    if (!Played(*ch))
        return SetError(BASS_ERROR_DECODE);
    std::lock_guard<std::mutex> lock(g_mixMutex);
    if (ch->state.load() == BASS_ACTIVE_PAUSED)
        return SetError(BASS_ERROR_ALREADY);
    if (ch->state.load() != BASS_ACTIVE_PLAYING)
        return SetError(BASS_ERROR_NOPLAY);
    // A faded pause leaves the state at PLAYING; the output switches it to paused once it has
    // faded to silence.
    ch->fadeToPause = faded;
    if (!faded)
        ch->state = BASS_ACTIVE_PAUSED;
    SetError(BASS_OK);
    return TRUE;
}

BOOL BASS_ChannelPause(DWORD handle) {
    return PauseChannel(handle, false);
}

BOOL BASS_ChannelPauseFaded(DWORD handle) {
    return PauseChannel(handle, true);
}

BOOL BASS_ChannelStop(DWORD handle) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    if (!Played(*ch))
        return SetError(BASS_ERROR_DECODE);
    // A push stream drops its queue and restarts its position at 0.
    if (ch->kind == ChannelKind::Push) {
        std::lock_guard<std::mutex> lock(g_mixMutex);
        ch->fadeToPause = false;
        ch->state = BASS_ACTIVE_STOPPED;
        MixerRemove(ch.get());
        ch->ring->discard();
        ch->endQueued = false;
        ch->position = 0;
        if (ch->resampler)
            ch->resampler->reset();
    } else {
        // A file stream keeps its place: what was decoded ahead is decoded again. The
        // feeder waits on the decoder's lock meanwhile; the seek (an FFmpeg seek may
        // decode a long way) runs after the output has let go of the stream.
        std::lock_guard<std::mutex> decodeLock(ch->decodeMutex);
        int64_t frame = 0;
        {
            std::lock_guard<std::mutex> lock(g_mixMutex);
            ch->fadeToPause = false;
            ch->state = BASS_ACTIVE_STOPPED;
            MixerRemove(ch.get());
            ch->ring->discard();
            ch->endQueued = false;
            // The return point is where the output had got to, taken from position, not where the
            // decoder stopped after reading ahead.
            frame = static_cast<int64_t>(ch->position.load() / ch->frameBytes());
            if (ch->resampler)
                ch->resampler->reset();
        }
        // If the seek fails, the stream is marked ended and reads nothing further.
        ch->decoderEnded = !ch->decoder->seek(frame);
    }
    SetError(BASS_OK);
    return TRUE;
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE), BASS_ACTIVE_STOPPED;
    SetError(BASS_OK);
    // Decode and tempo streams count as playing until their decoder reaches the end.
    if (!Played(*ch)) {
        Channel& file = ch->kind == ChannelKind::Tempo ? *ch->source : *ch;
        std::lock_guard<std::mutex> lock(file.decodeMutex);
        return file.decoderEnded ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
    }
    const int state = ch->state.load();
    // A file stream never runs dry while its feeder keeps up; only a push stream stalls.
    if (state == BASS_ACTIVE_PLAYING && ch->kind == ChannelKind::Push &&
        !ch->endQueued.load(std::memory_order_acquire) && ch->ring->size() == 0)
        return BASS_ACTIVE_STALLED;
    return static_cast<DWORD>(state);
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    if (!std::isfinite(value))
        return SetError(BASS_ERROR_ILLPARAM);
    // Volume is clamped to 0..1 and pan to -1..1; non-finite values were already refused above.
    if (attrib == BASS_ATTRIB_VOL)
        ch->volume = std::clamp(value, 0.0f, 1.0f);
    else if (attrib == BASS_ATTRIB_PAN)
        ch->pan = std::clamp(value, -1.0f, 1.0f);
    else
        return SetError(BASS_ERROR_ILLTYPE);
    SetError(BASS_OK);
    return TRUE;
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    if (!value)
        return SetError(BASS_ERROR_ILLPARAM);
    if (attrib == BASS_ATTRIB_VOL)
        *value = ch->volume.load();
    else if (attrib == BASS_ATTRIB_PAN)
        *value = ch->pan.load();
    else
        return SetError(BASS_ERROR_ILLTYPE);
    SetError(BASS_OK);
    return TRUE;
}

namespace {

DWORD AddChainEntry(DWORD handle, ChainEntry entry) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    entry.handle = NewHandle();
    entry.order = g_chainOrder.fetch_add(1);
    const DWORD h = entry.handle;
    // The new chain is built beside the one in use and swapped in: the guard of a played
    // channel is the mixer lock, held only for the swap.
    std::lock_guard<std::mutex> edit(ch->chainEditMutex);
    // The copy is edited under chainEditMutex, which serialises editors without blocking the
    // output.
    std::vector<ChainEntry> chain;
    chain.reserve(ch->chain.size() + 1);
    chain = ch->chain;
    // The new entry goes in before the first entry of lower priority, so higher priorities run
    // first and equal ones keep the order they were added. Example: priorities 5, 0 plus a new 0
    // give 5, 0, new 0.
    auto at = std::find_if(chain.begin(), chain.end(),
                           [&](const ChainEntry& e) { return e.priority < entry.priority; });
    chain.insert(at, std::move(entry));
    {
        std::lock_guard<std::mutex> lock(ChainGuard(*ch));
        ch->chain.swap(chain);
        ch->chainSize = static_cast<int>(ch->chain.size());
    }
    SetError(BASS_OK);
    return h; // the old chain is freed here, outside the guard
}

BOOL RemoveChainEntry(DWORD handle, DWORD entry, bool effect) {
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    std::lock_guard<std::mutex> edit(ch->chainEditMutex);
    std::vector<ChainEntry> chain = ch->chain; // the old one and its effect go outside the guard
    auto it = std::find_if(chain.begin(), chain.end(), [&](const ChainEntry& e) {
        // The effect flag ensures RemoveDSP cannot remove an effect and RemoveFX cannot remove a
        // DSP.
        return e.handle == entry && (e.eq != nullptr) == effect;
    });
    if (it == chain.end())
        return SetError(BASS_ERROR_HANDLE);
    chain.erase(it);
    {
        std::lock_guard<std::mutex> lock(ChainGuard(*ch));
        ch->chain.swap(chain);
        ch->chainSize = static_cast<int>(ch->chain.size());
    }
    // The effect is unregistered only after the chain no longer holds it.
    if (effect)
        UnregisterEffect(entry);
    SetError(BASS_OK);
    return TRUE;
}

} // namespace

HDSP BASS_ChannelSetDSP(DWORD handle, DSPPROC* proc, void* user, int priority) {
    if (!proc)
        return SetError(BASS_ERROR_ILLPARAM);
    ChainEntry e;
    e.dsp = proc;
    e.user = user;
    e.priority = priority;
    return AddChainEntry(handle, std::move(e));
}

BOOL BASS_ChannelRemoveDSP(DWORD handle, HDSP dsp) {
    return RemoveChainEntry(handle, dsp, false);
}

HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority) {
    // Only the parametric EQ type is supported.
    if (type != BASS_FX_DX8_PARAMEQ)
        return SetError(BASS_ERROR_ILLTYPE);
    ChannelPtr ch = FindChannel(handle);
    if (!ch)
        return SetError(BASS_ERROR_HANDLE);
    ChainEntry e;
    e.priority = priority;
    // The EQ is built for the channel's rate and channel count.
    auto eq = std::make_shared<PeakingEq>(ch->rate, ch->chans);
    e.eq = eq;
    const HFX fx = AddChainEntry(handle, std::move(e));
    // AddChainEntry returns 0 when the handle is unknown, and then nothing is registered.
    if (fx)
        RegisterEffect(fx, eq);
    return fx;
}

BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx) {
    return RemoveChainEntry(handle, fx, true);
}

BOOL BASS_FXSetParameters(HFX fx, const void* params) {
    if (!params)
        return SetError(BASS_ERROR_ILLPARAM);
    const std::shared_ptr<PeakingEq> eq = FindEffect(fx);
    if (!eq)
        return SetError(BASS_ERROR_HANDLE);
    const auto* p = static_cast<const BASS_DX8_PARAMEQ*>(params);
    // setParameters rejects values it cannot use, and that rejection is reported as ILLPARAM.
    if (!eq->setParameters(p->fCenter, p->fBandwidth, p->fGain))
        return SetError(BASS_ERROR_ILLPARAM);
    SetError(BASS_OK);
    return TRUE;
}

BOOL BASS_FXGetParameters(HFX fx, void* params) {
    if (!params)
        return SetError(BASS_ERROR_ILLPARAM);
    const std::shared_ptr<PeakingEq> eq = FindEffect(fx);
    if (!eq)
        return SetError(BASS_ERROR_HANDLE);
    auto* p = static_cast<BASS_DX8_PARAMEQ*>(params);
    eq->parameters(&p->fCenter, &p->fBandwidth, &p->fGain);
    SetError(BASS_OK);
    return TRUE;
}

// --- tempo stream --------------------------------------------------------------------------------

HSTREAM BASS_FX_TempoCreate(DWORD source, DWORD flags) {
    ChannelPtr src = FindChannel(source);
    if (!src)
        return SetError(BASS_ERROR_HANDLE);
    // Only a decode file stream can serve as a tempo source.
    if (src->kind != ChannelKind::FileDecode)
        return SetError(BASS_ERROR_DECODE);
    if (!(flags & BASS_STREAM_DECODE))
        return SetError(BASS_ERROR_NOTAVAIL);
    auto ch = std::make_shared<Channel>();
    ch->handle = NewHandle();
    ch->kind = ChannelKind::Tempo;
    ch->flags = flags;
    ch->rate = src->rate;
    ch->chans = src->chans;
    ch->origres = src->origres;
    ch->ctype = BASS_CTYPE_STREAM_TEMPO;
    ch->filename = src->filename;
    ch->fileSize = src->fileSize;
    ch->floatSamples = (flags & BASS_SAMPLE_FLOAT) != 0;
    // The source pointer holds a reference to the source channel, which keeps it alive even after
    // the source's handle is freed.
    ch->source = src;
    ch->freeSource = (flags & BASS_FX_FREESOURCE) != 0;
    ch->chainFloat.resize(static_cast<size_t>(kRenderFrames) * ch->chans);
    ch->chainShort.resize(static_cast<size_t>(kRenderFrames) * ch->chans);
    ch->chain.reserve(16);
    RegisterChannel(ch);
    SetError(BASS_OK);
    return ch->handle;
}
