#pragma once
// Small file checks shared by tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Permission bits of the path (links followed), -1 when it cannot be queried.
inline int ModeOf(const QString& path) {
    struct stat st;
    if (::stat(path.toUtf8().constData(), &st) != 0)
        return -1;
    return st.st_mode & 07777;
}

inline QByteArray ReadAllBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Descriptors of this process open on removed files whose path starts with prefix (a
// clean absolute path; the whole path of one file matches that file alone).
inline int OpenRemovedFiles(const QString& prefix) {
    const QByteArray start = QFile::encodeName(prefix);
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        const QByteArray link(target, length > 0 ? int(length) : 0);
        if (link.startsWith(start) && link.endsWith(" (deleted)"))
            ++n;
    }
    return n;
}
