#pragma once
// Quavoro's audio library: decoding, push streams, effects and output.
//
// Decoding: libsndfile for what it reads (WAV, AIFF, FLAC, Ogg, MP1/2/3), FFmpeg's
// libraries for the rest (AAC, M4A, WMA, the audio of video files).
// Output: PortAudio's default output device, or the "no sound" device when there is
// none or QUAVORO_AUDIO_DEVICE=null. The no-sound device consumes at real-time pace on
// its own thread; with QUAVORO_AUDIO_CAPTURE=<file> it writes what it plays (after
// DSPs, effects, volume and pan; stereo 32-bit float at the output rate) to that WAV.
//
// Units: byte positions and lengths are in the stream's own sample format (4 bytes
// per sample for float streams, 2 for 16-bit ones), channels interleaved.
// Threads: the library has no thread of its own for the caller to respect, but calls
// differ in what they may meet:
// - BASS_Init and BASS_Free: one thread (the program's main thread), while no other call
//   runs.
// - BASS_StreamPutData: from one thread at a time per push stream (its producer; the
//   queue is single-producer), e.g. a playback worker. Never blocks.
// - BASS_ChannelPlay, BASS_ChannelPause, BASS_ChannelStop, BASS_ChannelSetPosition,
//   BASS_StreamFree and the DSP and effect add and remove calls: any thread but the
//   output's, never from inside a DSP procedure (they take the mixer's lock, which the
//   output holds while it runs DSPs). They hold that lock only briefly: decoder seeks,
//   allocation and thread starts happen outside it.
// - BASS_ChannelGetData and BASS_ChannelSetPosition of a decoding stream: any thread;
//   the stream's own lock serialises them (what order reads and seeks come in is the
//   callers' affair).
// - BASS_ChannelIsActive, BASS_ChannelGetPosition of a played stream, the attribute
//   calls and BASS_FXSetParameters / BASS_FXGetParameters: any thread, also a DSP
//   procedure; they take no lock that the output holds.
// - DSP procedures run on the output thread (played streams) or on the caller of
//   BASS_ChannelGetData (decoding ones).
// Handles (streams, DSPs, effects) are never reused, so a stale handle fails with
// BASS_ERROR_HANDLE. A failed call sets the calling thread's error code.

#include <cstdint>

typedef uint32_t DWORD;
typedef uint64_t QWORD;
typedef int BOOL;
typedef DWORD HSTREAM;
typedef DWORD HDSP;
typedef DWORD HFX;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Error codes (BASS_ErrorGetCode).
enum : int {
    BASS_OK = 0,
    BASS_ERROR_MEM = 1,       // no memory; also a push stream's queue is full
    BASS_ERROR_FILEOPEN = 2,  // the file could not be opened
    BASS_ERROR_DRIVER = 3,    // no usable output driver
    BASS_ERROR_HANDLE = 5,    // unknown or freed handle
    BASS_ERROR_FORMAT = 6,    // output format not supported
    BASS_ERROR_POSITION = 7,  // position beyond the end
    BASS_ERROR_INIT = 8,      // BASS_Init has not succeeded
    BASS_ERROR_ALREADY = 14,  // already initialised / already paused
    BASS_ERROR_ILLTYPE = 19,  // unknown attribute or effect type
    BASS_ERROR_ILLPARAM = 20, // a parameter out of range
    BASS_ERROR_DEVICE = 23,   // invalid device number
    BASS_ERROR_NOPLAY = 24,   // the channel is not playing
    BASS_ERROR_NOTAVAIL = 37, // not available for this kind of stream
    BASS_ERROR_DECODE = 38,   // decoding channels cannot be played
    BASS_ERROR_FILEFORM = 41, // unsupported file format
    BASS_ERROR_ENDED = 45,    // the channel has ended
    BASS_ERROR_UNKNOWN = -1,
};

