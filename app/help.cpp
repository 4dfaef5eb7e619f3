// The help popup, the help pages, the quick-start guide and the About box.
#include "app/quavoro3dlg.h"

#include "app/aboutdlg.h"
#include "app/helplinks.h"
#include "base/globals.h"

#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

void CQuavoro3Dlg::on_helpButton_clicked() {
    qDebug() << "on_helpButton_clicked";
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("helpPopup"));
    menu.addAction(QStringLiteral("Quick Start Guide"), this, &CQuavoro3Dlg::OnMenuHelpQsg);
    menu.addAction(QStringLiteral("Training Videos"), this, &CQuavoro3Dlg::OnMenuHelpTv);
    menu.addAction(QStringLiteral("Help Desk"), this, &CQuavoro3Dlg::OnMenuHelpHd);
    menu.addAction(QStringLiteral("About"), this, &CQuavoro3Dlg::OnMenuHelpAbout);
    menu.exec(QCursor::pos());
}

void CQuavoro3Dlg::OnMenuHelpQsg() {
    qDebug() << "OnMenuHelpQsg";
    // The folder is tested, not its page: a guide being unpacked is still offered.
    if (!g_csGuidePath.isEmpty() && QFileInfo::exists(g_csGuidePath)) {
        // fromLocalFile keeps blanks, "#", "?" and "%" in the path as part of it.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(g_csGuidePath).absoluteFilePath() +
                                                      QStringLiteral("/index.html")));
    } else {
        QDesktopServices::openUrl(QUrl(QStringLiteral(QUAVORO_HOME_PAGE)));
    }
}

void CQuavoro3Dlg::OnMenuHelpTv() {
    qDebug() << "OnMenuHelpTv";
    QDesktopServices::openUrl(QUrl(QStringLiteral(QUAVORO_TRAINING_PAGE)));
}

void CQuavoro3Dlg::OnMenuHelpHd() {
    qDebug() << "OnMenuHelpHd";
    QDesktopServices::openUrl(QUrl(QStringLiteral(QUAVORO_HELP_DESK_PAGE)));
}

void CQuavoro3Dlg::OnMenuHelpAbout() {
    qDebug() << "OnMenuHelpAbout";
    auto* about = new CQuavoroAboutDlg(nullptr);
    about->exec();
    delete about;
}
