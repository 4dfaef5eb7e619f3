// The playback engine's transport: Play, Pause, Stop, the worker loop and the tick.
#include "engine/diracbass.h"

#include "base/globals.h"
#include "base/messageevent.h"
#include "platform/dirac.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Float to 16-bit with the engine's headroom scale; saturates instead of wrapping.
inline short ToPcm(float v) {
    const float s = v * 21400.0f;
    if (s >= 32767.0f)
        return 32767;
    if (s <= -32768.0f)
        return -32768;
    return static_cast<short>(static_cast<int>(s));
}

// Frames of the fade-in after a faded pause (about 6 ms at 44.1 kHz).
constexpr long kFadeFrames = 256;

// How far ahead of a change of factors the stretcher starts at the new ones: more than
// its longest analysis window (4096 frames at 44.1 kHz), so that at the change it sounds
// as if it had played at them all along.
constexpr double kSwitchLeadSeconds = 0.125;

// The output frame where a due change of factors is heard: the old stretcher's output
// for the frames given to it before the change.
long long SwitchOutFrame(const DiracBassInfo& info) {
    return info.llOutBase + std::llround(info.llSwitchIn * info.factors.time);
}

} // namespace

void CDIRACBASS::PauseFaded() {
    if (!IsAudioFilePlaying())
        return;
    const HSTREAM push = m_pInfo->hsPush;
    g_bDisableAllTimers = true;
    BASS_ChannelPauseFaded(push);
    // The output pauses after its next block; one that does not run within a moment
    // (a blocked device) is paused at once.
    QElapsedTimer waited;
    waited.start();
    while (BASS_ChannelIsActive(push) != BASS_ACTIVE_PAUSED && waited.elapsed() < 200)
        QThread::usleep(500);
    BASS_ChannelPause(push);
    m_bFadeInNextPlay = true;
}

void CDIRACBASS::Post(QEvent* e) const {
    if (m_pReceiver)
        QCoreApplication::postEvent(m_pReceiver, e);
    else
        delete e;
}

void CDIRACBASS::PostInt(int type, int value) const {
    Post(new MessageEvent(static_cast<QEvent::Type>(type), reinterpret_cast<const char*>(&value),
                          sizeof(value)));
}

CDiracBassThread::CDiracBassThread(QObject* parent, CDIRACBASS* engine)
    : QThread(parent), m_pEngine(engine) {}

CDiracBassThread::~CDiracBassThread() {
    wait();
}

int CDIRACBASS::ProcessingPercent() const {
    const DiracBassInfo& info = *m_pInfo;
    if (info.llSamplesTotal <= 0)
        return 100;
    const QWORD pos = BASS_ChannelGetPosition(info.hsSource, BASS_POS_BYTE);
    if (pos == QWORD(-1))
        return 0;
    const long long consumed = static_cast<long long>(pos / 4) - m_llStartOffsetBytes / 4;
    const double pct = consumed * 100.0 / static_cast<double>(info.llSamplesTotal);
    return static_cast<int>(std::clamp(pct, 0.0, 100.0));
}

void CDIRACBASS::WakeWorker() {
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        ++m_nWakeCount;
    }
    m_wake.notify_all();
}

void CDIRACBASS::WaitForOutput(std::chrono::microseconds most) {
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    const unsigned seen = m_nWakeCount;
    const auto woken = [&] { return m_nStopRequest.load() != 0 || m_nWakeCount != seen; };
    // A resume changes the state before it wakes the worker, so a resume that comes
    // after this look is never missed.
    if (BASS_ChannelIsActive(m_pInfo->hsPush) == BASS_ACTIVE_PAUSED)
        m_wake.wait(lock, woken);
    else
        m_wake.wait_for(lock, most, woken);
}

bool CDIRACBASS::QueueForOutput(const short* pcm, unsigned bytes, unsigned maxQueued) {
    const DiracBassInfo& info = *m_pInfo;
    const double bytesPerSecond = 2.0 * info.ciSource.chans * info.ciSource.freq;
    const auto playTime = [&](double b) {
        return std::chrono::microseconds(static_cast<long long>(b * 1e6 / bytesPerSecond) + 1000);
    };
    for (;;) {
        if (m_nStopRequest.load())
            return false;
        // Keep only a few seconds queued: at slow tempos the whole song would not fit.
        const DWORD queued = BASS_StreamPutData(info.hsPush, nullptr, 0);
        if (queued != DWORD(-1) && queued > maxQueued) {
            m_bCaughtUp = true;
            WaitForOutput(playTime(queued - maxQueued));
            continue;
        }
        if (BASS_StreamPutData(info.hsPush, pcm, bytes) != DWORD(-1))
            return true;
        // The stream takes nothing more (ended or gone): stretching the rest of the song
        // would only be thrown away.
        if (BASS_ErrorGetCode() != BASS_ERROR_MEM)
            return false;
        WaitForOutput(playTime(bytes));
    }
}

