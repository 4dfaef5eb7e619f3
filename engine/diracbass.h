#pragma once
// The playback engine: one audio file decoded as 32-bit floats, time-stretched and
// pitch-shifted, played through a 16-bit push stream, with a worker thread that feeds
// the stream and a 50 ms tick that report to the object given at construction.
//
// Units: "bytes" are source bytes, byte offsets into the float decoding stream (4 bytes
// per sample, channels x 4 per frame); 64-bit everywhere. The push stream carries 2
// bytes per sample, so one pushed byte stands for two source bytes of stretched sound.
//
// Threads: every method runs on the GUI thread, except BASSReadDataForPlayback and
// CDiracBassThread::run, which run on the worker. The GUI thread touches the decoding
// stream and the stretcher only after joining the worker (KillThread).
// The engine never shows a message: it returns codes and flags.

#include "platform/audiolib.h"

#include <QObject>
#include <QThread>

#include <atomic>

class QTimer;
class CDIRACBASS;

// The push stream of the open song (0 when none); the vocal reduction attaches its DSP
// to it. GUI thread.
extern HSTREAM g_hsBassStream;

// The open-file block; also the user data of the playback read callback. All zero while
// no file is open. Other subsystems read hsSource, hsPush and ciSource.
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
    // Where the worker stops reading (source bytes; 0 for the song's end) and how far it
    // has read; set by Play, then the worker's. bReadEndReached: it stopped there.
    long long llReadEndBytes;
    long long llReadBytes;
    bool bReadEndReached;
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
    // Frames per stretcher call and per push; the size of every buffer of the block.
    static constexpr int kBlockFrames = 16384;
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
    int OpenAudioFileInternal(const char* path, int quality, int lambda, bool unused);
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
    // 10..400 percent; false and no change outside. Heard at the next Play; the heard
    // position uses the new factor at once.
    bool SetTempo(double percent);
    // 0.0 .. 1.0 on the push stream (prints "Volume: %.1f").
    void SetVolume(float volume);
    // Mutes one side by panning fully to the other; both muted changes nothing.
    void SetMute(bool muteLeft, bool muteRight);
    // Stores the stretcher codes a re-created stretcher uses.
    void SetDiracProperties(int quality, int lambda);

    // --- transport ---
    // Starts or restarts at startBytes. False with no file open; false, doing nothing,
    // for 0 while playing unless m_bRestarting; false when a stretcher to be re-created
    // cannot be made (the old one stays, nothing plays).
    bool Play(long long startBytes);
    // The source byte position where the next Play stops, as if the song ended there
    // (the end of a loop pass that another pass follows); -1 or a position outside the
    // song plays to the end. Kept until changed.
    void SetPlayEnd(long long bytes) { m_llPlayEndBytes = bytes; }
    // The last playback stopped at that position (its sound has ended there), not at
    // the end of the song.
    bool StoppedAtPlayEnd() const;
    // Pauses a playing song once its output has faded out over one output block (about
    // 10 ms), so that the cut makes no click; the next Play fades its first frames in.
    // The faded frames count as heard. For a restart from the heard position; does
    // nothing unless the song is playing.
    void PauseFaded();
    // Pauses a playing song, otherwise resumes it. False with no file open.
    bool Pause();
    // Stops everything and rewinds to 0. False with no file open.
    bool Stop();
    // Asks the worker to stop and joins it (at most one block of stretching).
    void KillThread();

public slots:
    void on_timer_timeout();

public:
    std::atomic<int> m_nStopRequest{0};    // GUI writes, worker polls
    std::atomic<int> m_nThreadFinished{0}; // worker writes
    CDiracBassThread* m_pThread = nullptr;
    bool m_bThreadStarted = false;
    int m_nPercent = 0;     // worker thread only
    int m_nLastPercent = 0; // worker thread only
    DiracBassInfo* m_pInfo = nullptr;
    bool m_bRestarting = false;
    bool m_bRecreateDirac = false;
    int m_nQuality = 0;
    int m_nLambda = 0;
    int m_nPlayState = 0;
    long long m_llStartOffsetBytes = 0;
    long long m_llPlayEndBytes = -1;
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
    friend class CDiracBassThread;
};

// The stretcher's read callback for playback (worker thread); userData is the engine's
// DiracBassInfo. Fills numFrames frames (zeros past the end of the file) and returns the
// bytes decoded, or -1 at the end.
long BASSReadDataForPlayback(float** data, long numFrames, void* userData);

// Source bytes and frames of a float stream with the given channel count.
inline long long SourceBytesToFrames(long long bytes, int channels) {
    return channels > 0 ? bytes / (4LL * channels) : 0;
}
inline long long SourceFramesToBytes(long long frames, int channels) {
    return frames * 4LL * channels;
}
