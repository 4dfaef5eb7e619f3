// The playback engine's file, queries and setters.
#include "engine/diracbass.h"

#include "base/fileutil.h"
#include "platform/dirac.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Set only by OpenAudioFileInternal. ReleaseFile clears it only when it still names the push
// stream being freed.
HSTREAM g_hsBassStream = 0;

// The timer and the worker thread object are created here but started elsewhere; the thread gets
// no Qt parent and keeps the engine pointer.
CDIRACBASS::CDIRACBASS(QObject* receiver) : m_pReceiver(receiver) {
    m_pInfo = new DiracBassInfo{};
    m_pTimer = new QTimer();
    connect(m_pTimer, &QTimer::timeout, this, &CDIRACBASS::on_timer_timeout);
    m_pThread = new CDiracBassThread(nullptr, this);
}

// The worker is joined first so it no longer reads the block, then the file is closed, which still
// needs m_pInfo, and only then is the block freed.
CDIRACBASS::~CDIRACBASS() {
    KillThread();
    CloseAudioFile();
    delete m_pInfo;
    m_pInfo = nullptr;
    delete m_pTimer;
    delete m_pThread;
}

// Builds the block in order: decoding stream, format check, read buffer, stretcher, output
// buffers, push stream, then the splice buffers. Each failure after the decoding stream calls
// ReleaseFile, which frees only the pieces made so far.
int CDIRACBASS::OpenAudioFileInternal(const char* path, int quality, int lambda) {
    if (IsAudioFileOpen())
        return -2;
    DiracBassInfo& info = *m_pInfo;
    // Zeroing the block first is what lets ReleaseFile, on any failure below, tell the pieces
    // already made from those still absent.
    info = DiracBassInfo{};
    // A new push stream is centred.
    m_bMuteLeft = m_bMuteRight = false;

    // MP3 files are scanned whole for exact seeking and length.
    const std::string p = path ? path : "";
    // The last four characters, lower-cased, so ".MP3" is prescanned too; a path shorter than four
    // characters gives an empty extension.
    std::string ext = p.size() >= 4 ? p.substr(p.size() - 4) : std::string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The decoding stream only yields data to the callback and is never played; it gives 4 bytes
    // per sample whatever the file's own depth.
    DWORD flags = BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT;
    if (ext == ".mp3")
        flags |= BASS_STREAM_PRESCAN;

    info.hsSource = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0, flags);
    if (!info.hsSource)
        return -3;
    BASS_ChannelGetInfo(info.hsSource, &info.ciSource);
    const int chans = static_cast<int>(info.ciSource.chans);
    if (!CanPlaySongFormat(static_cast<int>(info.ciSource.freq), chans)) {
        ReleaseFile();
        return -4;
    }
    // A source that reports no original resolution is taken as 16-bit.
    if (info.ciSource.origres == 0)
        info.ciSource.origres = 16;

    // Decoded float bytes / 4 = frames x channels, whatever the source's bit depth.
    const QWORD length = BASS_ChannelGetLength(info.hsSource, BASS_POS_BYTE);
    // Example: 10 s of stereo at 44100 Hz decodes to 3528000 float bytes, which gives 882000
    // samples. A length BASS cannot report counts as 0.
    m_llSampleCount = length == QWORD(-1) ? 0 : static_cast<long long>(length / 4);

    // Zero-initialised room for one block of interleaved frames, the most the callback ever reads
    // at once.
    info.pfReadBuf = new float[static_cast<size_t>(chans) * kBlockFrames]();
    // The stretcher pulls its input through BASSReadDataForPlayback with the block as user data,
    // so the block must keep this address while the stretcher lives.
    info.pDirac = DiracCreate(lambda, quality, chans, static_cast<float>(info.ciSource.freq),
                              BASSReadDataForPlayback, &info);
    if (!info.pDirac) {
        ReleaseFile();
        return -5;
    }
    info.ppfOutBufs = myAllocateAudioBuffer(chans, kBlockFrames);
    // Flags 0 make this a 16-bit stream played on the output, at the source's rate and channel
    // count.
    info.hsPush =
        BASS_StreamCreate(info.ciSource.freq, info.ciSource.chans, 0, STREAMPROC_PUSH, nullptr);
    if (!info.hsPush) {
        ReleaseFile();
        return -6;
    }
    g_hsBassStream = info.hsPush;
    info.psPcmBuf = new short[static_cast<size_t>(chans) * kBlockFrames]();
    info.pfSplice = new float[static_cast<size_t>(chans) * 2 * kMaxSpliceFrames]();
    info.pfSwitchTail = new float[static_cast<size_t>(chans) * kMaxSpliceFrames]();
    // About 3 ms: short enough to keep the passage's timing, long enough to make no click.
    info.nSpliceFrames =
        std::clamp<long>(std::lround(info.ciSource.freq * 0.003), 1, kMaxSpliceFrames);
    // The callback reaches the plan and the marks only through these pointers.
    info.pPlan = &m_plan;
    info.pMarks = &m_passMarks;
    return 0;
}

