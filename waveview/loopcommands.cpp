// The main window's loop commands: set a loop start or end at the play position,
// edit or delete the loop there, and the edit and delete operations that the
// marker-area menu shares with them.
#include "app/quavoro3dlg.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "engine/diracbass.h"
#include "waveview/chartctrl.h"
#include "waveview/editloopdlg.h"

#include <QDebug>

#include <cmath>
#include <cstdio>

double CQuavoro3Dlg::SliderPlayPositionSeconds() const {
    return m_pcdbPlayer ? m_pcdbPlayer->GetTruePlaybackPositionSeconds(PositionSliderBytes()) : 0.0;
}

bool CQuavoro3Dlg::AddLoopEdgeAt(bool bStart, double dSeconds, int* pnLoop) {
    if (!mcChartCtrl)
        return false;
    const int nPitch =
        pitchSlider ? static_cast<int>(pitchSlider->property("value").toDouble()) : 0;
    const int nTempo =
        tempoSlider ? static_cast<int>(tempoSlider->property("value").toDouble()) : 10000;
    const QString csEQ = QStringLiteral("Reset");
    if (bStart)
        return mcChartCtrl->AddStartLoop(QString(), dSeconds, nPitch, nTempo, 0, csEQ, -1, 0,
                                         pnLoop);
    return mcChartCtrl->AddEndLoop(QString(), dSeconds, nPitch, nTempo, 0, csEQ, -1, 0, pnLoop);
}

void CQuavoro3Dlg::ShowLoopValuesAtPlayPosition(bool bTextOnly) {
    if (!mcChartCtrl)
        return;
    int nPitch = 0, nTempo = 10000, nVR = 0, nIndex = -1;
    QString csEQ;
    mcChartCtrl->GetLoopValuesByPosition(SliderPlayPositionSeconds(), &nPitch, &nTempo, &nVR, csEQ,
                                         &nIndex);
    m_nPlaybackLoop = nIndex;
    // Both at once and as the program's write: the sliders' handlers store nothing,
    // so no loop or master value is ever saved with one new and one old value.
    SetPitchAndTempoSliders(nPitch, nTempo);
    UpdatePitchAndTempo(bTextOnly);
}

namespace {
void addLoopEdgeAtPlayPosition(CQuavoro3Dlg* w, bool bStart) {
    int nLoop = -1;
    if (!w->AddLoopEdgeAt(bStart, w->SliderPlayPositionSeconds(), &nLoop))
        return;
    std::printf("Loop Number Added: %d\n", nLoop);
    std::fflush(stdout);
    w->m_nCurrentLoop = nLoop;
    w->SetProjectSaved(false, SaveForUndoProject);
}
} // namespace

void CQuavoro3Dlg::on_loopStartButton_clicked() {
    qDebug() << "on_loopStartButton_clicked";
    addLoopEdgeAtPlayPosition(this, true);
}

void CQuavoro3Dlg::on_loopEndButton_clicked() {
    qDebug() << "on_loopEndButton_clicked";
    addLoopEdgeAtPlayPosition(this, false);
}

void CQuavoro3Dlg::on_loopEditButton_clicked() {
    qDebug() << "on_loopEditButton_clicked";
    if (!mcChartCtrl)
        return;
    const int nIndex = mcChartCtrl->GetLoopNumberByPosition(SliderPlayPositionSeconds());
    if (nIndex < 0)
        return;
    EditLoopDetails(mcChartCtrl->GetLoopPointer(nIndex), nIndex);
}

void CQuavoro3Dlg::on_loopDeleteButton_clicked() {
    qDebug() << "on_loopDeleteButton_clicked";
    if (!mcChartCtrl)
        return;
    const int nIndex = mcChartCtrl->GetLoopNumberByPosition(SliderPlayPositionSeconds());
    if (nIndex < 0)
        return;
    DeleteLoop(nIndex);
}

void CQuavoro3Dlg::EditLoopDetails(CWaveDisplayLoop* pLoop, int nIndex) {
    qDebug() << "EditLoopDetails" << nIndex;
    if (!pLoop || !mcChartCtrl)
        return;
    m_nCurrentLoop = nIndex;
    CEditLoopDlg dlg(pLoop->m_csLabel, pLoop->m_dStart, pLoop->m_dEnd, pLoop->m_nPitch,
                     pLoop->m_nTempo, pLoop->m_nRepeatCount, pLoop->m_nDelay, m_dSongDuration,
                     this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The table may have changed while the dialog was open.
    if (mcChartCtrl->GetLoopPointer(nIndex) != pLoop)
        return;

    bool bChanged = false;
    if (pLoop->m_csLabel != dlg.m_csLabel) {
        pLoop->m_csLabel = dlg.m_csLabel;
        bChanged = true;
    }
    // Start and end move together or not at all: one edge at a time would check the
    // new start against the old end and could leave a loop that was never asked for.
    bool bMoveRefused = false;
    if (dlg.m_dStart != pLoop->m_dStart || dlg.m_dEnd != pLoop->m_dEnd) {
        if (mcChartCtrl->SetLoopEdges(nIndex, dlg.m_dStart, dlg.m_dEnd))
            bChanged = true;
        else
            bMoveRefused = true;
    }
    const int nPitch = ClampLoopPitch(static_cast<int>(std::lround(dlg.m_dPitch * 100.0)));
    const int nTempo = ClampLoopTempo(static_cast<int>(std::lround(dlg.m_dTempo * 100.0)));
    if (nPitch != pLoop->m_nPitch || nTempo != pLoop->m_nTempo ||
        dlg.m_nRepeatCount != pLoop->m_nRepeatCount || dlg.m_nDelay != pLoop->m_nDelay) {
        pLoop->m_nPitch = nPitch;
        pLoop->m_nTempo = nTempo;
        pLoop->m_nRepeatCount = dlg.m_nRepeatCount;
        pLoop->m_nDelay = dlg.m_nDelay;
        bChanged = true;
    }

    if (bChanged) {
        if (!(m_pcdbPlayer->IsAudioFilePlaying() && m_nWaveDisplayMode == 1))
            mcChartCtrl->RefreshCtrl(true);
        qDebug() << "EditLoopDetails pitch" << pLoop->m_nPitch << "tempo" << pLoop->m_nTempo;
        UpdatePitchAndTempo(true);
        if (positionSlider)
            on_sliderPosition_valueChanged(positionSlider->property("value").toDouble());
        SetProjectSaved(false, SaveForUndoProject);
    }
    if (bMoveRefused) {
        MsgBoxF(g_csQVProductName,
                QString::asprintf("The loop was not moved to %.2f - %.2f s: it must be longer "
                                  "than 0.1 s and stay 0.1 s away from the other loops.%s",
                                  dlg.m_dStart, dlg.m_dEnd,
                                  bChanged ? "\n\nIts other settings were changed." : ""),
                QMessageBox::Ok);
    }
}

void CQuavoro3Dlg::DeleteLoop(int nIndex) {
    qDebug() << "DeleteLoop" << nIndex;
    if (!mcChartCtrl)
        return;
    const bool bComplete = nIndex >= 0 && nIndex < mcChartCtrl->GetLoopCount();
    mcChartCtrl->DeleteLoop(nIndex);
    // Indices of the loops after a deleted one drop by one; the deleted one names
    // nothing any more.
    if (bComplete) {
        if (m_nCurrentLoop == nIndex)
            m_nCurrentLoop = -1;
        else if (m_nCurrentLoop > nIndex)
            --m_nCurrentLoop;
    }
    ShowLoopValuesAtPlayPosition(false);
    SetProjectSaved(false, SaveForUndoProject);
}
