#pragma once
// Quavoro's time-stretch and pitch-shift layer over Rubber Band's real-time mode with
// its finer engine (R3).
//
// The stretcher pulls its input through a read callback and is driven by asking it for
// output. Output is aligned with input: the stretcher's start delay is compensated, so
// output frame n stands for input frame n / time factor.
// At pitch factor 1 and time factor 1 the samples pass through unchanged (a stretcher
// smears transients even when it has nothing to do); being aligned, the passed samples
// sit where the stretched ones would. Which of the two applies is decided when
// processing starts (after create or reset); a change of factors away from 1 while
// passing through starts stretching from the next input frame.
//
// Two channels keep their phases together through every start: what sounds in the
// centre of the mix stays there. In performance mode a sound panned to one side also
// stays there alone (see platform/midside.h).
//
// In transcribe mode the stretcher always works on the source's own frequencies and a
// shift is a resampling of its output, up or down. The choice is made when processing
// starts; a change of pitch between process calls keeps the stretcher already started
// until the next reset.
//
// Threads: one instance is used by one thread at a time; create, set properties, reset
// and destroy only while no DiracProcess call on it is running.

// The read callback: fill data[channel][0 .. numFrames) with the next input frames and
// return the bytes delivered as 32-bit float samples (frames x channels x 4), fewer at
// the end of the input, or -1 when there is no more input. Frames beyond those delivered
// are ignored. Never asked for more than 4096 frames at once.
typedef long (*DiracReadCallback)(float** data, long numFrames, void* userData);

// Lambda codes: the mode. The program's two time-stretch modes are these codes with
// kDiracQualityBest; stored projects and the window's state hold them as numbers.
enum : long {
    kDiracLambdaPerformance = 200, // performance: short window, low latency, cheap
    kDiracLambdaTranscribe = 206,  // transcribe: standard window, cleanest slow tones
};
// Quality code (passed through; the mode decides).
enum : long { kDiracQualityBest = 303 };

// The user's units to the stretcher's factors: semitones (-24..24) to a pitch factor,
// a tempo in percent (10..400) to a time factor (output length / input length).
double ConvertUserPitchToDirac(double semitones);
double ConvertUserTempoToDirac(double percent);

// Properties.
enum : long {
    kDiracPropertyPitchFactor = 100, // 2^(semitones/12); 0.25 .. 4
    kDiracPropertyTimeFactor = 101,  // output length / input length; 0.25 .. 10
};

// A new stretcher for channels (1..8) channels at sampleRate Hz, or null for an unknown
// lambda code or bad arguments. Pitch and time factors start at 1.
void* DiracCreate(long lambda, long quality, long numChannels, float sampleRate,
                  DiracReadCallback readFromChannelsFunction, void* userData);
// 0 on success, -1 for an unknown property or a value out of range. Takes effect from the
// next DiracProcess call; call it between process calls only.
long DiracSetProperty(long selector, long double value, void* dirac);
long double DiracGetProperty(long selector, void* dirac);
// Writes up to numFrames frames (one array per channel) and returns the count. Returns
// 0 only when the input has ended and all output has been given.
long DiracProcess(float** audioOut, long numFrames, void* dirac);
// Forgets all input and output; the next process call starts afresh (aligned again).
// clear is accepted for compatibility; the reset is always complete.
void DiracReset(bool clear, void* dirac);
void DiracDestroy(void* dirac);
