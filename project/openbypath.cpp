// Opening by path (open dialog, recent files, sniffer downloads) and by drop.
#include "app/quavoro3dlg.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/recentfiles.h"
#include "project/deferredrelease.h"
#include "project/droptarget.h"

#include <QDebug>
#include <QDropEvent>
#include <QMimeData>

void CQuavoro3Dlg::OpenUserSelectedFile(const QString& path) {
    // The previous undo set's storage is freed once the new song is in place.
    CDeferredStorageRelease release;
    openUserSelectedFile(path);
}

CQuavoro3Dlg::EOpenOutcome CQuavoro3Dlg::openUserSelectedFile(const QString& path) {
    qDebug() << "OpenUserSelectedFile" << path;
    const EOpenOutcome outcome = path.contains(QLatin1String(".qvp"))
                                     ? openProjectFile(path, false)
                                     : openSong(path, true, true, false);
    finishUserOpen(path, outcome);
    return outcome;
}

void CQuavoro3Dlg::finishUserOpen(const QString& path, EOpenOutcome outcome) {
    if (outcome == OpenDone) {
        if (m_pRecentFiles)
            m_pRecentFiles->Insert(path);
    } else if (outcome == OpenFailed || !m_cAppFilePaths.IsSetAudioCopy()) {
        // The previous song is closed already (or there was none): forget its paths
        // and undo set.
        m_cAppFilePaths.CleanUpAndReset();
    }
    // Refused with a song open: it stays, with its paths and undo files.
}

void CQuavoro3Dlg::openWithinFrame(const QString& path, EOpenKind kind) {
    // The previous undo set's storage is freed once the new song is in place: its
    // release would otherwise hold up the syncs of the open's own small files.
    CDeferredStorageRelease release;
    const bool bWasSaved = IsProjectSaved();
    SetProjectSaved(true, SaveForUndoNone);
    EOpenOutcome outcome = OpenRefused;
    switch (kind) {
    case OpenAsSong:
        outcome = openSong(path, true, true, false);
        finishUserOpen(path, outcome);
        break;
    case OpenAsProject:
        outcome = openProjectFile(path, false);
        finishUserOpen(path, outcome);
        break;
    case OpenByName:
        outcome = openUserSelectedFile(path);
        break;
    }
    // A refused file changed nothing, the saved mark included.
    if (outcome == OpenRefused)
        SetProjectSaved(bWasSaved, SaveForUndoNone);
    SetGUIStates();
    ShowFileStats();
}

void CQuavoro3Dlg::dropEvent(QDropEvent* e) {
    qDebug() << "dropEvent";
    const QList<QUrl> urls = e->mimeData() ? e->mimeData()->urls() : QList<QUrl>();
    e->acceptProposedAction();
    if (RefuseWhileSongBusy())
        return;
    if (!AskUserToSaveProject())
        return;
    const CDropTarget target = ClassifyDrop(urls);
    switch (target.m_eKind) {
    case CDropTarget::Song:
        openWithinFrame(target.m_csPath, OpenAsSong);
        return;
    case CDropTarget::Project:
        openWithinFrame(target.m_csPath, OpenAsProject);
        return;
    case CDropTarget::NotOneFile:
    case CDropTarget::NoExtension:
    case CDropTarget::Unsupported:
        break;
    }
    // Nothing is opened: the project keeps its mark.
    MsgBoxF(g_csQVProductName, DropRefusalText(target), QMessageBox::Ok);
    ShowFileStats();
}
