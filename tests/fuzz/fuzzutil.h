#pragma once
// Shared set-up of the fuzz targets: Qt without console noise and a private HOME, so
// readers that keep files in the data folder write only into a throw-away folder.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzutil {

inline void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Call once from LLVMFuzzerInitialize. Returns the private folder (also HOME).
inline QString setUp() {
    static int argc = 1;
    static char name[] = "quavoro-fuzz";
    static char* argv[] = {name, nullptr};
    qInstallMessageHandler(quiet);
    char tmpl[] = "/tmp/quavoro-fuzz.XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir)
        std::abort();
    ::setenv("HOME", dir, 1);
    static QCoreApplication app(argc, argv);
    // Each run leaves nothing behind.
    static const std::string keep(dir);
    std::atexit([] { QDir(QString::fromStdString(keep)).removeRecursively(); });
    return QString::fromLocal8Bit(dir);
}

inline bool writeFile(const QString& path, const uint8_t* data, size_t size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

} // namespace fuzzutil
