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

void CQuavoro3Dlg::EndOnSignal(int nSignal) {
    qDebug() << "CQuavoro3Dlg::EndOnSignal" << nSignal;
    if (m_bEnding)
        return;
    m_bEnding = true;
    // Nobody is there to answer: writing over the project unasked could lose what the
    // user kept on purpose, so the changes are given up as after "No".
    if (!IsProjectSaved())
        qWarning() << "ending on signal" << nSignal
                   << "with unsaved changes: they are not saved, the project file stays as "
                      "it was last saved";
    // An open, import or export in progress still uses the song; the engine's teardown
    // closes it once that has unwound.
    if (m_pcdbPlayer && !IsSongBusy())
        m_pcdbPlayer->CloseAudioFile();
    // Every loop ends, modal ones too, and one that starts now returns at once: what
    // ran under a dialog unwinds as after its Cancel, and main runs the teardown.
    QCoreApplication::exit(0);
}

void CQuavoro3Dlg::closeEvent(QCloseEvent* e) {
    // The window stays; only the close operation ends the program, after its question.
    e->ignore();
    on_closeButton_clicked();
}
