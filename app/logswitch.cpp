// The user's logging switch (window shortcut Alt+Shift+L).
#include "app/quavoro3dlg.h"
#include "base/datafolders.h"
#include "base/logging.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>

void setLoggingEnabled(bool enable) {
    qDebug() << "setLoggingEnabled" << (enable ? "true" : "false");
    if (!enable) {
        QMessageBox::information(nullptr, QStringLiteral("Logging"),
                                 QStringLiteral("Logging has been turned off"), QMessageBox::Ok);
        closeLogFile();
        return;
    }
    const QString dataDir = GetAppDataDirectory(QStringLiteral("Quavoro 3"));
    const bool made = QDir(dataDir).mkdir(QStringLiteral("logs"));
    qDebug() << "Logging: creating dir " << QFileInfo(dataDir).absoluteFilePath() << "ret:" << made;
    const QString logsDir = dataDir + QStringLiteral("/logs");
    std::printf("logdir str=%s\n", logsDir.toUtf8().constData());
    std::fflush(stdout);
    if (!QFileInfo(logsDir).isDir())
        return;
    // Open first, so the box never claims logging that is not happening.
    if (openLogFile(logsDir, QDateTime::currentDateTime()).isEmpty()) {
        QMessageBox::information(nullptr, QStringLiteral("Logging"),
                                 QStringLiteral("Logging could not be enabled: the log file "
                                                "cannot be opened in\n\n   %1")
                                     .arg(logsDir),
                                 QMessageBox::Ok);
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Logging"),
                             QStringLiteral("Logging has been enabled"), QMessageBox::Ok);
}

void toggleLogging() {
    setLoggingEnabled(!isLoggingEnabled());
}

void CQuavoro3Dlg::toggleLog() {
    qDebug() << "toggle logging";
    toggleLogging();
}
