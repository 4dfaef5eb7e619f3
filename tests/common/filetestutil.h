#pragma once
// Small file checks shared by tests.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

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
