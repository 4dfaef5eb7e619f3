#include "core/savefile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
void setError(QString* errorText, const QString& text) {
    if (errorText)
        *errorText = text;
}
} // namespace

bool WriteWhole(QFileDevice& file, const QByteArray& bytes, QString* errorText) {
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            setError(errorText, file.errorString());
            return false;
        }
        written += n;
    }
    return true;
}

bool CommitSaveFileChecked(QSaveFile& file, qint64 expectedSize, QString* errorText) {
    auto fail = [&](const QString& why) {
        setError(errorText, why.isEmpty() ? QStringLiteral("Write error") : why);
        file.cancelWriting();
        return false;
    };
    if (!file.isOpen())
        return fail(file.errorString());
    if (!file.flush()) {
        // A flush the disk cut short says "Unknown error"; flushing the rest again gets
        // the system's reason (a full disk's "No space left on device").
        file.flush();
        return fail(file.errorString());
    }
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (file.size() != expectedSize)
        return fail(QStringLiteral("Only %1 of %2 bytes were written (disk full?)")
                        .arg(file.size())
                        .arg(expectedSize));
    // A full disk can show only when the file system allocates the blocks it held
    // back; the sync makes that happen before the rename, not after it.
    const int fd = file.handle();
    if (fd >= 0 && ::fdatasync(fd) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit()) {
        setError(errorText, file.errorString());
        return false;
    }
    return true;
}

bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* errorText) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(errorText, file.errorString());
        return false;
    }
    if (!WriteWhole(file, bytes, errorText)) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFileChecked(file, bytes.size(), errorText);
}
