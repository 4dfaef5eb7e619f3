// The time-stretch mode: performance (the start mode) or transcribe,
// toggled by the scene's "ptButton" ("pos2" performance, "pos1" transcribe).
#include "app/quavoro3dlg.h"

#include "engine/diracbass.h"
#include "platform/dirac.h"

#include <QDebug>

namespace {
constexpr int kQuality = kDiracQualityBest;
constexpr int kLambdaPerformance = kDiracLambdaPerformance;
constexpr int kLambdaTranscribe = kDiracLambdaTranscribe;
} // namespace

// Enters the mode given by lambda; playback running goes on at the heard position with
// a new stretcher, otherwise the next Play or Pause restarts with it.
static void switchMode(CQuavoro3Dlg* w, int lambda, const QString& toolTip, bool bSnapshot) {
    if (QObject* button = w->qmlObject(QStringLiteral("ptButton"))) {
        button->setProperty("toolTipText", toolTip);
        w->setItemToolTip(button);
    }
    if (w->m_bLoopDelayActive)
        w->EndLoopDelay(true);
    const bool bPlaying = w->m_pcdbPlayer->IsAudioFilePlayingOrStalled();
    const qint64 heard =
        bPlaying ? w->HoldHeardPosition() : w->m_pcdbPlayer->GetTruePlaybackPositionBytes();
    w->SetDiracProperties(kQuality, lambda);
    w->m_pcdbPlayer->m_bRecreateDirac = true;
    if (bPlaying)
        w->RestartPlayback(heard);
    else
        w->m_bRestartPlaybackPending = true;
    if (bSnapshot)
        w->SetProjectSaved(false, SaveForUndoProject);
}

void CQuavoro3Dlg::SwitchToTranscribe(bool bSnapshot) {
    qDebug() << "SwitchToTranscribe";
    switchMode(this, kLambdaTranscribe,
               QStringLiteral("Toggle between Performance and Transcribe Mode [Transcribe]"),
               bSnapshot);
}

void CQuavoro3Dlg::SwitchToPerformance(bool bSnapshot) {
    qDebug() << "SwitchToPerformance";
    switchMode(this, kLambdaPerformance,
               QStringLiteral("Toggle between Performance and Transcribe Mode [Perfomance]"),
               bSnapshot);
}

void CQuavoro3Dlg::on_ptButton_clicked() {
    qDebug() << "on_ptButton_clicked";
    QObject* button = qmlObject(QStringLiteral("ptButton"));
    if (button && button->property("state").toString() == QLatin1String("pos2"))
        SwitchToPerformance(true);
    else
        SwitchToTranscribe(true);
}