// Frees whatever of the block exists and zeroes it.
void CDIRACBASS::ReleaseFile() {
    DiracBassInfo& info = *m_pInfo;
    if (info.hsSource)
        BASS_StreamFree(info.hsSource);
    if (info.hsPush) {
        BASS_StreamFree(info.hsPush);
        // The global is cleared only when it still names this push stream.
        if (g_hsBassStream == info.hsPush)
            g_hsBassStream = 0;
    }
    delete[] info.psPcmBuf;
    if (info.pDirac)
        DiracDestroy(info.pDirac);
    // The channel count is passed while ciSource still holds it, because the block is reset only
    // afterwards.
    myDeallocateAudioBuffer(info.ppfOutBufs, static_cast<int>(info.ciSource.chans));
    delete[] info.pfReadBuf;
    delete[] info.pfSplice;
    delete[] info.pfSwitchTail;
    info = DiracBassInfo{};
}

bool CDIRACBASS::CloseAudioFile() {
    if (!IsAudioFileOpen())
        return false;
    // Stop runs while the streams still exist; ReleaseFile frees them after it.
    Stop();
    ReleaseFile();
    return true;
}

bool CDIRACBASS::IsAudioFileOpen() const {
    // A file counts as open only when the decoding stream, the stretcher and the push stream all
    // exist. The push stream is made last of the three, so a partly opened block counts as closed.
    return m_pInfo && m_pInfo->hsSource && m_pInfo->pDirac && m_pInfo->hsPush;
}

bool CDIRACBASS::IsAudioFilePlaying() const {
    // The state comes from the push stream, the one that is heard; the decoding stream is never
    // played.
    return IsAudioFileOpen() && BASS_ChannelIsActive(m_pInfo->hsPush) == BASS_ACTIVE_PLAYING;
}

bool CDIRACBASS::IsAudioFilePlayingOrStalled() const {
    if (!IsAudioFileOpen())
        return false;
    const DWORD s = BASS_ChannelIsActive(m_pInfo->hsPush);
    // Stalled means the push stream is still playing but has run out of queued data, for example
    // while the worker falls behind.
    return s == BASS_ACTIVE_PLAYING || s == BASS_ACTIVE_STALLED;
}

bool CDIRACBASS::IsAudioFilePaused() const {
    return IsAudioFileOpen() && BASS_ChannelIsActive(m_pInfo->hsPush) == BASS_ACTIVE_PAUSED;
}

bool CDIRACBASS::IsAudioFileStopped() const {
    return IsAudioFileOpen() && BASS_ChannelIsActive(m_pInfo->hsPush) == BASS_ACTIVE_STOPPED;
}

long long CDIRACBASS::GetTrueSourceDurationBytes() const {
    if (!IsAudioFileOpen())
        return 0;
    const QWORD len = BASS_ChannelGetLength(m_pInfo->hsSource, BASS_POS_BYTE);
    // BASS gives -1 when the length is unknown; that is reported as 0.
    return len == QWORD(-1) ? 0 : static_cast<long long>(len);
}

double CDIRACBASS::GetTrueSourceDurationSeconds() const {
    if (!IsAudioFileOpen())
        return 0.0;
    return BASS_ChannelBytes2Seconds(m_pInfo->hsSource,
                                     static_cast<QWORD>(GetTrueSourceDurationBytes()));
}

namespace {
// Output frames the push stream has played (16-bit samples).
long long PlayedFrames(const DiracBassInfo& info) {
    // This is the push stream's position in its own 16-bit bytes. For stereo there are 4 bytes per
    // frame, so 176400 bytes are 44100 frames.
    const QWORD pushed = BASS_ChannelGetPosition(info.hsPush, BASS_POS_BYTE);
    const long long bytesPerFrame = 2LL * info.ciSource.chans;
    return pushed == QWORD(-1) || bytesPerFrame <= 0
               ? -1
               : static_cast<long long>(pushed) / bytesPerFrame;
}
} // namespace