// Stream flags.
enum : DWORD {
    BASS_SAMPLE_FLOAT = 0x100,     // 32-bit float samples (else 16-bit)
    BASS_STREAM_PRESCAN = 0x20000, // scan the whole file for an exact length
    BASS_STREAM_DECODE = 0x200000, // decode only: read with BASS_ChannelGetData
    BASS_FX_FREESOURCE = 0x10000,  // BASS_FX_TempoCreate: free the source with it
};

// BASS_ChannelGetData: or-ed into the length to get float samples.
constexpr DWORD BASS_DATA_FLOAT = 0x40000000;
// BASS_StreamPutData: or-ed into the length to mark the end of the stream.
constexpr DWORD BASS_STREAMPROC_END = 0x80000000;

constexpr DWORD BASS_POS_BYTE = 0;
constexpr DWORD BASS_FILEPOS_END = 2; // BASS_StreamGetFilePosition: the file's size

// BASS_ChannelIsActive results.
enum : DWORD {
    BASS_ACTIVE_STOPPED = 0,
    BASS_ACTIVE_PLAYING = 1,
    BASS_ACTIVE_STALLED = 2, // playing, but out of data
    BASS_ACTIVE_PAUSED = 3,
};

// Attributes.
enum : DWORD {
    BASS_ATTRIB_VOL = 2, // 0.0 (silent) .. 1.0 (default)
    BASS_ATTRIB_PAN = 3, // -1.0 (left only) .. 0.0 (centre) .. +1.0 (right only)
};

// Effect types.
constexpr DWORD BASS_FX_DX8_PARAMEQ = 7;

// Kinds reported in BASS_CHANNELINFO::ctype.
enum : DWORD {
    BASS_CTYPE_STREAM = 0x10000,         // push stream
    BASS_CTYPE_STREAM_SNDFILE = 0x10001, // decoded by libsndfile
    BASS_CTYPE_STREAM_FFMPEG = 0x10002,  // decoded by FFmpeg
    BASS_CTYPE_STREAM_TEMPO = 0x1f200,   // BASS_FX_TempoCreate
};

struct BASS_CHANNELINFO {
    DWORD freq;           // sample rate, Hz
    DWORD chans;          // channel count
    DWORD flags;          // the creation flags in force
    DWORD ctype;          // BASS_CTYPE_*
    DWORD origres;        // bits per sample of the source; 0 when not reported
    DWORD plugin;         // always 0
    DWORD sample;         // always 0
    const char* filename; // the file of a file stream (valid while the stream lives), else null
};

// Parametric equaliser band: a peaking filter.
struct BASS_DX8_PARAMEQ {
    float fCenter;    // centre frequency, Hz: 80 .. 16000 and below a third of the rate
    float fBandwidth; // bandwidth, semitones: 1 .. 36
    float fGain;      // gain, dB: -15 .. +15; 0 passes the sound unchanged
};

// A DSP procedure: changes `length` bytes of interleaved samples in the stream's format
// in place. Runs on the thread that renders the stream (the output thread for played
// streams, the caller of BASS_ChannelGetData for decoding ones): no blocking there.
typedef void DSPPROC(HDSP handle, DWORD channel, void* buffer, DWORD length, void* user);

// Only the push form is supported: the stream plays what BASS_StreamPutData gives it.
typedef DWORD STREAMPROC(HSTREAM handle, void* buffer, DWORD length, void* user);
#define STREAMPROC_PUSH (reinterpret_cast<STREAMPROC*>(-1))

// --- library -------------------------------------------------------------------------
// Version word: high 16 bits major.minor (0x0204).
DWORD BASS_GetVersion();
// device -1: the default output device (falls back to the no-sound device when there is
// none); 0: the no-sound device. freq: the output rate. win and clsid are ignored.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, void* clsid);
// Stops the output and frees every stream.
BOOL BASS_Free();
// The calling thread's error code of its last call (BASS_OK after a success).
int BASS_ErrorGetCode();

