// Stand-ins for transport operations until that subsystem's own versions are merged.
#include "app/quavoro3dlg.h"

#include "engine/diracbass.h"

void CQuavoro3Dlg::ForcePause() {
    if (m_pcdbPlayer->IsAudioFileOpen() && m_pcdbPlayer->IsAudioFilePlayingOrStalled())
        m_pcdbPlayer->Pause();
}

void CQuavoro3Dlg::UpdatePitchAndTempo(bool bTextOnly) {
    const double semitones = pitchSlider ? pitchSlider->property("value").toDouble() / 100.0 : 0.0;
    const double percent = tempoSlider ? tempoSlider->property("value").toDouble() / 100.0 : 100.0;
    if (!bTextOnly) {
        m_pcdbPlayer->SetPitch(semitones);
        m_pcdbPlayer->SetTempo(percent);
    }
    if (pitchText)
        pitchText->setProperty("text", QString::asprintf("Pitch: %.2f", semitones));
    if (tempoText)
        tempoText->setProperty("text", QString::asprintf("Tempo: %.2f%%", percent));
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

void CQuavoro3Dlg::SetVolumePerSlider() {
    const int v = volumeSlider ? static_cast<int>(volumeSlider->property("value").toDouble()) : 0;
    m_pcdbPlayer->SetVolume(static_cast<float>(v / 100.0));
    if (volumeText)
        volumeText->setProperty("text", QString::asprintf("Volume:%d%%", v));
}

static void switchMode(CQuavoro3Dlg* w, int lambda, const QString& toolTip, bool bSnapshot) {
    if (QObject* button = w->qmlObject(QStringLiteral("ptButton"))) {
        button->setProperty("toolTipText", toolTip);
        w->setItemToolTip(button);
    }
    w->SetDiracProperties(303, lambda);
    w->m_pcdbPlayer->m_bRecreateDirac = true;
    w->m_bRestartPlaybackPending = true;
    if (bSnapshot)
        w->SetProjectSaved(false, SaveForUndoProject);
}

void CQuavoro3Dlg::SwitchToTranscribe(bool bSnapshot) {
    switchMode(this, 206,
               QStringLiteral("Toggle between Performance and Transcribe Mode [Transcribe]"),
               bSnapshot);
}

void CQuavoro3Dlg::SwitchToPerformance(bool bSnapshot) {
    switchMode(this, 200,
               QStringLiteral("Toggle between Performance and Transcribe Mode [Perfomance]"),
               bSnapshot);
}
