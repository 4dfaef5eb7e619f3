// The close operation.
#include "app/quavoro3dlg.h"

#include "engine/diracbass.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>

void CQuavoro3Dlg::on_closeButton_clicked() {
    qDebug() << "CQuavoro3Dlg::on_closeButton_clicked";
    // An export or import in progress reads the song: quitting waits until it ends.
    if (RefuseWhileSongBusy())
        return;
    if (!AskUserToSaveProject())
        return;
    if (m_pcdbPlayer)
        m_pcdbPlayer->CloseAudioFile();
    qDebug() << "CQuavoro3Dlg::on_closeButton_clicked 2";
    QCoreApplication::exit(0);
}

void CQuavoro3Dlg::closeEvent(QCloseEvent* e) {
    // The window stays; only the close operation ends the program, after its question.
    e->ignore();
    on_closeButton_clicked();
}