long CDIRACBASS::StretchBlock(long frames, bool* ended) {
    DiracBassInfo& info = *m_pInfo;
    const int c = static_cast<int>(info.ciSource.chans);
    float* out[2] = {nullptr, nullptr};
    long done = 0;
    *ended = false;
    while (done < frames && !m_nStopRequest.load()) {
        const long want = std::min<long>(kChunkFrames, frames - done);
        for (int ch = 0; ch < c; ++ch)
            out[ch] = info.ppfOutBufs[ch] + done;
        const long n = DiracProcess(out, want, info.pDirac);
        done += std::max(0L, n);
        if (n < want) {
            *ended = true;
            break;
        }
    }
    return done;
}

bool CDIRACBASS::DeliverOutput(long offset, long n, unsigned maxQueued) {
    DiracBassInfo& info = *m_pInfo;
    const int c = static_cast<int>(info.ciSource.chans);
    if (info.bSwitchDue) {
        // The frames from the change on are its old side.
        const long long change = SwitchOutFrame(info);
        const long before =
            static_cast<long>(std::clamp<long long>(change - info.llSamplesDone / c, 0, n));
        const long held = std::min(n - before, info.nSpliceFrames - info.nSwitchTailLen);
        for (long i = 0; i < held; ++i)
            for (int ch = 0; ch < c; ++ch)
                info.pfSwitchTail[(info.nSwitchTailLen + i) * c + ch] =
                    info.ppfOutBufs[ch][offset + before + i];
        info.nSwitchTailLen += held;
        n = before;
    }
    if (n <= 0)
        return !m_nStopRequest.load();
    for (long i = 0; i < n && m_nFadeInLeft > 0; ++i, --m_nFadeInLeft) {
        // After a faded pause: the sound comes back without a step.
        const float w = static_cast<float>(kFadeFrames - m_nFadeInLeft) / kFadeFrames;
        for (int ch = 0; ch < c; ++ch)
            info.ppfOutBufs[ch][offset + i] *= w;
    }
    for (long i = 0; i < n; ++i) {
        info.psPcmBuf[i * c] = ToPcm(info.ppfOutBufs[0][offset + i]);
        if (c == 2)
            info.psPcmBuf[i * c + 1] = ToPcm(info.ppfOutBufs[1][offset + i]);
    }
    if (!QueueForOutput(info.psPcmBuf, static_cast<unsigned>(n) * c * 2, maxQueued))
        return false;
    info.llSamplesDone += static_cast<long long>(n) * c;
    return true;
}

