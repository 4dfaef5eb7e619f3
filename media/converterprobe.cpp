#include "media/converterprobe.h"

#include "base/datafolders.h"
#include "base/globals.h"
#include "media/converter.h"
#include "media/converterprocess.h"

#include <QDebug>
#include <QFile>
#include <QProcess>

namespace {
constexpr int kProbeTimeoutMs = 30000;

// Runs the converter with "-i" and the path; returns its error output up to the first NUL.
QString describe(const QString& path) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    EndWithThisProgram(process);
    process.start(ConverterProgram(), {QStringLiteral("-i"), AbsoluteMediaPath(path)},
                  QIODevice::ReadWrite);
    if (!process.waitForStarted(kProbeTimeoutMs))
        return QString();
    if (!process.waitForFinished(kProbeTimeoutMs)) {
        process.kill();
        process.waitForFinished(kProbeTimeoutMs);
    }
    QByteArray bytes = process.readAllStandardError();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}
} // namespace

bool GetVideoDuration(const QString& path, double* seconds) {
    const QString record = QLatin1Char('"') + ConverterProgram() + QStringLiteral("\" -i \"") +
                           AbsoluteMediaPath(path) + QLatin1Char('"');
    const QString script =
        GetDefaultFilePath(QStringLiteral("Temp")) + QStringLiteral("/VSCmdTmp.bat");
    // A record only, written without a line end; a failure to write it does not matter.
    QFile file(script);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(record.toUtf8());
    file.close();

    g_csCommandOutput = describe(path);
    return ParseDurationText(g_csCommandOutput, seconds);
}

int getBitRate(const QString& path) {
    const QString text = describe(path);
    qDebug() << "getBiRate" << text;
    return ParseBitrateText(text);
}