// --- streams ---------------------------------------------------------------------------
// file: a NUL-terminated UTF-8 path (mem must be FALSE, offset and length 0).
// flags: BASS_SAMPLE_FLOAT, BASS_STREAM_DECODE, BASS_STREAM_PRESCAN. Returns 0 on failure:
// BASS_ERROR_FILEOPEN when the file cannot be read, BASS_ERROR_FILEFORM for a format
// no decoder reads.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
// A push stream (proc = STREAMPROC_PUSH) of freq Hz and chans channels; flags 0 gives
// 16-bit samples, BASS_SAMPLE_FLOAT float ones. Needs BASS_Init.
HSTREAM BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC* proc, void* user);
// Queues length bytes (whole frames) of buffer; with BASS_STREAMPROC_END or-ed in, marks
// the end after them (buffer may be null then). Never blocks. Returns the bytes queued
// now, or (DWORD)-1: BASS_ERROR_ENDED after the end mark, BASS_ERROR_MEM when the
// queue (at least 10 seconds) has no room for the block.
DWORD BASS_StreamPutData(HSTREAM handle, const void* buffer, DWORD length);
// Frees the stream with its DSPs and effects (and the source of a tempo stream made
// with BASS_FX_FREESOURCE).
BOOL BASS_StreamFree(HSTREAM handle);
// mode BASS_FILEPOS_END: the file's size in bytes; (QWORD)-1 on failure.
QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode);

// --- channels --------------------------------------------------------------------------
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
// Length in bytes (mode BASS_POS_BYTE); (QWORD)-1 on failure.
QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
// Decoding streams: the next read position. Played streams: bytes played since the
// last stop (a push stream counts from 0 again after each stop).
QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
// Rounded down to a whole frame. Decoding streams read on from there; a played file
// stream plays on from there. Fails with BASS_ERROR_POSITION beyond the length.
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double seconds);
// Decoding streams only: reads up to length bytes (whole frames) into buffer, as floats
// with BASS_DATA_FLOAT or-ed into length, else in the stream's format, through the
// stream's DSPs and effects. Returns the bytes delivered, (DWORD)-1 at the end or on
// error.
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);

// restart TRUE plays a file stream from its start and empties a push stream first.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelPause(DWORD handle);
// Pauses a playing stream after one more output block, over which its sound fades to
// silence: a pause without a click. Returns at once; the stream reads
// BASS_ACTIVE_PAUSED once the output has played that block (at once when it has
// nothing to play). Play, Pause and Stop called meanwhile take over. Our own call.
BOOL BASS_ChannelPauseFaded(DWORD handle);
// Stops the sound; a push stream discards all it holds, end mark included.
BOOL BASS_ChannelStop(DWORD handle);
// BASS_ACTIVE_*: decoding streams are "playing" until their end.
DWORD BASS_ChannelIsActive(DWORD handle);

// BASS_ATTRIB_VOL or BASS_ATTRIB_PAN; changes are ramped over one block, not stepped.
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);

// DSPs and effects of a channel run in priority order, higher first (equal: the older
// first), before volume and pan.
HDSP BASS_ChannelSetDSP(DWORD handle, DSPPROC* proc, void* user, int priority);
BOOL BASS_ChannelRemoveDSP(DWORD handle, HDSP dsp);
// type BASS_FX_DX8_PARAMEQ only. A new band passes the sound unchanged (gain 0 dB)
// until its parameters are set.
HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority);
BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx);
// params: a BASS_DX8_PARAMEQ. Takes effect while playing, smoothly; a centre at or above
// a third of the stream's rate, or a value out of range, fails with BASS_ERROR_ILLPARAM
// and leaves the band as it was.
BOOL BASS_FXSetParameters(HFX fx, const void* params);
BOOL BASS_FXGetParameters(HFX fx, void* params);

// --- tempo stream ------------------------------------------------------------------------
// A decoding stream over a decoding source (its float samples pass through at the same
// rate and channel count, with no latency) that carries DSPs and effects for rendering.
// flags: BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT, optionally BASS_FX_FREESOURCE.
// Positions and lengths are the source's.
HSTREAM BASS_FX_TempoCreate(DWORD source, DWORD flags);