bool CDIRACBASS::SwitchFactors(unsigned maxQueued, bool* ended) {
    DiracBassInfo& info = *m_pInfo;
    const int c = static_cast<int>(info.ciSource.chans);
    const long fade = info.nSpliceFrames;
    const long long frame = info.llSwitchFrame;
    // DeliverOutput has given the output everything before the change.
    const long long change = info.llSamplesDone / c;
    *ended = false;

    // The stretcher afresh at the new factors, from a little before the change: what it
    // is given up to the change only brings it to where the old factors' sound is.
    const long long lead =
        std::min<long long>(frame, std::llround(kSwitchLeadSeconds * info.ciSource.freq));
    info.factors = info.switchTo;
    info.bSwitchDue = false;
    DiracReset(true, info.pDirac);
    DiracSetProperty(kDiracPropertyPitchFactor, static_cast<long double>(info.factors.pitch),
                     info.pDirac);
    DiracSetProperty(kDiracPropertyTimeFactor, static_cast<long double>(info.factors.time),
                     info.pDirac);
    info.llReadBytes = SourceFramesToBytes(frame - lead, c);
    BASS_ChannelSetPosition(info.hsSource, static_cast<QWORD>(info.llReadBytes), BASS_POS_BYTE);
    info.llPlainUntil = lead > 0 ? frame : 0;
    info.llInFrames = 0;
    // Its output frame `at` stands for the change's source frame, heard at `change`.
    const long long at = std::llround(lead * info.factors.time);
    info.llOutBase = change - at;
    PassMark mark;
    mark.outFrame = change;
    mark.srcFrame = frame;
    mark.factors = info.factors;
    info.pMarks->Push(mark);

    for (long long left = at; left > 0;) {
        const long want = static_cast<long>(std::min<long long>(left, kBlockFrames));
        const long n = StretchBlock(want, ended);
        if (m_nStopRequest.load())
            return false;
        left -= n;
        if (*ended)
            break;
    }
    long got = 0;
    if (!*ended)
        got = StretchBlock(fade, ended);
    if (m_nStopRequest.load())
        return false;
    // The old side fades out while the new one fades in; past the song's end the new
    // side is silence.
    const long held = info.nSwitchTailLen;
    info.nSwitchTailLen = 0;
    for (long i = 0; i < fade; ++i) {
        const float w = SpliceRise(i, fade);
        for (int ch = 0; ch < c; ++ch) {
            const float old = i < held ? info.pfSwitchTail[i * c + ch] : 0.0f;
            const float fresh = i < got ? info.ppfOutBufs[ch][i] : 0.0f;
            info.ppfOutBufs[ch][i] = old * (1.0f - w) + fresh * w;
        }
    }
    return DeliverOutput(0, *ended ? got : fade, maxQueued);
}

bool CDIRACBASS::PlayLoopPause(unsigned maxQueued) {
    DiracBassInfo& info = *m_pInfo;
    const int c = static_cast<int>(info.ciSource.chans);
    PassMark pause = info.pauseMark;
    pause.outFrame = info.llSamplesDone / c;
    pause.factors = info.factors;
    info.pMarks->Push(pause);
    std::fill(info.psPcmBuf, info.psPcmBuf + static_cast<size_t>(c) * kBlockFrames, short(0));
    for (long long left = pause.pauseFrames; left > 0;) {
        const long n = static_cast<long>(std::min<long long>(left, kBlockFrames));
        if (!QueueForOutput(info.psPcmBuf, static_cast<unsigned>(n) * c * 2, maxQueued))
            return false;
        info.llSamplesDone += static_cast<long long>(n) * c;
        left -= n;
    }
    PassMark start;
    start.outFrame = info.llSamplesDone / c;
    start.srcFrame = pause.startFrame;
    start.endFrame = pause.endFrame;
    start.startFrame = pause.startFrame;
    start.factors = info.factors;
    info.pMarks->Push(start);
    // The next pass starts as a Play there would, faded in.
    DiracReset(true, info.pDirac);
    BASS_ChannelSetPosition(
        info.hsSource, static_cast<QWORD>(SourceFramesToBytes(pause.startFrame, c)), BASS_POS_BYTE);
    info.llReadBytes = SourceFramesToBytes(pause.startFrame, c);
    info.llInFrames = 0;
    info.llOutBase = start.outFrame;
    info.nFadeInLen = info.nSpliceFrames;
    info.nFadeInDone = 0;
    info.bPauseDue = false;
    return true;
}

