#include "platform/dirac.h"

#include "platform/midside.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <vector>

using RubberBand::RubberBandStretcher;

namespace {

constexpr int kMaxRead = 4096;       // frames per read request and per process() call
constexpr int kMaxFlushBlocks = 256; // bound on the silent tail (over 20 s at 10x)

// Rubber Band before 3.2 reckons its start pad and delay as if it resampled after
// stretching, also where it resamples first (see Start).
constexpr bool VersionBelow(const char* v, int major, int minor) {
    int a = 0, b = 0;
    for (; *v >= '0' && *v <= '9'; ++v)
        a = a * 10 + (*v - '0');
    if (*v == '.')
        for (++v; *v >= '0' && *v <= '9'; ++v)
            b = b * 10 + (*v - '0');
    return a < major || (a == major && b < minor);
}
constexpr bool kStartReckonedAfter = VersionBelow(RUBBERBAND_VERSION, 3, 2);

struct Dirac {
    // The stretcher in use since the last start: plain, or raise for a shift up in
    // transcribe mode (chosen at each start, see Start).
    RubberBandStretcher* rb = nullptr;
    std::unique_ptr<RubberBandStretcher> plain;
    std::unique_ptr<RubberBandStretcher> raise;
    int channels = 0;
    bool midSide = false; // stereo goes to the stretcher as mid and side (see midside.h)
    DiracReadCallback read = nullptr;
    void* user = nullptr;
    double pitch = 1.0;
    double time = 1.0;
    bool started = false;               // processing has begun since create/reset
    bool passThrough = false;           // started at factors 1: samples pass unchanged
    bool inputEnded = false;            // process(final) has been called
    bool finished = false;              // all output given
    int flushCalls = 0;                 // silent blocks pushed after the input
    double expectedOut = 0.0;           // output frames the input so far stands for
    int64_t given = 0;                  // output frames given since create/reset
    size_t discard = 0;                 // output frames still to drop for alignment
    std::vector<std::vector<float>> in; // per channel, kMaxRead frames
    std::vector<float*> inPtr;
    std::vector<std::vector<float>> scratch; // for dropped output
    std::vector<float*> scratchPtr;
};

RubberBandStretcher::Options OptionsFor(long lambda) {
    RubberBandStretcher::Options o =
        RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner |
        RubberBandStretcher::OptionThreadingNever | RubberBandStretcher::OptionChannelsTogether;
    o |= lambda == kDiracLambdaTranscribe ? RubberBandStretcher::OptionWindowStandard
                                          : RubberBandStretcher::OptionWindowShort;
    return o;
}

std::unique_ptr<RubberBandStretcher> MakeStretcher(size_t rate, size_t channels,
                                                   RubberBandStretcher::Options options) {
    auto rb = std::make_unique<RubberBandStretcher>(rate, channels, options, 1.0, 1.0);
    rb->setMaxProcessSize(kMaxRead);
    return rb;
}

bool Unity(const Dirac& d) {
    return d.pitch == 1.0 && d.time == 1.0;
}

// The first process call after create or reset: silent pad, then note the delay to drop.
void Start(Dirac& d) {
    d.started = true;
    d.passThrough = Unity(d);
    if (d.passThrough)
        return;
    // In real time the library shifts by resampling either before or after it
    // stretches: the plain stretcher resamples first for a shift up and last for a shift
    // down, its high-quality shift the other way round. Measured on steady tones (a
    // sparse chord, triads, notes with their harmonics) at 1 to 12 semitones and 100 %,
    // 80 % and 50 % tempo: up, the high-quality shift is the cleaner one with the
    // standard window (transcribe: a sparse chord gains 20 dB, chords of close partials
    // lose up to 15), the plain one with the short window (performance). Down, the
    // high-quality shift wins on sparse chords and low notes (up to 17 dB) but loses up
    // to 40 dB (standard window) and 60 dB (short) on triads, whose partials come closer
    // than the window tells apart once resampled first: the plain shift down in both
    // modes.
    const bool raise = d.raise && d.pitch > 1.0;
    d.rb = raise ? d.raise.get() : d.plain.get();
    d.rb->setTimeRatio(d.time);
    d.rb->setPitchScale(d.pitch);
    // A reset takes the hops it continues from out of the ratios set then: after them,
    // every start sounds the same, whatever the stretcher played before.
    d.rb->reset();
    size_t pad = d.rb->getPreferredStartPad();
    size_t delay = d.rb->getStartDelay();
    // The plain stretcher shifting up (performance mode) resamples first.
    if (!raise && d.pitch > 1.0 && kStartReckonedAfter) {
        // Resampled first, the input reaches the stretcher at 1/pitch of its length and
        // the stretcher's output is the output. The stretcher's own share of the pad (the
        // largest power of two in it; the quarter more of the short window's pad is not
        // resampled, as found by measuring) is then pitch times as long in input frames,
        // and its delay pitch times the one the library gives for it. Measured against
        // the shift that resamples after stretching, with noise bursts, up to +24
        // semitones and at 25..400 % tempo: within 5 ms at 22 to 96 kHz (up to 80 ms
        // early reckoned the library's way).
        double own = 1.0;
        while (own * 2.0 <= static_cast<double>(pad))
            own *= 2.0;
        pad = static_cast<size_t>(std::lround(static_cast<double>(pad) - own + own * d.pitch));
        delay = static_cast<size_t>(std::lround(static_cast<double>(delay) - own / d.pitch + own));
    }
    for (auto& v : d.in)
        std::fill(v.begin(), v.end(), 0.0f);
    while (pad > 0) {
        const size_t n = std::min<size_t>(pad, kMaxRead);
        d.rb->process(d.inPtr.data(), n, false);
        pad -= n;
    }
    d.discard = delay;
}

// Pass-through: the input frames themselves, straight into the caller's buffers.
long PassThrough(Dirac& d, float** audioOut, long numFrames) {
    long produced = 0;
    float* out[8];
    while (produced < numFrames && !d.finished) {
        for (int c = 0; c < d.channels; ++c)
            out[c] = audioOut[c] + produced;
        const long want = std::min<long>(kMaxRead, numFrames - produced);
        const long bytes = d.read(out, want, d.user);
        const long frames =
            bytes <= 0
                ? 0
                : std::min<long>(want, bytes / static_cast<long>(sizeof(float) * d.channels));
        if (frames == 0) {
            d.inputEnded = true;
            d.finished = true;
            break;
        }
        produced += frames;
        d.expectedOut += frames;
        d.given += frames;
    }
    return produced;
}

} // namespace

