// The project's saved state and the question before unsaved changes are given up.
#include "app/quavoro3dlg.h"

#include "app/datafolders.h"
#include "app/msgbox.h"
#include "app/recentfiles.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QSaveFile>

namespace {
// Byte-for-byte copy that replaces target only once the copy is complete.
bool copyReplacing(const QString& source, const QString& target) {
    if (source.isEmpty() || target.isEmpty())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}
} // namespace

void CQuavoro3Dlg::SetProjectSaved(bool bSaved, ENSaveForUndoType type) {
    // A project undo step (SaveForUndoProject) is written by the undo subsystem once
    // it is part of the program; the flag and the status line do not wait for it.
    Q_UNUSED(type);
    m_bProjectSaved = bSaved;
    ShowFileStats();
}

bool CQuavoro3Dlg::AskUserToSaveProject() {
    qDebug() << "AskUserToSaveProject";
    if (IsProjectSaved())
        return true;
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
    if (!answer.endsWith(QLatin1String(".qvp")))
        answer += QStringLiteral(".qvp");
    m_cAppFilePaths.SetProjectPathFilenameExtension(answer);
    return true;
}

bool CQuavoro3Dlg::SaveProject(bool bSaveAs) {
    qDebug() << "SaveProject" << (bSaveAs ? "true" : "false");
    if (bSaveAs || m_cAppFilePaths.GetProjectFilenameExtension() == QLatin1String("Untitled.qvp")) {
        if (!SaveProjectAs())
            return false;
    }
    // Every reachable state is already on disk as undo snapshots: saving copies the
    // newest project and WAV snapshots into place.
    QString project, wav;
    m_cAppFilePaths.GetUndoSavePathFilenameExtension(project, wav);
    const QString projectPath = m_cAppFilePaths.GetProjectPathFilenameExtension();
    if (!copyReplacing(project, projectPath)) {
        MsgBoxF(QStringLiteral("Could Not Create Project File"),
                QStringLiteral("Error writing to the Project File:\n\n\t%1\n\nIs the file write "
                               "protected, or is the disk full?")
                    .arg(projectPath),
                QMessageBox::Ok);
        return false;
    }
    const QString copyPath = m_cAppFilePaths.GetAudioCopyPathFilenameExtension();
    if (!copyReplacing(wav, copyPath)) {
        MsgBoxF(QStringLiteral("Could Not Create Audio File"),
                QStringLiteral("Error writing to the Audio File:\n\n\t%1\n\nIs the file write "
                               "protected, or is the disk full?")
                    .arg(copyPath),
                QMessageBox::Ok);
        return false;
    }
    SetProjectSaved(true, SaveForUndoNone);
    if (m_pRecentFiles)
        m_pRecentFiles->Insert(projectPath);
    return true;
}
