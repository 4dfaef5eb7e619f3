#include "base/logging.h"

#include <QByteArray>
#include <QMutex>

#include <cstdio>
#include <cstdlib>

namespace {
QMutex g_logLock;
FILE* logfile = nullptr; // guarded by g_logLock
} // namespace

void myMessageOutput(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const char* form = nullptr;
    switch (type) {
    case QtDebugMsg:
        form = "Debug: %s\n";
        break;
    case QtWarningMsg:
        form = "Warning: %s\n";
        break;
    case QtCriticalMsg:
        form = "Critical: %s\n";
        break;
    case QtFatalMsg:
        form = "Fatal: %s\n";
        break;
    default:
        return;
    }
    const QByteArray bytes = text.toUtf8();
    QMutexLocker lock(&g_logLock);
    FILE* out = logfile ? logfile : stderr;
    std::fprintf(out, form, bytes.constData());
    // Flushed per line so the last lines are on disk when the process aborts.
    std::fflush(out);
    if (type == QtFatalMsg)
        std::abort();
}

bool isLoggingEnabled() {
    QMutexLocker lock(&g_logLock);
    return logfile != nullptr;
}

QString logFileName(const QDateTime& when) {
    return when.toString(QStringLiteral("MM.dd.yyyy_h:m:s")) + QStringLiteral(".txt");
}

QString openLogFile(const QString& logsDir, const QDateTime& when) {
    const QString path = logsDir + QLatin1Char('/') + logFileName(when);
    std::printf("logfile - %s\n", path.toUtf8().constData());
    std::fflush(stdout);
    // Append: a second switch-on within the same second keeps the first file's lines.
    FILE* f = std::fopen(path.toUtf8().constData(), "a");
    if (!f)
        return QString();
    QMutexLocker lock(&g_logLock);
    if (logfile)
        std::fclose(logfile);
    logfile = f;
    return path;
}

void closeLogFile() {
    QMutexLocker lock(&g_logLock);
    if (logfile) {
        std::fclose(logfile);
        logfile = nullptr;
    }
}
