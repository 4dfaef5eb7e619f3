#include "media/converterprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

void EndWithThisProgram(QProcess& process) {
#ifdef Q_OS_LINUX
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program died before the request was made: nothing will send the signal.
        if (::getppid() != parent)
            ::_exit(127);
    });
#else
    Q_UNUSED(process);
#endif
}

QString CreateConverterOutputFile(const QString& dest, QString* errorText) {
    const QFileInfo info(dest);
    const QString suffix = info.suffix();
    const QString head = info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() +
                         QStringLiteral(".part-");
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString why;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString random;
        for (int i = 0; i < 6; ++i)
            random += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
        const QString path =
            head + random + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        QFile file(path);
        // NewOnly fails on any existing name, so a user's file is never taken.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        why = file.errorString();
        if (file.exists() || QFileInfo(path).isSymLink())
            continue;
        break;
    }
    if (errorText)
        *errorText = why;
    return QString();
}

bool PutConverterOutputInPlace(const QString& written, const QString& dest, QString* errorText) {
    // rename() replaces the destination atomically; QFile::rename would refuse an existing one.
    const QByteArray from = QFile::encodeName(written);
    const QByteArray to = QFile::encodeName(dest);
    if (std::rename(from.constData(), to.constData()) == 0)
        return true;
    if (errorText)
        *errorText = qt_error_string(errno);
    return false;
}
