// The playback engine's transport: Play, Pause, Stop, the worker loop and the tick.
#include "engine/diracbass.h"

#include "app/globals.h"
#include "app/messageevent.h"
#include "platform/dirac.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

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

void CDiracBassThread::run() {
    CDIRACBASS& e = *m_pEngine;
    DiracBassInfo& info = *e.m_pInfo;
    e.m_nLastPercent = -1;
    e.m_nPercent = 0;
    const int c = static_cast<int>(info.ciSource.chans);
    const DWORD maxQueued =
        static_cast<DWORD>(CDIRACBASS::kMaxQueuedSeconds * info.ciSource.freq) * c * 2;
    // Once the queue is full the processing only keeps pace with the sound: the status
    // line is cleared then, instead of showing a percentage that moves with playback.
    bool bCaughtUp = false;

    for (;;) {
        if (e.m_nStopRequest.load())
            break;
        const long n = DiracProcess(info.ppfOutBufs, CDIRACBASS::kBlockFrames, info.pDirac);
        if (e.m_nStopRequest.load())
            break;
        if (n <= 0) {
            // End of the song.
            e.PostInt(PercentageEventType, 100);
            BASS_StreamPutData(info.hsPush, nullptr, BASS_STREAMPROC_END);
            std::printf("ThreadProc is done reading.\n");
            std::fflush(stdout);
            e.m_nThreadFinished = 1;
            return;
        }
        info.llSamplesDone += static_cast<long long>(n) * c;
        if (e.m_bFadeIn) {
            // After a faded pause: the sound comes back without a step.
            e.m_bFadeIn = false;
            const long fade = std::min<long>(n, kFadeFrames);
            for (int ch = 0; ch < c; ++ch)
                for (long i = 0; i < fade; ++i)
                    info.ppfOutBufs[ch][i] *= static_cast<float>(i) / kFadeFrames;
        }
        for (long i = 0; i < n; ++i) {
            info.psPcmBuf[i * c] = ToPcm(info.ppfOutBufs[0][i]);
            if (c == 2)
                info.psPcmBuf[i * c + 1] = ToPcm(info.ppfOutBufs[1][i]);
        }
        if (e.m_nStopRequest.load())
            break;

        // Keep only a few seconds queued: at slow tempos the whole song would not fit.
        const DWORD bytes = static_cast<DWORD>(n) * c * 2;
        bool refused = false;
        for (;;) {
            if (e.m_nStopRequest.load())
                break;
            const DWORD queued = BASS_StreamPutData(info.hsPush, nullptr, 0);
            if (queued != DWORD(-1) && queued > maxQueued) {
                if (!bCaughtUp) {
                    bCaughtUp = true;
                    e.Post(new MessageEvent(static_cast<QEvent::Type>(ExportProgressEventType), "",
                                            1));
                }
                QThread::msleep(10);
                continue;
            }
            if (BASS_StreamPutData(info.hsPush, info.psPcmBuf, bytes) != DWORD(-1))
                break;
            if (BASS_ErrorGetCode() != BASS_ERROR_MEM) {
                // The stream takes nothing more (ended or gone): stretching the rest of
                // the song would only be thrown away.
                refused = true;
                break;
            }
            QThread::msleep(10);
        }
        if (refused || e.m_nStopRequest.load())
            break;

        e.m_nPercent = e.ProcessingPercent();
        if (!bCaughtUp && e.m_nPercent != e.m_nLastPercent) {
            e.m_nLastPercent = e.m_nPercent;
            e.PostInt(PercentageEventType, e.m_nPercent);
        }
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
        std::printf("*** Play - DiracCreate(%d, %d) == %p ***\n", m_nLambda, m_nQuality, fresh);
        std::fflush(stdout);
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
    info.bReadEndReached = false;
    // A stop inside the song only: one at its end is the song's own end.
    const long long end = SourceFramesToBytes(SourceBytesToFrames(m_llPlayEndBytes, c), c);
    info.llReadEndBytes = end > start && end < length ? end : 0;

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
    } else {
        g_bDisableAllTimers = false;
        BASS_ChannelPlay(m_pInfo->hsPush, FALSE);
    }
    return true;
}

bool CDIRACBASS::Stop() {
    if (!IsAudioFileOpen())
        return false;
    g_bDisableAllTimers = true;
    m_pTimer->stop();
    KillThread();
    m_pInfo->bReadEndReached = false;
    m_bFadeInNextPlay = false;
    BASS_ChannelSetPosition(m_pInfo->hsSource, 0, BASS_POS_BYTE);
    BASS_ChannelStop(m_pInfo->hsPush);
    m_llStartOffsetBytes = 0;
    g_bDisableAllTimers = false;
    on_timer_timeout();
    return true;
}

void CDIRACBASS::KillThread() {
    if (!m_bThreadStarted)
        return;
    m_nStopRequest = 1;
    m_pThread->wait();
    m_nStopRequest = 0;
    m_nThreadFinished = 0;
    m_bThreadStarted = false;
}

void CDIRACBASS::on_timer_timeout() {
    if (g_bDisableAllTimers)
        return;
    Post(new QEvent(static_cast<QEvent::Type>(PositionTickEventType)));
    if (!m_pInfo->hsPush || m_bRestarting)
        return;
    const int s = static_cast<int>(BASS_ChannelIsActive(m_pInfo->hsPush));
    if (s != GetPlayState()) {
        SetPlayState(s);
        qDebug() << "diracbass ontimertimeout pcdbTmp->GetPlayState() != nPlayStateTmp. state = "
                 << s << "\n";
        PostInt(PlayStateEventType, s);
    }
}
