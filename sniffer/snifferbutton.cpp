// The main window's way to the sniffer: the sniffer button and "Show Sniffer".
#include "app/quavoro3dlg.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "sniffer/captureaccess.h"
#include "sniffer/quavorosnifferwindow.h"

#include <QDebug>

void CQuavoro3Dlg::on_snifferButton_clicked() {
    qDebug() << "on_snifferButton_clicked";
    if (!m_pSnifferWindow) {
        QString refusal;
        if (RequestAuthorization(&refusal) != 0) {
            MsgBoxF(g_csQVProductName, refusal, QMessageBox::Ok);
            return;
        }
        m_pSnifferWindow = new QuavoroSnifferWindow(nullptr);
        QuavoroSnifferWindow* w = m_pSnifferWindow;
        connect(w, &QuavoroSnifferWindow::downloadFinished, this,
                &CQuavoro3Dlg::OnSnifferDownloadFinished);
        // Parentless: released with the main window.
        connect(this, &QObject::destroyed, [w] { delete w; });
    }
    m_pSnifferWindow->ShowCentredOver(this);
}

void CQuavoro3Dlg::OnSnifferDownloadFinished(QString path) {
    qDebug() << "OnSnifferDownloadFinished";
    if (!AskUserToSaveProject())
        return;
    SetProjectSaved(true, SaveForUndoNone);
    OpenUserSelectedFile(path);
    SetGUIStates();
    ShowFileStats();
    on_playButton_clicked();
}
