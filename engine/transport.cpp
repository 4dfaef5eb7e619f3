// The main window's play control: Play, Pause, Stop, the forced pause, the stop that
// puts the position and the pitch and tempo sliders back to the start, and the restart
// through which every change of pitch, tempo, mode, position or loop is heard.
#include "app/quavoro3dlg.h"

#include "engine/diracbass.h"
#include "platform/dirac.h"
#include "waveview/chartctrl.h"

#include <QDebug>

#include <algorithm>

qint64 CQuavoro3Dlg::PositionSliderBytes() const {
    if (!positionSlider)
        return 0;
    // Truncated toward zero, as the slider's value can be fractional after a drag.
    return static_cast<qint64>(positionSlider->property("value").toDouble() * 100.0);
}

void CQuavoro3Dlg::SetPitchAndTempoSliders(int nPitch, int nTempo) {
    const bool bWasSetting = m_bSettingSliders;
    m_bSettingSliders = true;
    if (pitchSlider)
        pitchSlider->setProperty("value", nPitch);
    if (tempoSlider)
        tempoSlider->setProperty("value", nTempo);
    m_bSettingSliders = bWasSetting;
}

namespace {
// The pitch and tempo that the sliders give the engine, as whole hundredths.
void sliderValues(QObject* pitch, QObject* tempo, int* pnPitch, int* pnTempo) {
    *pnPitch = pitch ? static_cast<int>(pitch->property("value").toDouble()) : 0;
    *pnTempo = tempo ? static_cast<int>(tempo->property("value").toDouble()) : 10000;
}
} // namespace

// Starts playback again from the position slider; used by Play and Pause while a
// change is waiting for playback.
static void restartFromPositionSlider(CQuavoro3Dlg* w) {
    const qint64 bytes = w->PositionSliderBytes();
    const double seconds = w->m_pcdbPlayer->GetTruePlaybackPositionSeconds(bytes);
    w->m_bRestartPlaybackPending = false;
    w->RestartPlayback(bytes);
    w->m_nPlaybackLoop = w->mcChartCtrl ? w->mcChartCtrl->GetLoopNumberByPosition(seconds) : -1;
}

void CQuavoro3Dlg::on_playButton_clicked() {
    qDebug() << "on_playButton_clicked";
    // The song is being exported, imported, opened or reopened.
    if (RefuseWhileSongBusy())
        return;
    if (m_bLoopDelayActive)
        EndLoopDelay(true);
    UpdatePitchAndTempo(false);
    bool bStarted = false;
    if (m_bRestartPlaybackPending) {
        restartFromPositionSlider(this);
        bStarted = true;
    } else if (m_pcdbPlayer->IsAudioFileStopped()) {
        m_bUserStopPending = false;
        HandLoopsToEngine();
        bStarted = m_pcdbPlayer->Play(0);
    } else if (m_pcdbPlayer->IsAudioFilePaused()) {
        m_pcdbPlayer->Pause();
    }
    // What the sliders show now sounds; the position tick need not restart for it.
    if (bStarted && m_pcdbPlayer->IsAudioFileOpen())
        sliderValues(pitchSlider, tempoSlider, &m_nAppliedPitch, &m_nAppliedTempo);
}

void CQuavoro3Dlg::on_pauseButton_clicked() {
    qDebug() << "on_pauseButton_clicked";
    if (RefuseWhileSongBusy())
        return;
    if (m_bLoopDelayActive)
        EndLoopDelay(true);
    if (m_bRestartPlaybackPending) {
        // The engine takes the sliders' factors, as Play gives them.
        UpdatePitchAndTempo(false);
        restartFromPositionSlider(this);
        if (m_pcdbPlayer->IsAudioFileOpen())
            sliderValues(pitchSlider, tempoSlider, &m_nAppliedPitch, &m_nAppliedTempo);
        return;
    }
    if (m_pcdbPlayer->IsAudioFileStopped())
        return;
    m_pcdbPlayer->Pause();
}

void CQuavoro3Dlg::on_stopButton_clicked() {
    qDebug() << "on_stopButton_clicked";
    StopPlayback(true);
}

void CQuavoro3Dlg::ForcePause() {
    qDebug() << "ForcePause";
    // Pause toggles: only a playing song is given it. A paused one stays paused and a
    // stalled one (waiting for the worker) is left as it is, never resumed.
    if (m_pcdbPlayer->IsAudioFilePlaying())
        m_pcdbPlayer->Pause();
}