void CDiracBassThread::run() {
    CDIRACBASS& e = *m_pEngine;
    DiracBassInfo& info = *e.m_pInfo;
    const int c = static_cast<int>(info.ciSource.chans);
    const unsigned bytesPerFrame = static_cast<unsigned>(c) * 2;
    const unsigned maxQueued =
        static_cast<unsigned>(CDIRACBASS::kMaxQueuedSeconds * info.ciSource.freq) * bytesPerFrame;
    // Each block is at most as long as what is already queued ahead of it, so that it is
    // stretched while the queue plays; the first one only starts the output.
    long block = CDIRACBASS::kFirstBlockFrames;
    int percent = -1;
    e.m_nFadeInLeft = e.m_bFadeIn ? kFadeFrames : 0;
    e.m_bFadeIn = false;

    for (;;) {
        if (e.m_nStopRequest.load())
            break;
        bool ended = false;
        long want = block;
        if (info.bSwitchDue) {
            // Only up to the end of the old side of the change.
            const long long change = SwitchOutFrame(info);
            want = static_cast<long>(std::clamp<long long>(
                change + info.nSpliceFrames - info.llSamplesDone / c - info.nSwitchTailLen, 1,
                block));
        }
        const long n = e.StretchBlock(want, &ended);
        if (e.m_nStopRequest.load())
            break;
        if (n > 0) {
            if (!e.DeliverOutput(0, n, maxQueued))
                break;
            // Once the queue is full the processing only keeps pace with the sound: the
            // status line is cleared then, instead of showing a percentage that moves
            // with playback. Passes read the loop again: the share never goes back.
            if (!e.m_bCaughtUp.load()) {
                const int p = e.ProcessingPercent();
                if (p > percent) {
                    percent = p;
                    e.m_nPercent = p;
                }
            }
        }
        if (info.bSwitchDue && (info.nSwitchTailLen == info.nSpliceFrames || ended)) {
            if (!e.SwitchFactors(maxQueued, &ended))
                break;
            if (!ended)
                continue;
        }
        if (ended) {
            if (info.bPauseDue) {
                if (!e.PlayLoopPause(maxQueued))
                    break;
                continue;
            }
            // End of the song.
            e.m_nPercent = 100;
            BASS_StreamPutData(info.hsPush, nullptr, BASS_STREAMPROC_END);
            qDebug() << "ThreadProc is done reading.";
            e.m_nThreadFinished = 1;
            return;
        }
        const DWORD queued = BASS_StreamPutData(info.hsPush, nullptr, 0);
        if (queued != DWORD(-1))
            block = std::clamp<long>(static_cast<long>(queued / bytesPerFrame),
                                     CDIRACBASS::kFirstBlockFrames, CDIRACBASS::kBlockFrames);
    }
    // Stop request.
    BASS_StreamPutData(info.hsPush, nullptr, BASS_STREAMPROC_END);
    e.m_nThreadFinished = 1;
}

bool CDIRACBASS::Play(long long startBytes) {
    if (!IsAudioFileOpen())
        return false;
    DiracBassInfo& info = *m_pInfo;
    if (!m_bRestarting && startBytes == 0 &&
        BASS_ChannelIsActive(info.hsPush) == BASS_ACTIVE_PLAYING)
        return false;
    if (m_bThreadStarted)
        KillThread();

    if (m_bRecreateDirac) {
        void* fresh =
            DiracCreate(m_nLambda, m_nQuality, info.ciSource.chans,
                        static_cast<float>(info.ciSource.freq), BASSReadDataForPlayback, &info);
        qDebug() << "Play - DiracCreate(" << m_nLambda << "," << m_nQuality << ") ==" << fresh;
        if (!fresh) {
            // Keep the working stretcher and try again at the next Play.
            BASS_ChannelStop(info.hsPush);
            return false;
        }
        m_bRecreateDirac = false;
        DiracDestroy(info.pDirac);
        info.pDirac = fresh;
    }

    m_bFadeIn = m_bFadeInNextPlay;
    m_bFadeInNextPlay = false;
    m_bThreadStarted = true;
    m_nStopRequest = 0;
    m_nThreadFinished = 0;
    DiracReset(true, info.pDirac);
    DiracSetProperty(kDiracPropertyPitchFactor, static_cast<long double>(m_dPitchFactor),
                     info.pDirac);
    DiracSetProperty(kDiracPropertyTimeFactor, static_cast<long double>(m_dTimeFactor),
                     info.pDirac);

    BASS_ChannelStop(info.hsPush);

    // Whole frames inside the song.
    const int c = static_cast<int>(info.ciSource.chans);
    const long long length = GetTrueSourceDurationBytes();
    long long start = std::clamp(startBytes, 0LL, length);
    start = SourceFramesToBytes(SourceBytesToFrames(start, c), c);
    m_llStartOffsetBytes = start;
    BASS_ChannelSetPosition(info.hsSource, static_cast<QWORD>(start), BASS_POS_BYTE);

    info.llSamplesDone = 0;
    info.llSamplesTotal = (length - start) / 4;
    info.llReadBytes = start;

    // The loops' passes, in frames of the song; a loop running past the song's end ends
    // with it (a pass that ends with the song goes back too).
    const long long songFrames = SourceBytesToFrames(length, c);
    std::vector<PassLoop> loops;
    loops.reserve(m_playLoops.size());
    for (const PlayLoop& l : m_playLoops) {
        PassLoop p;
        p.startFrame = SourceBytesToFrames(std::max(0LL, l.startBytes), c);
        p.endFrame = std::min(songFrames, SourceBytesToFrames(l.endBytes, c));
        p.passesLeft = l.repeatsLeft;
        p.pauseFrames = std::llround(std::max(0.0, l.pauseSeconds) * info.ciSource.freq);
        p.ownFactors = l.ownFactors;
        p.factors = l.factors;
        loops.push_back(p);
    }
    m_plan.Reset(std::move(loops), m_songFactors);
    m_passMarks.Clear(SourceBytesToFrames(start, c), {m_dPitchFactor, m_dTimeFactor});
    info.llSongFrames = songFrames;
    info.llInFrames = 0;
    info.llOutBase = 0;
    info.factors = {m_dPitchFactor, m_dTimeFactor};
    info.nSpliceLen = info.nSpliceDone = 0;
    info.nFadeInLen = info.nFadeInDone = 0;
    info.bPauseDue = false;
    info.bSwitchDue = false;
    info.llPlainUntil = 0;
    info.nSwitchTailLen = 0;
    info.bLeftOff = m_bMuteLeft;
    info.bRightOff = m_bMuteRight;
    m_nPercent = -1;
    m_bCaughtUp = false;
    m_nShownPercent = -1;
    m_bShownCaughtUp = false;

    m_pThread->start(QThread::InheritPriority);
    BASS_ChannelPlay(info.hsPush, FALSE);

    g_bDisableAllTimers = true;
    m_pTimer->stop();
    m_pTimer->start(50);
    g_bDisableAllTimers = false;
    return true;
}

