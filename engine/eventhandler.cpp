// The main window's event handler: progress texts, the engine's play-state reports and
// its 50 ms position tick, which follows the play position through the loops, repeats
// a loop with its count and delay, and makes the loop's (or the master) pitch and tempo
// the ones that sound.
#include "app/quavoro3dlg.h"

#include "app/globals.h"
#include "app/messageevent.h"
#include "engine/diracbass.h"
#include "waveview/chartctrl.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kStopInsideLoop = 999999;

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

    // Stopped at a loop's end for its next pass, or the song ended inside a loop: the
    // tick counts that pass and repeats the loop. (A stop at a loop's end may come
    // before any tick saw the position inside that loop.)
    if (!bUserStop && (m_nPlaybackLoop >= 0 || m_pcdbPlayer->StoppedAtPlayEnd())) {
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
    RefreshPositionIndicators(true, CCC_PLAYPOS_LEFT, 0);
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
            // Taken before the factors change: the heard position depends on them.
            const bool bPlaying = m_pcdbPlayer->IsAudioFilePlayingOrStalled();
            const qint64 restartBytes = bPlaying ? HoldHeardPosition() : bytes;
            SetPitchAndTempoSliders(pitch, tempo);
            UpdatePitchAndTempo(false);
            if (bPlaying)
                RestartPlayback(restartBytes);
            else
                m_bRestartPlaybackPending = true;
        }
        if (!m_bPositionSliderMoving && !m_bRestartPlaybackPending)
            RefreshPositionIndicators(true, CCC_PLAYPOS_NEARLEFT, bytes);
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
        if (m_pcdbPlayer->StoppedAtPlayEnd()) {
            // Stopped for a pass that no longer follows (the count was lowered
            // meanwhile): play on from the loop's end.
            m_nPlaybackLoop = -1;
            RestartPlayback(bytes);
            return true;
        }
        if (m_pcdbPlayer->GetPlayState() == 0) {
            // The song ended inside this loop, whose passes are done.
            m_nPlaybackLoop = -1;
            postPlayState(this, 0);
            return true;
        }
        m_nPlaybackLoop = loop;
        return true;
    }

    // Play the loop again. An index the model no longer holds has no start (-1 s).
    const double start = mcChartCtrl ? mcChartCtrl->GetStartPosition(left) : -1.0;
    if (start >= 0.0) {
        const qint64 startBytes = m_pcdbPlayer->GetBytesFromSeconds(start + 0.0001);
        const int delay = mcChartCtrl->GetDelay(left);
        m_nPlaybackLoop = loop;
        if (delay > 0) {
            m_llLoopDelayRestartBytes = startBytes;
            m_bLoopDelayActive = true;
            // The engine's tick posts nothing during the wait, the user can do nothing,
            // and the sound pauses; the window keeps repainting.
            g_bDisableAllTimers = true;
            setEnabled(false);
            if (m_pcdbPlayer->IsAudioFilePlaying())
                m_pcdbPlayer->Pause();
            if (!m_pLoopDelayTimer) {
                m_pLoopDelayTimer = new QTimer(this);
                m_pLoopDelayTimer->setSingleShot(true);
                // A coarse timer may end a wait of seconds up to 5 % early.
                m_pLoopDelayTimer->setTimerType(Qt::PreciseTimer);
                connect(m_pLoopDelayTimer, &QTimer::timeout, this, [this] { EndLoopDelay(true); });
            }
            m_pLoopDelayTimer->start(delay * 1000);
        } else {
            RestartPlayback(startBytes);
        }
        return true;
    }
    m_nPlaybackLoop = loop;
    return true;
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
