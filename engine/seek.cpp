// Seeking: the position slider's drag, the general seek to a time, and the scrub steps.
// A seek shows the pitch and tempo in force at the new place and restarts playback
// there when a song plays; otherwise the restart waits for the next Play or Pause.
#include "app/quavoro3dlg.h"

#include "engine/diracbass.h"
#include "waveview/chartctrl.h"

#include <QDebug>

namespace {
// The loop's (or the master) pitch and tempo at seconds onto the two sliders, as a
// write of the program's, and into the labels.
void showValuesAt(CQuavoro3Dlg* w, double seconds) {
    int pitch = 0, tempo = 10000, vr = 0, index = -1;
    QString eq;
    if (w->mcChartCtrl)
        w->mcChartCtrl->GetLoopValuesByPosition(seconds, &pitch, &tempo, &vr, eq, &index);
    w->SetPitchAndTempoSliders(pitch, tempo);
    w->UpdatePitchAndTempo(true);
}

int loopAt(const CQuavoro3Dlg* w, double seconds) {
    return w->mcChartCtrl ? w->mcChartCtrl->GetLoopNumberByPosition(seconds) : -1;
}
} // namespace

void CQuavoro3Dlg::on_sliderPosition_valueChanged(double) {
    qDebug() << "on_sliderPosition_valueChanged";
    if (m_bLoopDelayActive)
        EndLoopDelay(true);
    m_bPositionSliderMoving = true;
    const qint64 bytes = PositionSliderBytes();
    const double seconds = m_pcdbPlayer->GetTruePlaybackPositionSeconds(bytes);
    RefreshPositionIndicators(CCC_PLAYPOS_CENTER, bytes);
    // The sliders' signals stay connected (the knobs must move); the flag keeps their
    // slots from storing anything.
    showValuesAt(this, seconds);
    if (m_pcdbPlayer->IsAudioFilePlayingOrStalled()) {
        RestartPlayback(PositionSliderBytes());
        m_nPlaybackLoop = loopAt(this, m_pcdbPlayer->GetTruePlaybackPositionSeconds());
    } else {
        m_bRestartPlaybackPending = true;
    }
    m_bPositionSliderMoving = false;
}

void CQuavoro3Dlg::ChangeSongPlaybackPosition(double dSeconds, int nPlacement) {
    qDebug() << "ChangeSongPlaybackPosition";
    if (m_bLoopDelayActive)
        EndLoopDelay(true);
    const qint64 bytes = m_pcdbPlayer->GetBytesFromSeconds(dSeconds);
    if (mcChartCtrl)
        mcChartCtrl->SetPlayPosition(dSeconds - 0.0001, nPlacement);
    if (positionSlider)
        positionSlider->setProperty("value", static_cast<double>(bytes / 100));
    showValuesAt(this, dSeconds);
    if (m_pcdbPlayer->IsAudioFilePlayingOrStalled()) {
        RestartPlayback(bytes);
        m_nPlaybackLoop = loopAt(this, dSeconds);
    } else {
        m_bRestartPlaybackPending = true;
        RefreshPositionIndicators(nPlacement, bytes);
    }
}

void CQuavoro3Dlg::ScrubThroughSongForward(double dSeconds) {
    qDebug() << "ScrubThroughSongForward";
    if (dSeconds < 0.0)
        return;
    const double current = m_pcdbPlayer->GetTruePlaybackPositionSeconds(PositionSliderBytes());
    double target = current + dSeconds;
    if (target >= m_dSongDuration)
        target = 0.0;
    ChangeSongPlaybackPosition(target, CCC_PLAYPOS_REFRESH);
}

void CQuavoro3Dlg::ScrubThroughSongBackward(double dSeconds) {
    qDebug() << "ScrubThroughSongBackward";
    if (dSeconds < 0.0)
        return;
    const double current = m_pcdbPlayer->GetTruePlaybackPositionSeconds(PositionSliderBytes());
    double target = current - dSeconds;
    if (target < 0.0)
        target = m_dSongDuration - dSeconds;
    // A song shorter than the step has no place that far from its end: its start.
    if (target < 0.0)
        target = 0.0;
    ChangeSongPlaybackPosition(target, CCC_PLAYPOS_REFRESH);
}
