// The recent-files popup of the open button.
#include "app/quavoro3dlg.h"

#include "base/recentfiles.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QMenu>

void CQuavoro3Dlg::ShowRecentFilesMenu() {
    qDebug() << "ShowRecentFilesMenu";
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("recentFilesMenu"));
    const int count = m_pRecentFiles ? m_pRecentFiles->GetCount() : 0;
    qDebug() << count;
    QAction* heading = menu.addAction(QStringLiteral("Recently Opened Files"));
    heading->setEnabled(false);
    menu.addSeparator();
    for (int i = 0; i < count; ++i) {
        QAction* item = menu.addAction(m_pRecentFiles->GetAt(i));
        item->setData(i);
    }
    connect(&menu, &QMenu::triggered, this, &CQuavoro3Dlg::OnMenuRecentFiles);
    menu.exec(QCursor::pos());
}

void CQuavoro3Dlg::OnMenuRecentFiles(QAction* action) {
    qDebug() << "OnMenuRecentFiles";
    if (!action || !m_pRecentFiles || !action->data().isValid())
        return;
    if (RefuseWhileSongBusy())
        return;
    const QString path = m_pRecentFiles->GetAt(action->data().toInt());
    if (!AskUserToSaveProject())
        return;
    // An entry whose file went away is opened as a song by its old path, so the user
    // is told "File Not Found" with the path; the refused open changes nothing, and
    // the list drops the entry at its next purge.
    if (path.isEmpty()) {
        openWithinFrame(action->text(), OpenAsSong);
        return;
    }
    openWithinFrame(path, OpenByName);
}
