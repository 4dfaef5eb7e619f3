#include "base/recentfiles.h"

#include "base/datafolders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

bool RecentEntryExists(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool CRecentFiles::Create(const QString& name) {
    bool ok = false;
    QString folder = GetAppDataDirectory(name, &ok);
    if (!ok)
        return false;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    m_csListPath = folder + QStringLiteral("/recent.lst");
    // Private to this process: instances share the list, never a half-written file.
    m_csTempPath = folder + QStringLiteral("/recent.tmp.") + QString::number(::getpid());
    qDebug() << m_csTempPath;
    Purge(QString());
    return true;
}

bool CRecentFiles::CreateIfItDoesNotExist() {
    qDebug() << "CRecentFiles::CreateIfItDoesNotExist";
    if (m_csListPath.isEmpty())
        return true;
    if (QFile::exists(m_csListPath)) {
        qDebug() << "CRecentFiles::CreateIfItDoesNotExist create ok";
        return false;
    }
    QFile f(m_csListPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qDebug() << "CRecentFiles::CreateIfItDoesNotExist create error";
    return true;
}

bool CRecentFiles::readLines(QStringList& lines, int maxLines) const {
    lines.clear();
    QFile f(m_csListPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    while (!f.atEnd() && (maxLines < 0 || lines.size() < maxLines)) {
        QByteArray line = f.readLine(); // whole line, whatever its length
        const int lf = line.lastIndexOf('\n');
        if (lf >= 0)
            line.truncate(lf);
        lines << QString::fromUtf8(line);
    }
    return true;
}

void CRecentFiles::rewrite(const QStringList& entries) const {
    QByteArray content;
    for (const QString& e : entries)
        content += e.toUtf8() + '\n';
    // A list that would stay as it is is left alone: every start purges it, and a
    // synced rewrite there is a wait on the disk before the window shows.
    {
        QFile current(m_csListPath);
        if (current.open(QIODevice::ReadOnly) && current.size() == content.size() &&
            current.readAll() == content)
            return;
    }
    QFile tmp(m_csTempPath);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // A full disk must not put a short list in place of the whole one.
    const bool written = tmp.write(content) == content.size() && tmp.flush() &&
                         tmp.size() == content.size() && ::fdatasync(tmp.handle()) == 0;
    tmp.close();
    if (!written || std::rename(QFile::encodeName(m_csTempPath).constData(),
                                QFile::encodeName(m_csListPath).constData()) != 0) {
        // The list keeps its old content; nothing of the user's work is in it.
        qWarning() << "CRecentFiles: cannot write" << m_csTempPath;
        QFile::remove(m_csTempPath);
    }
}

void CRecentFiles::Purge(const QString& path) {
    if (CreateIfItDoesNotExist())
        return;
    QStringList lines;
    if (!readLines(lines, kMaxEntries))
        return;
    QStringList kept;
    for (const QString& line : lines)
        if (line != path && RecentEntryExists(line))
            kept << line;
    rewrite(kept);
}

void CRecentFiles::Insert(const QString& path) {
    CreateIfItDoesNotExist();
    Purge(path);
    QStringList lines;
    if (!readLines(lines, kMaxEntries - 1))
        return;
    QStringList entries;
    if (RecentEntryExists(path))
        entries << path;
    for (const QString& line : lines)
        if (RecentEntryExists(line))
            entries << line;
    rewrite(entries);
}

int CRecentFiles::GetCount() {
    if (CreateIfItDoesNotExist())
        return 0;
    Purge(QString());
    QStringList lines;
    if (!readLines(lines, -1))
        return 0;
    return int(lines.size());
}

QString CRecentFiles::GetAt(int index) {
    if (CreateIfItDoesNotExist() || index < 0)
        return QString();
    QStringList lines;
    if (!readLines(lines, index + 1) || lines.size() <= index)
        return QString();
    const QString entry = lines.at(index);
    return RecentEntryExists(entry) ? entry : QString();
}