bool CDIRACBASS::Pause() {
    if (!IsAudioFileOpen())
        return false;
    if (BASS_ChannelIsActive(m_pInfo->hsPush) == BASS_ACTIVE_PLAYING) {
        g_bDisableAllTimers = true;
        BASS_ChannelPause(m_pInfo->hsPush);
        // Nothing moves while paused: the tick waits for the resume.
        m_pTimer->stop();
    } else {
        g_bDisableAllTimers = false;
        BASS_ChannelPlay(m_pInfo->hsPush, FALSE);
        WakeWorker();
        if (!m_pTimer->isActive())
            m_pTimer->start(50);
    }
    return true;
}

bool CDIRACBASS::Stop() {
    if (!IsAudioFileOpen())
        return false;
    g_bDisableAllTimers = true;
    m_pTimer->stop();
    KillThread();
    m_bFadeInNextPlay = false;
    BASS_ChannelSetPosition(m_pInfo->hsSource, 0, BASS_POS_BYTE);
    BASS_ChannelStop(m_pInfo->hsPush);
    m_llStartOffsetBytes = 0;
    m_passMarks.Clear(0);
    g_bDisableAllTimers = false;
    on_timer_timeout();
    return true;
}

void CDIRACBASS::KillThread() {
    if (!m_bThreadStarted)
        return;
    m_nStopRequest = 1;
    WakeWorker();
    m_pThread->wait();
    m_nStopRequest = 0;
    m_nThreadFinished = 0;
    m_bThreadStarted = false;
}

void CDIRACBASS::ReportProcessing() {
    // At most one percentage a tick, and only a new one: the worker only notes it.
    const int percent = m_nPercent.load();
    if (percent >= 0 && percent != m_nShownPercent) {
        m_nShownPercent = percent;
        PostInt(PercentageEventType, percent);
    }
    if (m_bCaughtUp.load() && !m_bShownCaughtUp) {
        m_bShownCaughtUp = true;
        Post(new MessageEvent(static_cast<QEvent::Type>(ExportProgressEventType), "", 1));
    }
}

void CDIRACBASS::on_timer_timeout() {
    if (g_bDisableAllTimers)
        return;
    Post(new QEvent(static_cast<QEvent::Type>(PositionTickEventType)));
    if (!m_pInfo->hsPush || m_bRestarting)
        return;
    ReportProcessing();
    const int s = static_cast<int>(BASS_ChannelIsActive(m_pInfo->hsPush));
    if (s != GetPlayState()) {
        SetPlayState(s);
        qDebug() << "diracbass ontimertimeout pcdbTmp->GetPlayState() != nPlayStateTmp. state = "
                 << s << "\n";
        PostInt(PlayStateEventType, s);
    }
    // Stopped, the song is no longer heard: the next Play starts the tick again.
    if (s == BASS_ACTIVE_STOPPED)
        m_pTimer->stop();
}
