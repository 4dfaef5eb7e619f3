#pragma once
// The playback engine: one audio file decoded as 32-bit floats, time-stretched and
// pitch-shifted, played through a 16-bit push stream, with a worker thread that feeds
// the stream and a 50 ms tick that report to the object given at construction.
//
// Units: "bytes" are source bytes, byte offsets into the float decoding stream (4 bytes
// per sample, channels x 4 per frame); 64-bit everywhere. The push stream carries 2
// bytes per sample, so one pushed byte stands for two source bytes of stretched sound.
//
// Loops: the worker plays a loop's passes one after the other without stopping (the
// read goes back to the loop's start, spliced or after the loop's pause), so that they
// follow as if the passage were written out again; the GUI thread learns which passes
// it has heard end through TakeEndedPass. A loop with a pitch and tempo of its own
// sounds at them from its first frame to its last, the song at its own before and after:
// the worker changes the stretcher's factors there itself, cross-faded like a splice.
//
// Threads: every method runs on the GUI thread, except BASSReadDataForPlayback and
// CDiracBassThread::run, which run on the worker. The GUI thread touches the decoding
// stream and the stretcher only after joining the worker (KillThread).
// The engine never shows a message: it returns codes and flags.

#include "engine/looppasses.h"
#include "platform/audiolib.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

class QTimer;
class CDIRACBASS;

// The push stream of the open song (0 when none); the vocal reduction attaches its DSP
// to it. GUI thread.
extern HSTREAM g_hsBassStream;

// The open-file block; also the user data of the playback read callback. All zero while
// no file is open (value-initialised, never memset). Other subsystems read hsSource,
// hsPush and ciSource.
struct DiracBassInfo {
    HSTREAM hsSource;          // float decoding stream of the open file (never played)
    void* pDirac;              // the stretcher
    HSTREAM hsPush;            // the 16-bit push stream that is heard
    float* pfReadBuf;          // interleaved read buffer, channels x 16384 floats
    float** ppfOutBufs;        // per-channel stretcher output, 16384 floats each
    short* psPcmBuf;           // interleaved 16-bit output, channels x 16384
    long long llSamplesDone;   // output samples (frames x channels) pushed since Play
    long long llSamplesTotal;  // source samples from the start position to the end
    BASS_CHANNELINFO ciSource; // information of hsSource (origres 16 when not reported)
    long long llReadBytes;     // the decoding stream's read position (source bytes)

    // Loop passes, set by Play, then the worker's. pPlan and pMarks are the engine's
    // (null: the read runs to the song's end).
    PassPlan* pPlan;
    PassMarks* pMarks;
    long long llSongFrames; // source frames of the song
    long long llInFrames;   // frames given to the stretcher since its last reset
    long long llOutBase;    // output frames pushed before that reset
    StretchFactors factors; // the stretcher's since its last reset
    long nSpliceFrames;     // length of a splice, of the fades around a pause and of a
                            // change of factors
    float* pfSplice;        // interleaved, channels x 2 x kMaxSpliceFrames
    long nSpliceLen;        // the splice being given: its frames and those given
    long nSpliceDone;
    PassMark spliceMark; // heard when the splice has been given
    long nFadeInLen;     // the fade-in after a pause: its frames and those given
    long nFadeInDone;
    bool bPauseDue;     // the read stopped at a loop's end for its pause
    PassMark pauseMark; // that pause (its output frame is the worker's to set)
    // A change of factors: the read reached llSwitchFrame, where the plan's factors
    // differ from the stretcher's. From there on the stretcher is given the plain source
    // only to finish the frames that cross-fade; the worker then starts it afresh at the
    // new factors ahead of that frame (reading plainly up to it) and cross-fades.
    bool bSwitchDue;
    long long llSwitchIn;    // frames given to the stretcher before llSwitchFrame
    long long llSwitchFrame; // source frame
    StretchFactors switchTo;
    long long llPlainUntil; // the read ignores the plan before this source frame (0: never)
    float* pfSwitchTail;    // the old factors' frames from the change on, channels x
                            // kMaxSpliceFrames interleaved
    long nSwitchTailLen;    // of them, those the worker holds
    // A side switched off (stereo only), set by Play: the read gives the other side on
    // both channels, so that the stretch cannot carry the switched-off side's sound into
    // the channel heard (the pan silences its own).
    bool bLeftOff;
    bool bRightOff;
};

class CDiracBassThread : public QThread {
public:
    CDiracBassThread(QObject* parent, CDIRACBASS* engine);
    ~CDiracBassThread() override;

    CDIRACBASS* m_pEngine;

protected:
    void run() override;
};

class CDIRACBASS : public QObject {
    Q_OBJECT

public:
    // Frames per push at most; the size of every buffer of the block.
    static constexpr int kBlockFrames = 16384;
    // The first push after Play: only what the output needs to start, so that the sound
    // starts without waiting for a whole block; later pushes grow with what is queued.
    static constexpr int kFirstBlockFrames = 1024;
    // Frames per stretcher call: the worker sees a stop request within one.
    static constexpr int kChunkFrames = 4096;
    // The longest splice between passes (the splice itself is about 3 ms).
    static constexpr int kMaxSpliceFrames = 2048;
    // The worker waits while more than this much stretched sound is queued for output.
    static constexpr double kMaxQueuedSeconds = 3.0;

