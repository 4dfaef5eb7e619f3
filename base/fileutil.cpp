#include "base/fileutil.h"

#include <QByteArray>
#include <QDebug>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool statRegular(const QString& path, qint64* size) {
    struct stat st;
    const QByteArray p = path.toUtf8();
    if (::stat(p.constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) || st.st_size == 0)
        return false;
    if (size)
        *size = static_cast<qint64>(st.st_size);
    return true;
}
} // namespace

bool FileExists(const QString& path) {
    return statRegular(path, nullptr);
}

qint64 FileSize(const QString& path) {
    qint64 size = 0;
    return statRegular(path, &size) ? size : 0;
}

void WriteStringToFile(const QString& path, const QString& text) {
    FILE* f = std::fopen(path.toUtf8().constData(), "wb");
    if (!f)
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
    std::fputc('\n', f);
    std::fclose(f);
}

void ReplaceInvalidFileNameCharacters(QString& name) {
    static const char bad[] = {'\\', '/', ':', '*', '?', '"', '<', '>', '|'};
    for (char c : bad)
        name.replace(QChar(c), QChar('-'));
}

QString HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return QString::fromUtf8(home);
    if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return QString::fromUtf8(pw->pw_dir);
    return QString();
}

QString GetAppSupportDirectory(const QString& name) {
    return HomeDirectory() + QStringLiteral("/Library/Application Support/") + name;
}

bool IsRootDrivePath(const QString& path) {
    qDebug() << "IsRootDrivePath" << path << path.left(3);
    if (path.size() != 3)
        return false;
    const QChar c0 = path.at(0);
    return c0.unicode() < 128 && std::isalpha(c0.toLatin1()) && path.at(1) == QLatin1Char(':') &&
           (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
}

void AdjustRootDrivePath(QString& path) {
    if (path.size() == 2 && path.at(0).unicode() < 128 && std::isalpha(path.at(0).toLatin1()) &&
        path.at(1) == QLatin1Char(':'))
        path += QLatin1Char('/');
}

bool DirectoryExists(const QString& path) {
    const bool root = IsRootDrivePath(path);
    qDebug() << "DirectoryExists" << path << root;
    QString p = path;
    if (!root && p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    struct stat st;
    return ::stat(p.toUtf8().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

float** myAllocateAudioBuffer(int channels, int frames) {
    if (channels <= 0 || frames < 0)
        return nullptr;
    float** buffer = new float*[channels];
    for (int c = 0; c < channels; ++c)
        buffer[c] = new float[frames]();
    return buffer;
}

void myDeallocateAudioBuffer(float** buffer, int channels) {
    if (!buffer)
        return;
    for (int c = 0; c < channels; ++c)
        delete[] buffer[c];
    delete[] buffer;
}

bool CopyRangeInKernel(int fdIn, qint64 inOffset, int fdOut, qint64 outOffset, qint64 count) {
    bool kernel = true;
    std::vector<char> buffer;
    while (count > 0) {
        if (kernel) {
            off64_t in = inOffset, out = outOffset;
            const ssize_t n = ::copy_file_range(
                fdIn, &in, fdOut, &out, size_t(std::min<qint64>(count, qint64(1) << 30)), 0);
            if (n > 0) {
                inOffset += n;
                outOffset += n;
                count -= n;
                continue;
            }
            if (n == 0)
                return false; // the source ended early
            if (errno == EINTR)
                continue;
            // Not across these file systems (or not at all): copy through a buffer.
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
                return false;
            kernel = false;
            buffer.resize(1 << 20);
        }
        const ssize_t got =
            ::pread(fdIn, buffer.data(), size_t(std::min<qint64>(count, qint64(buffer.size()))),
                    off_t(inOffset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::pwrite(fdOut, buffer.data() + done, size_t(got - done), off_t(outOffset + done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
        inOffset += got;
        outOffset += got;
        count -= got;
    }
    return true;
}

bool CopyFileInKernel(const QString& source, const QString& target, QString* errorText,
                      const std::function<bool(qint64, qint64)>& progress) {
    auto fail = [&](const QString& why) {
        if (errorText)
            *errorText = why + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    if (source.isEmpty() || target.isEmpty()) {
        errno = ENOENT;
        return fail(QStringLiteral("No file to copy"));
    }
    const int in = ::open(source.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(source);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        errno = EINVAL;
        return fail(source);
    }
    const int out = ::open(target.toUtf8().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return fail(target);
    }
    // Only a target with content is truncated: a truncation marks the file for writing
    // out at its close (ext4's guard for files replaced in place), and then the next sync
    // of any small file waits until the whole copy is on the disk.
    struct stat outSt {};
    if (::fstat(out, &outSt) != 0 || (outSt.st_size > 0 && ::ftruncate(out, 0) != 0)) {
        const int savedErrno = errno;
        ::close(out);
        ::close(in);
        errno = savedErrno;
        return fail(target);
    }
    bool ok = ::ioctl(out, FICLONE, in) == 0;
    if (!ok) {
        const qint64 size = qint64(st.st_size);
        constexpr qint64 kBlock = qint64(64) << 20;
        ok = true;
        for (qint64 done = 0; ok && done < size;) {
            const qint64 n = std::min(kBlock, size - done);
            ok = CopyRangeInKernel(in, done, out, done, n);
            done += n;
            if (ok && progress && !progress(done, size)) {
                errno = ECANCELED;
                ok = false;
            }
        }
    }
    const int savedErrno = errno;
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok) {
        errno = savedErrno ? savedErrno : EIO;
        return fail(target);
    }
    return true;
}
