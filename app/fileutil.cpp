/*
 * Implements the file helpers with POSIX calls: stat for files and folders, stdio for writing, and
 * getenv or getpwuid for the home folder. Every path reaches the system as UTF-8 from the QString.
 * The drive-letter helpers only check characters and never map them to a real drive.
 */
#include "app/fileutil.h"

#include <QByteArray>
#include <QDebug>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Used by FileExists and FileSize. A missing, non-regular or empty file fails alike, so FileSize
// gives 0 in all three cases. The size is written only on success.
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
    // "wb" truncates an existing file; an open failure returns without notice.
    FILE* f = std::fopen(path.toUtf8().constData(), "wb");
    if (!f)
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
    std::fputc('\n', f);
    std::fclose(f);
}

void ReplaceInvalidFileNameCharacters(QString& name) {
    // Each of these is replaced in place by '-', for example "a/b:c" becomes "a-b-c".
    static const char bad[] = {'\\', '/', ':', '*', '?', '"', '<', '>', '|'};
    for (char c : bad)
        name.replace(QChar(c), QChar('-'));
}

QString HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return QString::fromUtf8(home);
    // Falls back to the account's password entry. When both fail the result is empty, and
    // GetAppSupportDirectory then yields a path starting at "/Library".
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
    // The ASCII test before isalpha keeps non-Latin characters out of the C call. For example,
    // "C:/" passes and "é:/" fails.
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
    // Only a backslash is chopped; a trailing forward slash goes to stat as is, which accepts it
    // for a folder.
    if (!root && p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    struct stat st;
    return ::stat(p.toUtf8().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

float** myAllocateAudioBuffer(int channels, int frames) {
    if (channels <= 0 || frames < 0)
        return nullptr;
    // Each channel is a separate allocation, value-initialised to 0.0f. With zero frames the
    // arrays are empty but must still be freed.
    float** buffer = new float*[channels];
    for (int c = 0; c < channels; ++c)
        buffer[c] = new float[frames]();
    return buffer;
}

void myDeallocateAudioBuffer(float** buffer, int channels) {
    if (!buffer)
        return;
    // channels must be the count used at allocation, or arrays leak or are freed twice.
    for (int c = 0; c < channels; ++c)
        delete[] buffer[c];
    delete[] buffer;
}
