#include "media/cdrunfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char kPrefix[] = "AudioCD-";
const char kLockName[] = "/.lock";

QByteArray lockPath(const QString& folder) {
    return QFile::encodeName(folder + QLatin1String(kLockName));
}

} // namespace

CdRunFolder::~CdRunFolder() {
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString CdRunFolder::Path(const QString& tempFolder, QString* error) {
    if (!m_path.isEmpty())
        return m_path;
    const QString temp = QDir::cleanPath(tempFolder);
    QString why = QStringLiteral("the Temp folder can not be made");
    if (QDir().mkpath(temp)) {
        // Made under a hidden name with its lock taken, then renamed: under its own name
        // a folder always has a held lock, so a start that cleans up never takes it for
        // one of a run that ended. A clash (another run's cleaning got there first)
        // starts again under a new name.
        for (int attempt = 0; attempt < 8 && m_path.isEmpty(); ++attempt) {
            const QString token =
                QStringLiteral("%1-%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
            const QString staging = temp + QStringLiteral("/.") + QLatin1String(kPrefix) + token;
            const QString final = temp + QLatin1Char('/') + QLatin1String(kPrefix) + token;
            if (!QDir().mkdir(staging)) {
                why = QStringLiteral("%1 can not be made").arg(staging);
                continue;
            }
            const int fd = ::open(lockPath(staging).constData(),
                                  O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                ::rename(QFile::encodeName(staging).constData(),
                         QFile::encodeName(final).constData()) == 0) {
                m_path = final;
                m_lockFd = fd;
                break;
            }
            why = QStringLiteral("%1 can not be made: %2")
                      .arg(final, QString::fromLocal8Bit(std::strerror(errno)));
            if (fd >= 0)
                ::close(fd);
            QDir(staging).removeRecursively();
        }
    }
    if (m_path.isEmpty() && error)
        *error = why;
    return m_path;
}

int RemoveEndedAudioCDFolders(const QString& tempFolder) {
    const QDir temp(tempFolder);
    const QString prefix = QLatin1String(kPrefix);
    // Symbolic links are never followed: what they point to is no folder of ours.
    const QStringList names =
        temp.entryList({prefix + QLatin1Char('*'), QLatin1Char('.') + prefix + QLatin1Char('*')},
                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    int removed = 0;
    for (const QString& name : names) {
        const QString folder = temp.filePath(name);
        const bool staging = name.startsWith(QLatin1Char('.'));
        const int fd = ::open(lockPath(folder).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            // No lock: a folder of a version before locks, or one being made this moment
            // (its lock not yet there), which is left to its maker.
            if (errno == ENOENT && !staging && QDir(folder).removeRecursively())
                ++removed;
            continue;
        }
        // Held: its run goes on. Free: its run has ended, however.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && QDir(folder).removeRecursively())
            ++removed;
        ::close(fd);
    }
    return removed;
}
