// The shell buttons and their menu items: folder options, rip CD, save, save as,
// a new instance, and the eject. (The equaliser and vocal reduction live with the
// engine.)
#include "app/quavoro3dlg.h"

#include "app/defaultfilelocationsdlg.h"
#include "media/cdvolumes.h"
#include "media/quavororipcdtrackdlg.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>

void CQuavoro3Dlg::on_optionsButton_clicked() {
    qDebug() << "on_optionsButton_clicked";
    // Parentless: a top-level dialog of its own.
    auto* dialog = new CDefaultFileLocationsDlg(nullptr);
    dialog->exec();
    delete dialog;
}

void CQuavoro3Dlg::on_ripButton_clicked() {
    qDebug() << "on_ripButton_clicked";
    RunRipCDCommand(this);
}

void CQuavoro3Dlg::on_saveButton_clicked() {
    qDebug() << "on_saveButton_clicked";
    // Without a song there is nothing to save: no question, no file.
    if (!m_cAppFilePaths.IsSetAudioCopy())
        return;
    SaveProject(false);
}

void CQuavoro3Dlg::on_saveAsButton_clicked() {
    qDebug() << "on_saveAsButton_clicked";
    if (!m_cAppFilePaths.IsSetAudioCopy())
        return;
    SaveProject(true);
}

void CQuavoro3Dlg::on_createNewInstance() {
    qDebug() << "on_createNewInstance";
    // The path is the program itself, never a command line to split.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

void CQuavoro3Dlg::on_ejectCDButton_clicked() {
    qDebug() << "on_ejectCDButton_clicked";
    ejectAudioCD();
}