long long CDIRACBASS::GetTruePlaybackPositionBytes() const {
    if (!IsAudioFileOpen())
        return 0;
    // These are output frames. Loops and changes of tempo separate them from source frames, and
    // the marks map them back to the source frame being heard.
    const long long played = PlayedFrames(*m_pInfo);
    if (played < 0)
        return m_llStartOffsetBytes;
    // Where the passes went back to their loop's start, the marks say what was heard.
    const double frame = m_passMarks.SourceFrameAt(played);
    // Source frames become float bytes: frame 44100 of a stereo song is 44100 x 4 x 2 = 352800
    // bytes. Any fraction of a frame is cut off.
    return static_cast<long long>(frame * 4.0 * m_pInfo->ciSource.chans);
}

bool CDIRACBASS::TakeEndedPass(long long* endBytes, long long* startBytes, bool* pause) {
    if (!IsAudioFileOpen())
        return false;
    const long long played = PlayedFrames(*m_pInfo);
    PassMark mark;
    // Only a pass whose end the played output has reached is returned; if the position cannot be
    // read, none is.
    if (played < 0 || !m_passMarks.TakeEndedPass(played, &mark))
        return false;
    const int c = static_cast<int>(m_pInfo->ciSource.chans);
    *endBytes = SourceFramesToBytes(mark.endFrame, c);
    *startBytes = SourceFramesToBytes(mark.startFrame, c);
    *pause = mark.pauseFrames > 0;
    return true;
}

int CDIRACBASS::LoopPauseLeftMs() const {
    if (!IsAudioFileOpen())
        return 0;
    const long long played = PlayedFrames(*m_pInfo);
    if (played < 0)
        return 0;
    const long long left = m_passMarks.PauseLeft(played);
    // Frames are rounded up to whole milliseconds, so a pause still running never reads 0: 1 frame
    // left at 44100 Hz is 0.0227 ms and shows as 1.
    return static_cast<int>(std::ceil(left * 1000.0 / m_pInfo->ciSource.freq));
}

StretchFactors CDIRACBASS::GetHeardFactors() const {
    const long long played = IsAudioFileOpen() ? PlayedFrames(*m_pInfo) : -1;
    // Before the worker has started, or when the position cannot be read, the factors held from
    // SetPitch and SetTempo are returned.
    if (played < 0 || !m_bThreadStarted)
        return {m_dPitchFactor, m_dTimeFactor};
    return m_passMarks.FactorsAt(played);
}

double CDIRACBASS::GetTruePlaybackPositionSeconds() const {
    if (!IsAudioFileOpen())
        return 0.0;
    return BASS_ChannelBytes2Seconds(m_pInfo->hsSource,
                                     static_cast<QWORD>(GetTruePlaybackPositionBytes()));
}

// Converts a given source byte offset; a negative offset gives 0.
double CDIRACBASS::GetTruePlaybackPositionSeconds(long long bytes) const {
    if (!IsAudioFileOpen() || bytes < 0)
        return 0.0;
    return BASS_ChannelBytes2Seconds(m_pInfo->hsSource, static_cast<QWORD>(bytes));
}

long long CDIRACBASS::GetBytesFromSeconds(double seconds) const {
    if (!IsAudioFileOpen())
        return 0;
    const QWORD b = BASS_ChannelSeconds2Bytes(m_pInfo->hsSource, seconds);
    return b == QWORD(-1) ? 0 : static_cast<long long>(b);
}

bool CDIRACBASS::SetPitch(double semitones) {
    // The range test is negated so that a NaN fails it and is refused as well.
    if (!(semitones >= -24.0 && semitones <= 24.0))
        return false;
    m_dPitchFactor = ConvertUserPitchToDirac(semitones);
    return true;
}

bool CDIRACBASS::SetTempo(double percent) {
    if (!(percent >= 10.0 && percent <= 400.0))
        return false;
    m_dTimeFactor = ConvertUserTempoToDirac(percent);
    return true;
}

void CDIRACBASS::SetVolume(float volume) {
    if (!IsAudioFileOpen())
        return;
    std::printf("Volume: %.1f\n", volume);
    std::fflush(stdout);
    // This acts on the heard stream, so sound already queued changes volume too.
    BASS_ChannelSetAttribute(m_pInfo->hsPush, BASS_ATTRIB_VOL, volume);
}