double ConvertUserPitchToDirac(double semitones) {
    constexpr double kSemitoneUp = 1.0594630943592953;
    constexpr double kSemitoneDown = 0.9438743126816935;
    return semitones >= 0.0 ? std::pow(kSemitoneUp, semitones)
                            : std::pow(kSemitoneDown, -semitones);
}

double ConvertUserTempoToDirac(double percent) {
    return 1.0 / (percent / 100.0);
}

void* DiracCreate(long lambda, long quality, long numChannels, float sampleRate,
                  DiracReadCallback readFromChannelsFunction, void* userData) {
    (void)quality;
    if (lambda != kDiracLambdaPerformance && lambda != kDiracLambdaTranscribe)
        return nullptr;
    if (numChannels < 1 || numChannels > 8 || !(sampleRate >= 1000.0f) || !readFromChannelsFunction)
        return nullptr;
    auto d = std::make_unique<Dirac>();
    d->channels = static_cast<int>(numChannels);
    d->midSide = StereoAsMidSide(lambda, d->channels);
    d->read = readFromChannelsFunction;
    d->user = userData;
    const auto rate = static_cast<size_t>(sampleRate);
    const auto channels = static_cast<size_t>(numChannels);
    d->plain = MakeStretcher(rate, channels, OptionsFor(lambda));
    // Made now, as every allocation is: starts happen on the worker.
    if (lambda == kDiracLambdaTranscribe)
        d->raise = MakeStretcher(rate, channels,
                                 OptionsFor(lambda) | RubberBandStretcher::OptionPitchHighQuality);
    d->rb = d->plain.get();
    d->in.assign(d->channels, std::vector<float>(kMaxRead));
    d->scratch.assign(d->channels, std::vector<float>(kMaxRead));
    for (int c = 0; c < d->channels; ++c) {
        d->inPtr.push_back(d->in[c].data());
        d->scratchPtr.push_back(d->scratch[c].data());
    }
    return d.release();
}

