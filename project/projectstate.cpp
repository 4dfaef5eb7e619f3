// The project's saved state and saving: Save, Save As and the question before
// unsaved changes are given up.
#include "app/quavoro3dlg.h"

#include "base/datafolders.h"
#include "base/msgbox.h"
#include "base/recentfiles.h"
#include "project/projectsnapshots.h"
#include "project/workingcopy.h"

#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>

void CQuavoro3Dlg::SetProjectSaved(bool bSaved, ENSaveForUndoType type) {
    if (type == SaveForUndoProject && m_cAppFilePaths.UndoFileName().HasUndoSet()) {
        QString path, error;
        if (!WriteProjectSnapshot(m_cAppFilePaths, CollectProjectState(), &path, &error))
            ShowSnapshotWriteError(path, error);
    }
    m_bProjectSaved = bSaved;
    ShowFileStats();
}

bool CQuavoro3Dlg::AskUserToSaveProject() {
    qDebug() << "AskUserToSaveProject";
    ForcePause();
    if (IsProjectSaved())
        return true;
    // Ending on a signal: no question, and the action that asked is given up.
    if (IsEnding())
        return false;
    const int answer =
        MsgBoxF(QStringLiteral("Save Project?"),
                QStringLiteral("Save changes to ") + m_cAppFilePaths.GetProjectFilenameExtension() +
                    QStringLiteral("?"),
                QMessageBox::Ok | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Ok)
        return SaveProject(false);
    return answer == QMessageBox::No;
}

bool CQuavoro3Dlg::SaveProjectAs() {
    qDebug() << "SaveProjectAs";
    const QString current = m_cAppFilePaths.GetProjectPathFilenameExtension();
    const int pos = int(current.lastIndexOf(QLatin1Char('/')));
    const QString fname = pos >= 0 ? current.mid(pos + 1) : current;
    qDebug() << "fname=" << fname << "pos=" << pos;
    const QString initialFileName =
        GetDefaultFilePath(QStringLiteral("Project")) + QLatin1Char('/') + fname;
    qDebug() << "initialFileName=" << initialFileName;
    QString answer =
        QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save Quavoro Project As..."),
                                     initialFileName, QStringLiteral("Project Files (*.qvp);;"));
    if (answer.isEmpty())
        return false;
    if (!answer.endsWith(QLatin1String(".qvp"))) {
        answer += QStringLiteral(".qvp");
        // The dialog asked about the name as typed; the name the project really gets
        // must not replace a file unasked.
        if (QFileInfo::exists(answer)) {
            const int replace =
                MsgBoxF(QStringLiteral("Save Quavoro Project As..."),
                        QFileInfo(answer).fileName() +
                            QStringLiteral(" already exists.\nDo you want to replace it?"),
                        QMessageBox::Yes | QMessageBox::No);
            if (replace != QMessageBox::Yes)
                return false;
        }
    }
    m_cAppFilePaths.SetProjectPathFilenameExtension(answer);
    // A project saved into another folder keeps its audio beside it there.
    m_cAppFilePaths.SetAudioCopyPathFilenameExtension(
        WorkingCopyBeside(m_cAppFilePaths.GetProjectPathFilenameExtension(),
                          m_cAppFilePaths.GetAudioCopyPathFilenameExtension()));
    return true;
}

bool CQuavoro3Dlg::SaveProject(bool bSaveAs) {
    qDebug() << "SaveProject" << (bSaveAs ? "true" : "false");
    ForcePause();
    if (bSaveAs || m_cAppFilePaths.GetProjectFilenameExtension() == QLatin1String("Untitled.qvp")) {
        if (!SaveProjectAs())
            return false;
    }
    // Every reachable state is already on disk as undo snapshots: saving copies the
    // newest project and WAV snapshots into place.
    QString error;
    const CProjectState current = CollectProjectState();
    const ESaveProjectResult result = SaveProjectFromSnapshots(m_cAppFilePaths, &current, &error);
    if (result == SaveProjectFileFailed) {
        qDebug() << "SaveProject:" << error;
        MsgBoxF(QStringLiteral("Could Not Create Project File"),
                QStringLiteral("Error writing to the Project File:\n\n\t%1\n\nIs the file write "
                               "protected, or is the disk full?\n\n%2")
                    .arg(m_cAppFilePaths.GetProjectPathFilenameExtension(), error),
                QMessageBox::Ok);
        return false;
    }
    if (result == SaveAudioFileFailed) {
        qDebug() << "SaveProject:" << error;
        MsgBoxF(QStringLiteral("Could Not Create Audio File"),
                QStringLiteral("Error writing to the Audio File:\n\n\t%1\n\nIs the file write "
                               "protected, or is the disk full?\n\n%2")
                    .arg(m_cAppFilePaths.GetAudioCopyPathFilenameExtension(), error),
                QMessageBox::Ok);
        return false;
    }
    SetProjectSaved(true, SaveForUndoNone);
    if (m_pRecentFiles)
        m_pRecentFiles->Insert(m_cAppFilePaths.GetProjectPathFilenameExtension());
    return true;
}
