/*
 * Starts xdg-open on an absolute path, detached. It reports only whether the process started, not
 * whether the file opened.
 */
#include "platform/textopener.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

bool PlatformOpenTextFile(const QString& absolutePath) {
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath))
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    return QProcess::startDetached(opener, {absolutePath});
}
