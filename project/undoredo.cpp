// Undo and Redo: one step back or forward through the undo set, bringing back the
// step's audio first and then its project snapshot.
#include "app/quavoro3dlg.h"

#include "base/fileutil.h"
#include "base/msgbox.h"
#include "project/projectfile.h"

#include <QDebug>
#include <QVariant>

bool CQuavoro3Dlg::RestoreUndoRedoProjectFile(QString path) {
    // Read first: a snapshot that cannot be read must not cost the markers and loops.
    QVector<CProjectRecord> records;
    QString whyNot;
    if (CProjectFile::Read(path, records, &whyNot) != CProjectFile::ReadOk) {
        MsgBoxF(QStringLiteral("Can't Open Project File"),
                QStringLiteral("Could not open the Project File:\n\n\t") + path +
                    QStringLiteral("\n\n") + whyNot,
                QMessageBox::Ok);
        return false;
    }
    mcChartCtrl->EnableRefresh(false);
    mcChartCtrl->ResetAllLoopRepeatCounts();
    mcChartCtrl->ClearMarkersAndLoops(false, false, false);
    // The one project reader restores everything the snapshot holds together: mode,
    // equaliser, vocal reduction, markers, loops, pad lines, sliders and the engine.
    const bool bRead = OpenProject(path, true);
    mcChartCtrl->EnableRefresh(true);
    mcChartCtrl->RefreshCtrl(true);
    return bRead;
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
    // A step that cannot be brought back is not reached: the step moves back so the
    // counters keep describing what is on screen.
    auto stepBack = [&] {
        QString p, w;
        if (bUndo)
            m_cAppFilePaths.GetUndoRedoPathFilenameExtension(p, w);
        else
            m_cAppFilePaths.GetUndoUndoPathFilenameExtension(p, w);
    };
    // Every step has its project snapshot; without a readable one (its write failed,
    // or the Temp folder went away) the step's state is unknown.
    QVector<CProjectRecord> records;
    if (!FileExists(project) || CProjectFile::Read(project, records) != CProjectFile::ReadOk) {
        stepBack();
        MsgBoxF(bUndo ? QStringLiteral("Undo") : QStringLiteral("Redo"),
                QStringLiteral("Was not able to open the Project file:\n\n\t%1\n\nSorry, can't "
                               "continue.")
                    .arg(project),
                QMessageBox::Ok);
        return false;
    }
    if (FileExists(wav)) {
        if (!RestoreUndoRedoAudioFile(wav)) {
            stepBack();
            return false;
        }
        SetProjectSaved(false, SaveForUndoNone);
    }
    RestoreUndoRedoProjectFile(project);
    SetProjectSaved(false, SaveForUndoNone);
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