bool CDIRACBASS::SetMute(bool muteLeft, bool muteRight) {
    // Both sides muted is refused before anything is set, so the pan keeps its previous value.
    if (!IsAudioFileOpen() || (muteLeft && muteRight))
        return false;
    // Muting the left side pans fully right (1), muting the right side pans fully left (-1), and
    // muting neither centres the pan (0).
    const float pan = muteLeft ? 1.0f : muteRight ? -1.0f : 0.0f;
    BASS_ChannelSetAttribute(m_pInfo->hsPush, BASS_ATTRIB_PAN, pan);
    // A mono song has no side of its own to leave out.
    if (m_pInfo->ciSource.chans != 2)
        return false;
    // Only a change in the stereo mute state is reported. A mono song returns false above even
    // though its pan has moved.
    const bool changed = muteLeft != m_bMuteLeft || muteRight != m_bMuteRight;
    m_bMuteLeft = muteLeft;
    m_bMuteRight = muteRight;
    return changed;
}

void CDIRACBASS::SetDiracProperties(int quality, int lambda) {
    // These values are only stored; the open file's stretcher keeps its current codes until it is
    // re-created.
    m_nQuality = quality;
    m_nLambda = lambda;
}

namespace {

// Interleaved frames in[0, n) into the stretcher's channel buffers from offset on.
void Deinterleave(const float* in, long n, int chans, float** data, long offset) {
    // One or two channels are handled: channel 0 takes every chans-th sample and channel 1 the
    // second sample of each stereo frame. The offset lets a caller fill a buffer in pieces.
    for (long i = 0; i < n; ++i)
        data[0][offset + i] = in[i * chans];
    if (chans == 2)
        for (long i = 0; i < n; ++i)
            data[1][offset + i] = in[2 * i + 1];
}

// Up to frames frames from the decoding stream's position into dst (interleaved); the
// frames read, 0 at the song's end.
long ReadFrames(DiracBassInfo& info, float* dst, long frames) {
    const int c = static_cast<int>(info.ciSource.chans);
    // The request is in float bytes: 1000 stereo frames ask for 1000 x 2 x 4 = 8000 bytes.
    const DWORD want = static_cast<DWORD>(frames) * c * 4;
    const DWORD got = BASS_ChannelGetData(info.hsSource, dst, want | BASS_DATA_FLOAT);
    // BASS returns -1 on an error, including the stream's end; this counts as nothing read.
    if (got == DWORD(-1))
        return 0;
    info.llReadBytes += got;
    return static_cast<long>(got / (4 * c));
}

// The splice into a loop's next pass: its last len frames (from the read position to the
// loop's end) fade out while the len frames before the loop's start fade in; the read
// goes on from the loop's start. The pass keeps its length to the frame.
void BeginSplice(DiracBassInfo& info, const PassLoop& loop, long len) {
    const int c = static_cast<int>(info.ciSource.chans);
    float* tail = info.pfSplice;
    // The splice buffer has two halves: the tail comes first, and the head begins kMaxSpliceFrames
    // frames later.
    float* head = info.pfSplice + static_cast<size_t>(c) * CDIRACBASS::kMaxSpliceFrames;
    const long gotTail = ReadFrames(info, tail, len);
    // Frames missing past the song's end are filled with zeros, so the tail still spans len
    // frames.
    std::fill(tail + static_cast<size_t>(gotTail) * c, tail + static_cast<size_t>(len) * c, 0.0f);
    // Before the song's start there is silence.
    const long long from = loop.startFrame - len;
    // Example: a loop starting at frame 50 with a 132-frame splice gives from = -82, so 82 silent
    // frames lead the head and the remaining 50 frames are read from frame 0.
    const long silent = from < 0 ? static_cast<long>(-from) : 0;
    std::fill(head, head + static_cast<size_t>(silent) * c, 0.0f);
    BASS_ChannelSetPosition(info.hsSource,
                            static_cast<QWORD>(SourceFramesToBytes(std::max(0LL, from), c)),
                            BASS_POS_BYTE);
    const long gotHead = ReadFrames(info, head + static_cast<size_t>(silent) * c, len - silent);
    std::fill(head + static_cast<size_t>(silent + gotHead) * c, head + static_cast<size_t>(len) * c,
              0.0f);
    // A full head read leaves the stream at the loop's start already. Setting the count explicitly
    // keeps it right even when the head read came up short.
    info.llReadBytes = SourceFramesToBytes(loop.startFrame, c);
    // The cross-fade is written over the tail in place. As w rises towards 1, the loop's end fades
    // out while the frames before its start fade in, so the pass keeps its length.
    for (long i = 0; i < len; ++i) {
        const float w = SpliceRise(i, len);
        for (int ch = 0; ch < c; ++ch) {
            float& t = tail[i * c + ch];
            t = t * (1.0f - w) + head[i * c + ch] * w;
        }
    }
    // The callback gives these frames before it reads the source again, and it pushes spliceMark
    // once all of them have been given.
    info.nSpliceLen = len;
    info.nSpliceDone = 0;
    info.spliceMark = PassMark();
    info.spliceMark.srcFrame = loop.startFrame;
    info.spliceMark.factors = info.factors;
    info.spliceMark.endFrame = loop.endFrame;
    info.spliceMark.startFrame = loop.startFrame;
    info.spliceMark.passEnded = true;
}

} // namespace