void CQuavoro3Dlg::StopPlayback(bool bRefreshPosition) {
    qDebug() << "Stop playback\n";
    const bool bWasWaiting = m_bLoopDelayActive;
    if (m_bLoopDelayActive)
        EndLoopDelay(false);
    // A pass that stopped at its loop's end has reported its stop already; the engine
    // reports none again, so the window ends playback itself.
    const bool bReported = bWasWaiting && m_pcdbPlayer->GetPlayState() == 0;
    // The engine reports the stop once, queued; that report must not start anything.
    if (m_pcdbPlayer->Stop()) {
        m_bUserStopPending = true;
        if (bReported)
            OnPlayStateChanged(0);
    }
    if (bRefreshPosition)
        RefreshPositionIndicators(CCC_PLAYPOS_LEFT, 0);

    int nPitch = 0, nTempo = 10000, nVR = 0, nIndex = -1;
    QString csEQ;
    if (mcChartCtrl)
        mcChartCtrl->GetLoopValuesByPosition(0.0, &nPitch, &nTempo, &nVR, csEQ, &nIndex);
    SetPitchAndTempoSliders(nPitch, nTempo);
    UpdatePitchAndTempo(true);
    m_nPlaybackLoop = -99999;
}

qint64 CQuavoro3Dlg::HoldHeardPosition() {
    // Faded: the restart that follows fades in, so a change while playing (to or from
    // stretching too) makes no click.
    m_pcdbPlayer->PauseFaded();
    return m_pcdbPlayer->GetTruePlaybackPositionBytes();
}

namespace {
// The stretcher's factors for a pitch and a tempo in hundredths, by the engine's rule.
StretchFactors factorsOf(int nPitch, int nTempo) {
    return {ConvertUserPitchToDirac(nPitch / 100.0), ConvertUserTempoToDirac(nTempo / 100.0)};
}
} // namespace

bool CQuavoro3Dlg::EngineSoundsValues(int nPitch, int nTempo) const {
    return m_pcdbPlayer->GetHeardFactors() == factorsOf(nPitch, nTempo);
}

void CQuavoro3Dlg::HandLoopsToEngine() const {
    std::vector<CDIRACBASS::PlayLoop> playLoops;
    StretchFactors song;
    if (mcChartCtrl) {
        song = factorsOf(mcChartCtrl->GetMasterPitch(), mcChartCtrl->GetMasterTempo());
        const CWaveDisplayLoops& loops = mcChartCtrl->GetLoopModel();
        for (int i = 0; i < loops.GetLoopCount(); ++i) {
            const CWaveDisplayLoop* loop = loops.GetLoopPointer(i);
            if (!loop || !loop->IsLoopComplete())
                continue;
            // A repeat starts just after the loop's start, where the loop is found again.
            CDIRACBASS::PlayLoop p;
            p.startBytes = m_pcdbPlayer->GetBytesFromSeconds(loop->m_dStart + 0.0001);
            p.endBytes = m_pcdbPlayer->GetBytesFromSeconds(loop->m_dEnd);
            p.repeatsLeft = loop->m_nRepeatCount == -1
                                ? -1
                                : std::max(0, loop->m_nRepeatCount - loop->m_nRepeatsDone);
            p.pauseSeconds = loop->m_nDelay;
            // The engine changes to the loop's values where it begins, and back after it.
            p.factors = factorsOf(loop->m_nPitch, loop->m_nTempo);
            p.ownFactors = p.factors != song;
            playLoops.push_back(p);
        }
    }
    m_pcdbPlayer->SetPlayLoops(std::move(playLoops), song);
}

void CQuavoro3Dlg::SetStartValues(qint64 llSourceBytes) {
    int nPitch = 0, nTempo = 10000;
    sliderValues(pitchSlider, tempoSlider, &nPitch, &nTempo);
    if (!mcChartCtrl)
        return;
    int nLoopPitch = 0, nLoopTempo = 10000, nVR = 0, nIndex = -1;
    QString csEQ;
    mcChartCtrl->GetLoopValuesByPosition(
        m_pcdbPlayer->GetTruePlaybackPositionSeconds(llSourceBytes), &nLoopPitch, &nLoopTempo, &nVR,
        csEQ, &nIndex);
    if (nLoopPitch == nPitch && nLoopTempo == nTempo) {
        // The sliders show these values, maybe with a fraction that the loop model drops.
        UpdatePitchAndTempo(false);
        return;
    }
    m_pcdbPlayer->SetPitch(nLoopPitch / 100.0);
    m_pcdbPlayer->SetTempo(nLoopTempo / 100.0);
}

void CQuavoro3Dlg::RestartPlayback(qint64 llSourceBytes) {
    qDebug() << "RestartPlayback";
    m_bUserStopPending = false;
    // A pass may have ended since the last tick (while the output faded out for this
    // restart, or while the window was busy).
    CountHeardPasses();
    HandLoopsToEngine();
    SetStartValues(llSourceBytes);
    m_pcdbPlayer->m_bRestarting = true;
    m_pcdbPlayer->Play(llSourceBytes);
    m_pcdbPlayer->m_bRestarting = false;
}