long DiracSetProperty(long selector, long double value, void* dirac) {
    auto* d = static_cast<Dirac*>(dirac);
    if (!d || !std::isfinite(static_cast<double>(value)))
        return -1;
    const double v = static_cast<double>(value);
    if (selector == kDiracPropertyPitchFactor) {
        if (v < 0.25 - 1e-9 || v > 4.0 + 1e-9)
            return -1;
        d->pitch = v;
    } else if (selector == kDiracPropertyTimeFactor) {
        if (v < 0.25 - 1e-9 || v > 10.0 + 1e-9)
            return -1;
        d->time = v;
    } else {
        return -1;
    }
    if (d->started && d->passThrough) {
        // Input has been taken exactly up to the output: the stretcher starts from here,
        // aligned as after a reset.
        if (!Unity(*d) && !d->inputEnded)
            Start(*d);
    } else if (d->started) {
        d->rb->setPitchScale(d->pitch);
        d->rb->setTimeRatio(d->time);
    }
    return 0;
}

long double DiracGetProperty(long selector, void* dirac) {
    auto* d = static_cast<Dirac*>(dirac);
    if (!d)
        return 0.0L;
    if (selector == kDiracPropertyPitchFactor)
        return d->pitch;
    if (selector == kDiracPropertyTimeFactor)
        return d->time;
    return 0.0L;
}

long DiracProcess(float** audioOut, long numFrames, void* dirac) {
    auto* d = static_cast<Dirac*>(dirac);
    if (!d || !audioOut || numFrames <= 0)
        return 0;
    if (!d->started)
        Start(*d);
    if (d->passThrough)
        return PassThrough(*d, audioOut, numFrames);
    long produced = 0;
    while (produced < numFrames && !d->finished) {
        const int avail = d->rb->available();
        if (avail > 0 && d->discard > 0) {
            const size_t n =
                std::min({static_cast<size_t>(avail), d->discard, static_cast<size_t>(kMaxRead)});
            d->rb->retrieve(d->scratchPtr.data(), n);
            d->discard -= n;
            continue;
        }
        if (avail > 0) {
            size_t n = std::min<size_t>(avail, static_cast<size_t>(numFrames - produced));
            if (d->inputEnded) {
                // The silent tail pushed through after the input is not part of the output.
                const int64_t target = std::llround(d->expectedOut);
                n = static_cast<size_t>(
                    std::min<int64_t>(static_cast<int64_t>(n), target - d->given));
                if (n == 0) {
                    d->finished = true;
                    break;
                }
            }
            float* out[8];
            for (int c = 0; c < d->channels; ++c)
                out[c] = audioOut[c] + produced;
            const size_t got = d->rb->retrieve(out, n);
            if (d->midSide)
                FromMidSide(out[0], out[1], got);
            produced += static_cast<long>(got);
            d->given += static_cast<int64_t>(got);
            continue;
        }
        if (avail < 0) {
            d->finished = true;
            break;
        }
        if (d->inputEnded) {
            // Push silence until everything the input stands for has come out.
            if (d->given >= std::llround(d->expectedOut) || ++d->flushCalls > kMaxFlushBlocks) {
                d->finished = true;
                break;
            }
            for (auto& v : d->in)
                std::fill(v.begin(), v.end(), 0.0f);
            d->rb->process(d->inPtr.data(), kMaxRead, false);
            continue;
        }

        // As much as the stretcher needs for its next output: larger requests make it
        // shuffle more and cost more at slow tempos (measured).
        const size_t want = std::clamp<size_t>(d->rb->getSamplesRequired(), 1, kMaxRead);
        const long bytes = d->read(d->inPtr.data(), static_cast<long>(want), d->user);
        const size_t frames =
            bytes <= 0
                ? 0
                : std::min<size_t>(want, static_cast<size_t>(bytes) /
                                             (sizeof(float) * static_cast<size_t>(d->channels)));
        if (frames == 0) {
            d->inputEnded = true;
            continue;
        }
        if (d->midSide)
            ToMidSide(d->inPtr[0], d->inPtr[1], frames);
        d->expectedOut += frames * d->time;
        d->rb->process(d->inPtr.data(), frames, false);
    }
    return produced;
}

void DiracReset(bool clear, void* dirac) {
    (void)clear;
    auto* d = static_cast<Dirac*>(dirac);
    if (!d)
        return;
    // The stretcher itself is reset when processing starts again.
    d->started = false;
    d->passThrough = false;
    d->inputEnded = false;
    d->finished = false;
    d->flushCalls = 0;
    d->expectedOut = 0.0;
    d->given = 0;
    d->discard = 0;
}

void DiracDestroy(void* dirac) {
    delete static_cast<Dirac*>(dirac);
}
