// The main window's event handler: progress texts, the engine's play-state reports and
// its 50 ms position tick, which follows the play position through the loops, repeats
// a loop with its count and delay, and makes the loop's (or the master) pitch and tempo
// the ones that sound.
#include "app/quavoro3dlg.h"

#include "base/globals.h"
#include "base/messageevent.h"
#include "engine/diracbass.h"
#include "waveview/chartctrl.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kStopInsideLoop = 999999;

// The play-state lines go to standard output, not to the logging: scripts and checks
// watch a running program for them through a pipe, so each is flushed at once.
void printLine(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void postPlayState(QObject* window, int state) {
    QCoreApplication::postEvent(window, new MessageEvent(QEvent::Type(PlayStateEventType),
                                                         reinterpret_cast<const char*>(&state),
                                                         int(sizeof state)));
}

} // namespace

bool CQuavoro3Dlg::event(QEvent* e) {
    // A drag on the waveform takes the mouse events first (waveview/chartmouse.cpp).
    bool bResult = false;
    if (RouteEventToMouseGrabber(e, &bResult))
        return bResult;
    const int type = int(e->type());
    switch (type) {
    case PercentageEventType:
    case ExportProgressEventType: {
        const auto* m = dynamic_cast<const MessageEvent*>(e);
        if (!m || !processingPersentText)
            break;
        if (type == PercentageEventType && m->m_nSize >= int(sizeof(int))) {
            int percent = 0;
            std::memcpy(&percent, m->m_pData, sizeof percent);
            processingPersentText->setProperty("text",
                                               QStringLiteral("Processing... %1%").arg(percent));
        } else if (type == ExportProgressEventType && m->m_nSize >= 1) {
            // The text ends at its NUL, or at the payload's end when it has none.
            const char* data = m->m_pData;
            const int length = int(strnlen(data, size_t(m->m_nSize)));
            processingPersentText->setProperty("text", QString::fromUtf8(data, length));
        }
        break;
    }
    case ExportCompleteEventType:
        if (processingPersentText)
            processingPersentText->setProperty("text", QStringLiteral("Export Complete."));
        break;
    case PlayStateEventType: {
        const auto* m = dynamic_cast<const MessageEvent*>(e);
        if (m && m->m_nSize >= int(sizeof(int))) {
            int state = -1;
            std::memcpy(&state, m->m_pData, sizeof state);
            OnPlayStateChanged(state);
        }
        break;
    }
    case PositionTickEventType:
        if (OnPositionTick())
            return true;
        break;
    case ChartLButtonDownEventType:
    case ChartRButtonUpEventType:
    case ChartMouseMoveEventType:
        DispatchChartMouseEvent(e);
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

void CQuavoro3Dlg::OnPlayStateChanged(int nState) {
    switch (nState) {
    case 1:
        printLine("*** Playing ***");
        return;
    case 2:
        printLine("*** Stalled ***");
        return;
    case 3:
        printLine("*** Paused ***");
        return;
    case 0:
        break;
    default:
        return;
    }

    const bool bUserStop = m_bUserStopPending;
    m_bUserStopPending = false;
    // A report overtaken by a new start (or by the wait before a loop's next pass)
    // describes nothing that still holds.
    if (m_bLoopDelayActive || m_pcdbPlayer->IsAudioFilePlayingOrStalled())
        return;

    // The song ended inside a loop: the tick counts that pass and repeats the loop when
    // passes are left (the engine repeats its loops by itself; it ends the song inside
    // one only after the last pass, or when the count was raised meanwhile).
    if (!bUserStop && m_nPlaybackLoop >= 0) {
        m_nPlaybackLoop = kStopInsideLoop;
        QEvent tick{static_cast<QEvent::Type>(PositionTickEventType)};
        QCoreApplication::sendEvent(this, &tick);
        return;
    }

    m_nPlaybackLoop = -1;
    printLine("*** Stopped ***");
    m_pcdbPlayer->Stop();
    if (mcChartCtrl)
        mcChartCtrl->ResetAllLoopRepeatCounts();
    RefreshPositionIndicators(CCC_PLAYPOS_LEFT, 0);
    if (processingPersentText)
        processingPersentText->setProperty("text", QStringLiteral("Idle"));
    // The song repeats at its end on request; a Stop by the user stays a stop.
    if (bUserStop)
        return;
    QObject* repeat = qmlObject(QStringLiteral("repeatButton"));
    if (repeat && repeat->property("state").toString() == QLatin1String("pos2"))
        on_playButton_clicked();
}

bool CQuavoro3Dlg::OnPositionTick() {
    // Ticks queued before a loop's delay began say nothing about the wait.
    if (m_bLoopDelayActive)
        return false;

    // The passes the engine made of its loops, as they were heard.
    qint64 llEnd = 0, llStart = 0;
    bool bPause = false;
    while (m_pcdbPlayer->TakeEndedPass(&llEnd, &llStart, &bPause))
        if (OnLoopPassEnded(llEnd, llStart, bPause))
            return true;

    const qint64 bytes = m_pcdbPlayer->GetTruePlaybackPositionBytes();
    const double seconds = m_pcdbPlayer->GetTruePlaybackPositionSeconds();
    int pitch = 0, tempo = 10000, vr = 0, loop = -1;
    QString eq;
    if (mcChartCtrl)
        mcChartCtrl->GetLoopValuesByPosition(seconds, &pitch, &tempo, &vr, eq, &loop);

    if (m_nPlaybackLoop == loop) {
        if (pitch != m_nAppliedPitch || tempo != m_nAppliedTempo) {
            m_nAppliedPitch = pitch;
            m_nAppliedTempo = tempo;
            const bool bPlaying = m_pcdbPlayer->IsAudioFilePlayingOrStalled();
            // The engine changes to a loop's values where the loop begins, and back after
            // it, as it was given them at Play; only values it was not given (a loop
            // changed meanwhile) need a restart.
            const bool bRestart = bPlaying && !EngineSoundsValues(pitch, tempo);
            const qint64 restartBytes = bRestart ? HoldHeardPosition() : bytes;
            SetPitchAndTempoSliders(pitch, tempo);
            UpdatePitchAndTempo(false);
            if (bRestart)
                RestartPlayback(restartBytes);
            else if (!bPlaying)
                m_bRestartPlaybackPending = true;
        }
        if (!m_bPositionSliderMoving && !m_bRestartPlaybackPending)
            RefreshPositionIndicators(CCC_PLAYPOS_NEARLEFT, bytes);
        return false;
    }

    const int current = m_nPlaybackLoop;
    if (current < 0) {
        // Entered a loop, or a stretch outside loops, from none tracked; its values
        // are applied by the next tick.
        m_nPlaybackLoop = loop;
        return true;
    }

    int left = current;
    if (current == kStopInsideLoop) {
        left = loop;
        // A stretched pass may end a frame past its loop's end.
        if (left < 0 && mcChartCtrl)
            left = mcChartCtrl->GetLoopNumberByPosition(seconds);
        if (left < 0) {
            // The final position lies in no loop: an ordinary end of the song.
            m_nPlaybackLoop = -1;
            postPlayState(this, 0);
            return true;
        }
    }

    // The play position has left loop `left`: one more pass done.
    if (mcChartCtrl)
        mcChartCtrl->IncrementLoopRepeatCount(left);
    if (mcChartCtrl && mcChartCtrl->IsLoopRepeatAtMax(left)) {
        mcChartCtrl->ResetLoopRepeatCount(left);
        if (m_pcdbPlayer->GetPlayState() == 0) {
            // The song ended inside this loop, whose passes are done.
            m_nPlaybackLoop = -1;
            postPlayState(this, 0);
            return true;
        }
        m_nPlaybackLoop = loop;
        return true;
    }

    // Play the loop again (a repeat the engine did not make: the count was raised, or
    // the loop made, while it played). An index the model no longer holds has no start
    // (-1 s).
    const double start = mcChartCtrl ? mcChartCtrl->GetStartPosition(left) : -1.0;
    if (start >= 0.0) {
        const qint64 startBytes = m_pcdbPlayer->GetBytesFromSeconds(start + 0.0001);
        const int delay = mcChartCtrl->GetDelay(left);
        m_nPlaybackLoop = loop;
        if (delay > 0) {
            // The sound pauses for the wait.
            if (m_pcdbPlayer->IsAudioFilePlaying())
                m_pcdbPlayer->Pause();
            BeginLoopDelay(delay * 1000, startBytes, true);
        } else {
            RestartPlayback(startBytes);
        }
        return true;
    }
    m_nPlaybackLoop = loop;
    return true;
}

int CQuavoro3Dlg::LoopOfPass(qint64 llEndBytes, qint64 llStartBytes) const {
    if (!mcChartCtrl)
        return -1;
    // Loops do not overlap: the one around the pass's middle is the pass's.
    const double middle =
        m_pcdbPlayer->GetTruePlaybackPositionSeconds((llStartBytes + llEndBytes) / 2);
    return mcChartCtrl->GetLoopNumberByPosition(middle);
}

void CQuavoro3Dlg::CountHeardPasses() {
    qint64 llEnd = 0, llStart = 0;
    bool bPause = false;
    while (m_pcdbPlayer->TakeEndedPass(&llEnd, &llStart, &bPause)) {
        const int loop = LoopOfPass(llEnd, llStart);
        if (loop >= 0)
            mcChartCtrl->IncrementLoopRepeatCount(loop);
    }
}

bool CQuavoro3Dlg::OnLoopPassEnded(qint64 llEndBytes, qint64 llStartBytes, bool bPause) {
    const int loop = LoopOfPass(llEndBytes, llStartBytes);
    if (loop < 0)
        return false;
    mcChartCtrl->IncrementLoopRepeatCount(loop);
    if (mcChartCtrl->IsLoopRepeatAtMax(loop)) {
        // The count was lowered after the engine began the pass: play on from the end.
        mcChartCtrl->ResetLoopRepeatCount(loop);
        m_nPlaybackLoop = -1;
        RestartPlayback(llEndBytes);
        return true;
    }
    m_nPlaybackLoop = loop;
    const int nMs = bPause ? m_pcdbPlayer->LoopPauseLeftMs() : 0;
    if (nMs <= 0)
        return false;
    BeginLoopDelay(nMs, llStartBytes, false);
    return true;
}

void CQuavoro3Dlg::BeginLoopDelay(int nMs, qint64 llRestartBytes, bool bRestart) {
    m_llLoopDelayRestartBytes = llRestartBytes;
    m_bLoopDelayRestarts = bRestart;
    m_bLoopDelayActive = true;
    // The engine's tick posts nothing during the wait, the user can do nothing; the
    // window keeps repainting.
    g_bDisableAllTimers = true;
    setEnabled(false);
    if (!m_pLoopDelayTimer) {
        m_pLoopDelayTimer = new QTimer(this);
        m_pLoopDelayTimer->setSingleShot(true);
        // A coarse timer may end a wait of seconds up to 5 % early.
        m_pLoopDelayTimer->setTimerType(Qt::PreciseTimer);
        connect(m_pLoopDelayTimer, &QTimer::timeout, this, [this] {
            // The engine's pause ends where the output says, not where a timer does: the
            // window waits until the next pass is heard.
            const int nLeft = m_bLoopDelayRestarts ? 0 : m_pcdbPlayer->LoopPauseLeftMs();
            if (nLeft > 0 && m_pcdbPlayer->IsAudioFilePlayingOrStalled())
                m_pLoopDelayTimer->start(nLeft);
            else
                EndLoopDelay(m_bLoopDelayRestarts);
        });
    }
    m_pLoopDelayTimer->start(nMs);
}

void CQuavoro3Dlg::EndLoopDelay(bool bRestart) {
    if (!m_bLoopDelayActive)
        return;
    m_bLoopDelayActive = false;
    if (m_pLoopDelayTimer)
        m_pLoopDelayTimer->stop();
    setEnabled(true);
    g_bDisableAllTimers = false;
    if (bRestart)
        RestartPlayback(m_llLoopDelayRestartBytes);
}