long BASSReadDataForPlayback(float** data, long numFrames, void* userData) {
    if (!data || !userData)
        return 0;
    auto* info = static_cast<DiracBassInfo*>(userData);
    const int chans = static_cast<int>(info->ciSource.chans);
    if (numFrames <= 0 || chans <= 0)
        return 0;
    // The read buffer holds one block; the stretcher asks for less.
    if (numFrames > CDIRACBASS::kBlockFrames)
        numFrames = CDIRACBASS::kBlockFrames;
    long filled = 0;
    // Each turn first drains a pending splice. Otherwise it reads plain source up to the nearest
    // of: the request's end, a change of factors, a loop's splice point, or the end of a loop that
    // has a pause. A continue restarts the turn after a change of state.
    while (filled < numFrames) {
        if (info->nSpliceDone < info->nSpliceLen) {
            const long n = std::min(numFrames - filled, info->nSpliceLen - info->nSpliceDone);
            Deinterleave(info->pfSplice + static_cast<size_t>(info->nSpliceDone) * chans, n, chans,
                         data, filled);
            filled += n;
            info->nSpliceDone += n;
            if (info->nSpliceDone == info->nSpliceLen && info->pMarks) {
                // The next pass is heard from here on.
                PassMark mark = info->spliceMark;
                // This is the output frame where the next pass is heard: the input given so far,
                // scaled by the time factor, added to the output base. With a base of 0, 1000
                // frames in and a time factor of 2.0, the mark falls at frame 2000.
                mark.outFrame = info->llOutBase +
                                std::llround((info->llInFrames + filled) * info->factors.time);
                info->pMarks->Push(mark);
            }
            continue;
        }
        // After a pass has ended for its pause, the read gives nothing more until the worker
        // clears the flag.
        if (info->bPauseDue)
            break;
        const long long at = SourceBytesToFrames(info->llReadBytes, chans);
        long want = numFrames - filled;
        // Once the read passes llPlainUntil, the plain stretch is over and the plan is consulted
        // again; 0 means no plain stretch is active.
        if (at >= info->llPlainUntil)
            info->llPlainUntil = 0;
        const bool plain = info->llPlainUntil != 0;
        if (plain)
            want = static_cast<long>(std::min<long long>(want, info->llPlainUntil - at));
        if (!plain && info->pPlan) {
            // If edge equals at, a change of factors falls exactly here; otherwise the read stops
            // short of the next edge so the edge is met at the start of a turn.
            long long edge = info->pPlan->NextFactorsEdge(at);
            if (edge == at) {
                const StretchFactors f = info->pPlan->FactorsAt(at);
                // A change starts only inside the song and only when the factors differ. LLONG_MAX
                // makes every later read plain, ignoring the plan, and the turn restarts in that
                // mode.
                if (at < info->llSongFrames && f != info->factors) {
                    // The factors change here; what the stretcher is given from here on
                    // only finishes the old side of the cross-fade.
                    info->bSwitchDue = true;
                    info->llSwitchIn = info->llInFrames + filled;
                    info->llSwitchFrame = at;
                    info->switchTo = f;
                    info->llPlainUntil = LLONG_MAX;
                    continue;
                }
                // The factors already match here, so the next edge is searched for after this
                // frame.
                edge = info->pPlan->NextFactorsEdge(at + 1);
            }
            if (edge != INT64_MAX)
                want = static_cast<long>(std::min<long long>(want, edge - at));
        }
        const PassLoop* jump = !plain && info->pPlan ? info->pPlan->NextJump(at) : nullptr;
        long long fadeEnd = -1; // the pass fades out up to here, before its loop's pause
        long fadeLen = 0;
        if (jump) {
            // A splice is never longer than its loop: a 100-frame loop with 132-frame splices is
            // spliced over 100 frames.
            const long len = static_cast<long>(
                std::min<long long>(info->nSpliceFrames, jump->endFrame - jump->startFrame));
            // A loop that has a pause is read up to its end and faded out over its last len frames
            // instead of being spliced.
            if (jump->pauseFrames > 0) {
                want = static_cast<long>(std::min<long long>(want, jump->endFrame - at));
                fadeEnd = jump->endFrame;
                fadeLen = len;
            } else {
                const long long spliceAt = jump->endFrame - len;
                // Once the read is within len frames of the loop's end, the splice begins with
                // whatever is left, so a read that arrives late makes a shorter splice. The jump
                // is then taken from the plan.
                if (at >= spliceAt) {
                    BeginSplice(*info, *jump, static_cast<long>(jump->endFrame - at));
                    info->pPlan->Take(jump);
                    continue;
                }
                // Otherwise the read stops at the splice point, so the next turn begins the splice
                // there.
                want = static_cast<long>(std::min<long long>(want, spliceAt - at));
            }
        }
        float* in = info->pfReadBuf;
        const long got = ReadFrames(*info, in, want);
        if (got <= 0) {
            if (info->bSwitchDue) {
                // The old side of a change at the song's end: it fades into silence.
                for (int ch = 0; ch < chans; ++ch)
                    std::fill(data[ch] + filled, data[ch] + numFrames, 0.0f);
                filled = numFrames;
                break;
            }
            // Nothing given at all: -1 tells the stretcher its input is over.
            if (filled == 0) {
                qDebug() << "BASS is done reading data.";
                return -1;
            }
            // The song's end: the rest is silence, never the previous block's sound.
            for (int ch = 0; ch < chans; ++ch)
                std::fill(data[ch] + filled, data[ch] + numFrames, 0.0f);
            break;
        }
        if (fadeEnd >= 0) {
            for (long i = 0; i < got; ++i) {
                // k counts frames into the fade-out and is negative before it starts. With fadeEnd
                // 1000 and fadeLen 132, frames 868 to 999 fade out.
                const long long k = at + i - (fadeEnd - fadeLen);
                if (k >= 0)
                    for (int ch = 0; ch < chans; ++ch)
                        in[i * chans + ch] *= 1.0f - SpliceRise(static_cast<long>(k), fadeLen);
            }
        }
        // The fade-in after a faded pause can span several calls; nFadeInDone carries over between
        // them, so each frame gets the next weight.
        for (long i = 0; i < got && info->nFadeInDone < info->nFadeInLen; ++i) {
            const float w = SpliceRise(info->nFadeInDone++, info->nFadeInLen);
            for (int ch = 0; ch < chans; ++ch)
                in[i * chans + ch] *= w;
        }
        Deinterleave(in, got, chans, data, filled);
        filled += got;
        // When at + got reaches fadeEnd, the pass's last frame has been read.
        if (fadeEnd >= 0 && at + got >= fadeEnd) {
            // The pass has ended: the input ends here for now; the worker plays the pause.
            info->bPauseDue = true;
            info->pauseMark = PassMark();
            info->pauseMark.srcFrame = jump->endFrame;
            info->pauseMark.endFrame = jump->endFrame;
            info->pauseMark.startFrame = jump->startFrame;
            info->pauseMark.pauseFrames = jump->pauseFrames;
            info->pauseMark.passEnded = true;
            info->pPlan->Take(jump);
            break;
        }
    }
    if (chans == 2 && (info->bLeftOff || info->bRightOff)) {
        // The heard side as a mono song in two channels, rather than beside silence:
        // beside silence, the standard window smeared the heard side's partials into
        // other bands at up to -42 dB of them at 50 % tempo; as mono, at -56 dB or less
        // (measured).
        const int heard = info->bLeftOff ? 1 : 0;
        std::copy(data[heard], data[heard] + filled, data[1 - heard]);
    }
    // This counts everything given, silence and splices included; the output frames of the marks
    // depend on that count.
    info->llInFrames += filled;
    if (filled == 0)
        return -1;
    // The return value counts float bytes over all channels: 1024 stereo frames give 1024 x 2 x 4
    // = 8192.
    return filled * chans * 4;
}
