#include "base/globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QSettings* g_settings = nullptr;
const QString g_csQVProductName = QStringLiteral("Quavoro");
QString g_csAppPath;
QString g_csINIPath;
QString g_csFFMpegExe;
QString g_csFFPlayExe;
QString g_csFFMpegAud;
QString g_csFAACExe;
QString g_csGuidePath;
QString g_csCommandOutput;
QString g_csEQPreset;
bool g_bDisableAllTimers = false;

int g_argc = 0;
char** g_argv = nullptr;

QString ProgramDirectory() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ResolveToolPath(const QString& configured) {
    if (configured.isEmpty() || QFileInfo(configured).isAbsolute())
        return configured;
    return QDir::cleanPath(ProgramDirectory() + QLatin1Char('/') + configured);
}
