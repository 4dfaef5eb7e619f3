#pragma once
// A disk that really fills up, for the full-disk tests: a tmpfs of a few hundred KB
// mounted at a folder. The mount lives in a mount namespace of the test's own (taken by
// the thread that makes the first SmallDisk, with the processes it starts later), so it
// never shows outside the test and goes with it however the test ends. Mounting needs
// the right to (CI runs as root); where it is not given, mounted() is false and the test
// skips. Linux only. GUI thread.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

class SmallDisk {
public:
    // Mounts a tmpfs of kilobytes KB at folder (made when missing).
    SmallDisk(const QString& folder, int kilobytes) : m_folder(folder) {
        if (!ownMountNamespace() || !QDir().mkpath(folder))
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        m_bMounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                             MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (m_bMounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_bMounted; }
    QString path() const { return m_folder; }

    // Fills the disk with a file named name until only bytesLeft are free (so the next
    // write that needs more gets part of the way). True when that many are left.
    bool fillAllBut(const QString& name, qint64 bytesLeft) const {
        QFile file(m_folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const qint64 fill = freeBytes() - bytesLeft;
        if (fill < 0 || file.write(QByteArray(fill, 'f')) != fill || !file.flush())
            return false;
        file.close();
        return freeBytes() == bytesLeft;
    }

    qint64 freeBytes() const {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(m_folder).constData(), &st) != 0)
            return -1;
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }

private:
    static bool ownMountNamespace() {
        // Mounts made after this stay in the new namespace (nothing flows back).
        static const bool own = ::unshare(CLONE_NEWNS) == 0 &&
                                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return own;
    }

    QString m_folder;
    bool m_bMounted = false;
};
