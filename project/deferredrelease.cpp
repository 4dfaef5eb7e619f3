#include "project/deferredrelease.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <utility>
#include <vector>

namespace {
int s_scopes = 0;
std::vector<int> s_held; // descriptors of removed files, while a scope lives
} // namespace

CDeferredStorageRelease::CDeferredStorageRelease() {
    ++s_scopes;
}

CDeferredStorageRelease::~CDeferredStorageRelease() {
    if (--s_scopes > 0 || s_held.empty())
        return;
    // Nothing waits for the thread: at the program's end the kernel closes what is left.
    std::thread([held = std::move(s_held)] {
        for (const int fd : held)
            ::close(fd);
    }).detach();
    s_held.clear();
}

bool RemoveFileLater(const QString& path) {
    if (s_scopes <= 0)
        return QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    // Links are not followed, and a FIFO does not block the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return QFile::remove(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QFile::remove(path);
    }
    if (::unlink(name.constData()) != 0) {
        ::close(fd);
        return false;
    }
    s_held.push_back(fd);
    return true;
}
