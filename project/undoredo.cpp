// Undo and Redo: one step back or forward through the undo set, bringing back the
// step's audio first and then its project snapshot.
#include "app/quavoro3dlg.h"

#include "app/fileutil.h"
#include "app/globals.h"
#include "app/msgbox.h"
#include "engine/vocalreduction.h"
#include "project/projectfile.h"

#include <QDebug>
#include <QVariant>

bool CQuavoro3Dlg::RestoreUndoRedoProjectFile(QString path) {
    // Read first: a snapshot that cannot be read must not cost the markers and loops.
    QVector<CProjectRecord> records;
    if (CProjectFile::Read(path, records) != CProjectFile::ReadOk) {
        MsgBoxF(QStringLiteral("File Error"),
                QStringLiteral("Was not able to open the Project file:\n\n\t%1\n\nSorry, can't "
                               "continue.")
                    .arg(path),
                QMessageBox::Ok);
        return false;
    }
    const CProjectState state = CProjectFile::StateFromRecords(records);
    mcChartCtrl->EnableRefresh(false);
    mcChartCtrl->ResetAllLoopRepeatCounts();
    mcChartCtrl->ClearMarkersAndLoops(false, false, false);
    mcChartCtrl->SetMasterPitch(state.m_nMasterPitch);
    mcChartCtrl->SetMasterTempo(state.m_nMasterTempo);
    mcChartCtrl->SetMasterVR(state.m_nMasterVR);
    mcChartCtrl->SetMasterEQ(state.m_csMasterEQ);
    SetVocalReductionLevel(state.m_nMasterVR);
    g_csEQPreset = state.m_csMasterEQ;
    if (QObject* pt = qmlObject(QStringLiteral("ptButton")))
        pt->setProperty("state",
                        state.m_bTranscribe ? QStringLiteral("pos1") : QStringLiteral("pos2"));
    for (const CProjectMarker& m : state.m_vMarkers)
        mcChartCtrl->LoadMarker(m.m_csLabel, m.m_dPosition);
    for (const CProjectLoop& l : state.m_vLoops)
        mcChartCtrl->LoadLoop(l.m_csLabel, l.m_dStart,
                              CProjectFile::SnapLoopEnd(l.m_dEnd, m_dSongDuration), l.m_nPitch,
                              l.m_nTempo, l.m_nVR, l.m_csEQ, l.m_nRepeatCount, l.m_nDelay);
    m_slScData = state.m_slScData;
    m_nCurrentLoop = -1;
    // The restore sets the sliders; that is not a change by the user and must not
    // record a step, which would drop the redo branch.
    const bool wasSetting = m_bSettingSliders;
    m_bSettingSliders = true;
    if (pitchSlider)
        pitchSlider->setProperty("value", state.m_nMasterPitch);
    if (tempoSlider)
        tempoSlider->setProperty("value", state.m_nMasterTempo);
    m_bSettingSliders = wasSetting;
    mcChartCtrl->EnableRefresh(true);
    mcChartCtrl->RefreshCtrl(true);
    return true;
}

bool CQuavoro3Dlg::restoreUndoRedoStep(bool bUndo, bool bFromPad) {
    // An export, import, open or reopen is using the song's files.
    if (RefuseWhileSongBusy())
        return false;
    QString project, wav;
    const bool moved = bUndo ? m_cAppFilePaths.GetUndoUndoPathFilenameExtension(project, wav)
                             : m_cAppFilePaths.GetUndoRedoPathFilenameExtension(project, wav);
    if (!moved) {
        if (bFromPad) {
            SendToPad(QLatin1String(kQuavoroToPadPrefix) +
                      (bUndo ? QStringLiteral("state:nothingtoundo")
                             : QStringLiteral("state:nothingtoredo")));
        } else if (bUndo) {
            MsgBoxF(QStringLiteral("Undo"), QStringLiteral("Nothing to Undo."), QMessageBox::Ok);
        } else {
            MsgBoxF(QStringLiteral("Redo"), QStringLiteral("Nothing to Redo."), QMessageBox::Ok);
        }
        return false;
    }
    qDebug() << "restore" << project << wav;
    // A step whose audio cannot be brought back is not reached: the step moves back
    // so the counters keep describing what is on screen.
    auto stepBack = [&] {
        QString p, w;
        if (bUndo)
            m_cAppFilePaths.GetUndoRedoPathFilenameExtension(p, w);
        else
            m_cAppFilePaths.GetUndoUndoPathFilenameExtension(p, w);
    };
    if (FileExists(wav)) {
        if (!RestoreUndoRedoAudioFile(wav)) {
            stepBack();
            return false;
        }
        SetProjectSaved(false, SaveForUndoNone);
    }
    if (FileExists(project)) {
        RestoreUndoRedoProjectFile(project);
        SetProjectSaved(false, SaveForUndoNone);
    }
    // The pad shows the restored step's page, whoever asked.
    SendPadList();
    return true;
}

bool CQuavoro3Dlg::on_undoButton_clicked(bool bFromPad) {
    qDebug() << "on_undoButton_clicked";
    return restoreUndoRedoStep(true, bFromPad);
}

bool CQuavoro3Dlg::on_redoButton_clicked(bool bFromPad) {
    qDebug() << "on_redoButton_clicked";
    return restoreUndoRedoStep(false, bFromPad);
}