    // receiver: the object the tick and the worker post their events to (the main
    // window); none, and the events go nowhere. It must outlive the engine.
    explicit CDIRACBASS(QObject* receiver = nullptr);
    ~CDIRACBASS() override;

    // --- file ---
    // The songs the engine plays: mono or stereo, at 1000 to 384000 Hz (its output
    // stream's range). Known from the file's statistics before anything is opened.
    static constexpr int kMinSongRate = 1000;
    static constexpr int kMaxSongRate = 384000;
    static bool CanPlaySongFormat(int rate, int channels) {
        return (channels == 1 || channels == 2) && rate >= kMinSongRate && rate <= kMaxSongRate;
    }
    // 0 on success; -2 a file is already open, -3 the file cannot be decoded, -4 its
    // format is not one CanPlaySongFormat takes, -5 the stretcher cannot be made (quality, lambda),
    // -6 the push stream cannot be made. A failure leaves the engine closed.
    int OpenAudioFileInternal(const char* path, int quality, int lambda);
    // False when no file is open; otherwise stops and releases everything of the file.
    bool CloseAudioFile();

    // --- queries: 0, 0.0 or false while no file is open ---
    bool IsAudioFileOpen() const;
    bool IsAudioFilePlaying() const;
    bool IsAudioFilePlayingOrStalled() const;
    bool IsAudioFilePaused() const;
    bool IsAudioFileStopped() const;
    int GetPlayState() const { return m_nPlayState; }
    void SetPlayState(int state) { m_nPlayState = state; }
    long long GetTrueSourceDurationBytes() const;
    double GetTrueSourceDurationSeconds() const;
    // The source byte position being heard now.
    long long GetTruePlaybackPositionBytes() const;
    double GetTruePlaybackPositionSeconds() const;
    double GetTruePlaybackPositionSeconds(long long bytes) const;
    long long GetBytesFromSeconds(double seconds) const;
    // Samples (frames x channels) of the open file.
    long long GetAudioSampleCount() const { return m_llSampleCount; }

    // --- setters ---
    // -24..24 semitones; false and no change outside. Heard at the next Play.
    bool SetPitch(double semitones);
    // 10..400 percent; false and no change outside. Heard at the next Play (the heard
    // position follows the factors the sound was made at).
    bool SetTempo(double percent);
    // 0.0 .. 1.0 on the push stream (prints "Volume: %.1f").
    void SetVolume(float volume);
    // Mutes one side: at once by panning fully to the other, and for a stereo song also
    // in what the stretcher is given from the next Play on (a stretch carries some of a
    // side's sound into the other channel). Both muted changes nothing. True when what
    // the stretcher is given changes: a playing song must restart at the heard position
    // for that to be heard at once.
    bool SetMute(bool muteLeft, bool muteRight);
    // Stores the stretcher codes a re-created stretcher uses.
    void SetDiracProperties(int quality, int lambda);

