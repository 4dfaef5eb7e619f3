// The pitch and tempo sliders: their labels, the engine's factors, and the user's
// changes, which are stored into the loop at the play position (or the master values)
// and heard at once.
#include "app/quavoro3dlg.h"

#include "engine/diracbass.h"
#include "waveview/chartctrl.h"

#include <QDebug>

void CQuavoro3Dlg::UpdatePitch(bool bTextOnly) {
    qDebug() << "UpdatePitch";
    const double semitones = pitchSlider ? pitchSlider->property("value").toDouble() / 100.0 : 0.0;
    if (!bTextOnly) {
        qDebug() << semitones;
        m_pcdbPlayer->SetPitch(semitones);
    }
    if (pitchText)
        pitchText->setProperty("text", QString::asprintf("Pitch: %.2f", semitones));
}

void CQuavoro3Dlg::UpdateTempo(bool bTextOnly) {
    qDebug() << "UpdateTempo";
    const double percent = tempoSlider ? tempoSlider->property("value").toDouble() / 100.0 : 100.0;
    if (!bTextOnly) {
        qDebug() << percent;
        m_pcdbPlayer->SetTempo(percent);
    }
    if (tempoText)
        tempoText->setProperty("text", QString::asprintf("Tempo: %.2f%%", percent));
}

void CQuavoro3Dlg::UpdatePitchAndTempo(bool bTextOnly) {
    UpdatePitch(bTextOnly);
    UpdateTempo(bTextOnly);
}

namespace {

// Stores the sliders' pitch and tempo where the position slider stands, keeping the
// loop's (or the master) vocal-reduction value and equaliser preset, and makes the
// stored values the applied ones.
void storeUserPitchAndTempo(CQuavoro3Dlg* w, double seconds) {
    if (!w->pitchSlider || !w->tempoSlider)
        return;
    const int pitch = static_cast<int>(w->pitchSlider->property("value").toDouble());
    const int tempo = static_cast<int>(w->tempoSlider->property("value").toDouble());
    CChartCtrl* view = w->mcChartCtrl;
    if (!view)
        return;
    // The same loop that UpdateLoopValuesAtPosition writes (1 ms tolerance).
    int nVR = view->GetMasterVR();
    QString csEQ = view->GetMasterEQ();
    const int loop = view->GetLoopNumberByPosition(seconds);
    if (loop >= 0) {
        double start = 0.0, end = 0.0;
        int loopPitch = 0, loopTempo = 0;
        view->GetLoopValuesByNumber(loop, &start, &end, &loopPitch, &loopTempo, &nVR, csEQ);
    }
    view->UpdateLoopValuesAtPosition(seconds, pitch, tempo, nVR, csEQ);
    int index = -1;
    view->GetLoopValuesByPosition(seconds, &w->m_nAppliedPitch, &w->m_nAppliedTempo,
                                  &w->m_nAppliedVR, w->m_csAppliedEQ, &index);
    view->RefreshCtrl(true);
}

} // namespace

void CQuavoro3Dlg::on_sliderPitch_valueChanged(double) {
    if (m_bSettingSliders)
        return;
    if (m_bLoopDelayActive)
        EndLoopDelay(true);
    UpdatePitch(false);
    const bool bPlaying = m_pcdbPlayer->IsAudioFilePlayingOrStalled();
    const qint64 heardBytes =
        bPlaying ? HoldHeardPosition() : m_pcdbPlayer->GetTruePlaybackPositionBytes();
    const double seconds = m_pcdbPlayer->GetTruePlaybackPositionSeconds(PositionSliderBytes());
    storeUserPitchAndTempo(this, seconds);
    SetProjectSaved(false, SaveForUndoProject);
    if (bPlaying)
        RestartPlayback(heardBytes);
    else
        m_bRestartPlaybackPending = true;
}

void CQuavoro3Dlg::on_sliderTempo_valueChanged(double) {
    if (m_bSettingSliders)
        return;
    if (m_bLoopDelayActive)
        EndLoopDelay(true);
    // The heard position is read with the time factor it was played at.
    const bool bPlaying = m_pcdbPlayer->IsAudioFilePlayingOrStalled();
    const qint64 heardBytes =
        bPlaying ? HoldHeardPosition() : m_pcdbPlayer->GetTruePlaybackPositionBytes();
    const double seconds = m_pcdbPlayer->GetTruePlaybackPositionSeconds(PositionSliderBytes());
    UpdateTempo(false);
    storeUserPitchAndTempo(this, seconds);
    SetProjectSaved(false, SaveForUndoProject);
    if (bPlaying)
        RestartPlayback(heardBytes);
    else
        m_bRestartPlaybackPending = true;
}