    // --- transport ---
    // Starts or restarts at startBytes. False with no file open; false, doing nothing,
    // for 0 while playing unless m_bRestarting; false when a stretcher to be re-created
    // cannot be made (the old one stays, nothing plays).
    bool Play(long long startBytes);
    // A loop as the next Play repeats it: the source bytes where each repeat starts and
    // where each pass ends, the repeats still to follow (-1 without end) and the pause
    // before each; with ownFactors, the stretcher's factors from its start to its end.
    // Loops do not overlap.
    struct PlayLoop {
        long long startBytes = 0;
        long long endBytes = 0;
        int repeatsLeft = 0;
        double pauseSeconds = 0.0;
        bool ownFactors = false;
        StretchFactors factors;
    };
    // The loops the next Play repeats, and the factors of the song outside those with
    // factors of their own; kept until changed. Play starts at the factors of SetPitch and
    // SetTempo, and changes to the planned ones at the first edge of a loop it reaches.
    void SetPlayLoops(std::vector<PlayLoop> loops, StretchFactors song = StretchFactors()) {
        m_playLoops = std::move(loops);
        m_songFactors = song;
    }
    // A loop pass whose end the output has played since the last call, the oldest
    // first: the source bytes of its loop's end and of the next pass's start, and
    // whether the loop's pause lies between them. False when there is none.
    bool TakeEndedPass(long long* endBytes, long long* startBytes, bool* pause);
    // Milliseconds of a pause between passes still to be heard; 0 outside one.
    int LoopPauseLeftMs() const;
    // The factors the sound heard now was made at (those SetPitch and SetTempo hold while
    // nothing plays).
    StretchFactors GetHeardFactors() const;
    // Pauses a playing song once its output has faded out over one output block (about
    // 10 ms), so that the cut makes no click; the next Play fades its first frames in.
    // The faded frames count as heard. For a restart from the heard position; does
    // nothing unless the song is playing.
    void PauseFaded();
    // Pauses a playing song, otherwise resumes it. False with no file open.
    bool Pause();
    // Stops everything and rewinds to 0. False with no file open.
    bool Stop();
    // Asks the worker to stop and joins it (at most one chunk of stretching).
    void KillThread();

public slots:
    void on_timer_timeout();

public:
    std::atomic<int> m_nStopRequest{0};    // GUI writes, worker polls
    std::atomic<int> m_nThreadFinished{0}; // worker writes
    CDiracBassThread* m_pThread = nullptr;
    bool m_bThreadStarted = false;
    // The processing percentage the worker reached (-1: none yet) and whether it only
    // keeps pace with the sound; the tick shows them.
    std::atomic<int> m_nPercent{-1};
    std::atomic<bool> m_bCaughtUp{false};
    DiracBassInfo* m_pInfo = nullptr;
    bool m_bRestarting = false;
    bool m_bRecreateDirac = false;
    int m_nQuality = 0;
    int m_nLambda = 0;
    int m_nPlayState = 0;
    long long m_llStartOffsetBytes = 0;
    bool m_bFadeInNextPlay = false; // GUI thread: set by PauseFaded, taken by Play
    bool m_bFadeIn = false;         // the worker's first block fades in (set before it starts)
    long long m_llSampleCount = 0;
    double m_dPitchFactor = 1.0;
    double m_dTimeFactor = 1.0;
    QTimer* m_pTimer = nullptr;
    QObject* const m_pReceiver; // read by the worker: fixed for the engine's life

private:
    void ReleaseFile();
    // Whole-number share of the remaining source that the stretcher has consumed.
    int ProcessingPercent() const;
    // Posts e to the receiver (from any thread); deletes it when there is none.
    void Post(QEvent* e) const;
    void PostInt(int type, int value) const;
    // The worker's percentage and catching up, once each, to the receiver (tick).
    void ReportProcessing();
    // Worker: up to frames stretched frames into the output buffers; *ended when the
    // stretcher has given all its input stands for.
    long StretchBlock(long frames, bool* ended);
    // Worker: queues bytes once the output holds no more than maxQueued; false on a
    // stop request or when the stream takes nothing more.
    bool QueueForOutput(const short* pcm, unsigned bytes, unsigned maxQueued);
    // Worker: the pause of the loop whose pass just ended, then the stretcher afresh
    // at the loop's start. False on a stop request.
    bool PlayLoopPause(unsigned maxQueued);
    // Worker: n frames of the output buffers from offset on, to the output (the first
    // ones after a faded pause faded in); those from a due change of factors on are held
    // as the change's old side instead. False on a stop request.
    bool DeliverOutput(long offset, long n, unsigned maxQueued);
    // Worker: once DeliverOutput holds the old side of a due change, the stretcher afresh
    // at the new factors from a little before the change, its first frames there
    // cross-faded with the old side. *ended when the stretcher has nothing more.
    // False on a stop request.
    bool SwitchFactors(unsigned maxQueued, bool* ended);
    // Worker: sleeps until the output may have room (at most `most`), a stop request,
    // or a resume; while the output is paused, until one of the last two.
    void WaitForOutput(std::chrono::microseconds most);
    // Wakes a waiting worker (a resume or a stop). Any thread but the output's.
    void WakeWorker();

    std::vector<PlayLoop> m_playLoops; // GUI thread
    bool m_bMuteLeft = false;          // GUI thread: the sides the next Play leaves out
    bool m_bMuteRight = false;
    StretchFactors m_songFactors;
    long m_nFadeInLeft = 0; // the worker's: frames of the fade-in after a faded pause left
    PassPlan m_plan;        // the worker's while it runs
    mutable PassMarks m_passMarks;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    unsigned m_nWakeCount = 0; // m_wakeMutex
    int m_nShownPercent = -1;  // GUI thread: what the tick reported
    bool m_bShownCaughtUp = false;
    friend class CDiracBassThread;
};

// The stretcher's read callback for playback (worker thread); userData is the engine's
// DiracBassInfo. Fills numFrames frames (zeros past the end of the file) and returns the
// bytes given, or -1 at the end. At the end of a loop's pass it goes on from the loop's
// start, the two spliced, or ends the input for the loop's pause (bPauseDue).
long BASSReadDataForPlayback(float** data, long numFrames, void* userData);

// The weight of the incoming side at frame i of an n-frame splice or cross-fade: a
// raised cosine from 0 to 1.
inline float SpliceRise(long i, long n) {
    return static_cast<float>(0.5 - 0.5 * std::cos(M_PI * (i + 0.5) / n));
}

// Source bytes and frames of a float stream with the given channel count.
inline long long SourceBytesToFrames(long long bytes, int channels) {
    return channels > 0 ? bytes / (4LL * channels) : 0;
}
inline long long SourceFramesToBytes(long long frames, int channels) {
    return frames * 4LL * channels;
}
