// Start-up configuration: data folder tree, default configuration file, loading.
#include "app/quavoro3dlg.h"
#include "base/configfile.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "engine/eqdlg.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QProcess>
#include <QSettings>

#include <cstdio>
#include <sys/stat.h>

namespace {
// Created under the data folder on every check; mkdir on a folder that already exists just fails,
// so repeated starts do no harm.
const char* const kSubFolders[] = {"audio", "project", "export", "sniffer", "temp"};
const QString kAppFolder = QStringLiteral("Quavoro 3");

// Only one level is made (mkdir, not mkpath), so dataDir must exist first;
// checkConfigAndDirStructures creates it beforehand.
void makeSubFolders(const QString& dataDir) {
    for (const char* name : kSubFolders)
        QDir(dataDir).mkdir(QLatin1String(name));
}
} // namespace

void CQuavoro3Dlg::checkConfigAndDirStructures() {
    qDebug() << "checkConfigAndDirStructures()";
    const QString dataDir = GetAppDataDirectory(kAppFolder);
    qDebug() << dataDir;
    const QByteArray p = dataDir.toUtf8();
    struct stat st;
    const bool exists = ::stat(p.constData(), &st) == 0;
    // The marker printed to stdout: 1 when the data folder had to be created, 2 when it was
    // already there.
    int branch = 2;
    if (!exists) {
        branch = 1;
        ::mkdir(p.constData(), 0700);
    }
    // 0 when the folder was set to owner-only access (0700), else -1; printed after the branch and
    // the path.
    const int rc = ::chmod(p.constData(), 0700) == 0 ? 0 : -1;
    std::printf("%d#####%s %d\n", branch, p.constData(), rc);
    std::fflush(stdout);
    makeSubFolders(dataDir);
}

// loadConfig calls this only when no ini file is found; it re-applies 0700 to the data folder and
// always prints branch 1.
void CQuavoro3Dlg::createDefaultConfig(const QString& path) {
    qDebug() << "createDefaultConfig path = " << path;
    const QString dataDir = GetAppDataDirectory(kAppFolder);
    qDebug() << "strThePathTmp = " << dataDir;
    const int rc = ::chmod(dataDir.toUtf8().constData(), 0700) == 0 ? 0 : -1;
    std::printf("1#####%s %d\n", dataDir.toUtf8().constData(), rc);
    std::fflush(stdout);
    // A failed write is only logged, and loadConfig then opens the settings on a missing file.
    if (!WriteDefaultConfig(path, dataDir))
        qWarning() << "createDefaultConfig: cannot write" << path;
}

bool CQuavoro3Dlg::loadConfig(int argc, char** argv) {
    qDebug() << "Load config";
    // Prints the first argument, or an empty string when there is none or argv is null.
    std::printf("Command-line: \"%s\"\n", argc >= 2 && argv ? argv[1] : "");
    std::fflush(stdout);
    const QString dataDir = GetAppDataDirectory(kAppFolder);
    g_csAppPath = argc >= 1 && argv ? QString::fromUtf8(argv[0]) : QString();
    g_csINIPath = dataDir + QStringLiteral("/Quavoro3.ini");
    qDebug() << g_csINIPath;

    QFileInfo ini(g_csINIPath);
    // A dangling symbolic link also skips creation: exists() follows the link, isSymLink() does
    // not.
    if (!ini.exists() && !ini.isSymLink())
        createDefaultConfig(g_csINIPath);

    // Any earlier settings object is replaced, so pointers to the old one become invalid after a
    // second call.
    delete g_settings;
    g_settings = new QSettings(g_csINIPath, QSettings::IniFormat);
    if (g_settings->status() != QSettings::NoError) {
        // Keep what did not parse: the settings object rewrites the file on its first write.
        m_csConfigBackupPath = g_csINIPath + QStringLiteral(".bak");
        // QFile::copy does not overwrite, so an old backup is removed first; if the copy fails,
        // the cleared path records that no backup exists.
        QFile::remove(m_csConfigBackupPath);
        if (!QFile::copy(g_csINIPath, m_csConfigBackupPath))
            m_csConfigBackupPath.clear();
        QMessageBox::critical(nullptr, QStringLiteral("Quavoro 3"),
                              QStringLiteral("Error has occured during reading the .ini file. "
                                             "Can't continue."),
                              QMessageBox::Ok);
    }

    // The starting project is Untitled.qvp in the default project folder.
    m_cAppFilePaths.SetProjectPathFilenameExtension(GetDefaultFilePath(QStringLiteral("Project")) +
                                                    QStringLiteral("/Untitled.qvp"));

    // Tool paths come from the settings, the ini path and the program folder; each collected
    // message gets its own critical box.
    ToolSettings tools = ReadToolSettings(*g_settings, g_csINIPath, ProgramDirectory());
    g_csFFMpegExe = tools.ffmpegExe;
    g_csFFPlayExe = tools.ffplayExe;
    g_csFFMpegAud = tools.ffmpegAud;
    g_csFAACExe = tools.faacExe;
    qDebug() << g_csFFMpegExe;
    for (const QString& text : tools.messages)
        QMessageBox::critical(nullptr, QStringLiteral("Quavoro 3"), text, QMessageBox::Ok);

    g_csGuidePath = dataDir + QStringLiteral("/quickstartguide_v3");
    const QString appDir = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    qDebug() << "app dir = " << appDir;
    const QString unpacker = appDir + QStringLiteral("/primerdrop");
    qDebug() << "guide path = " << unpacker;
    // The guide unpacker runs only when it sits next to the executable, with its output forwarded
    // to this process's channels.
    if (QFileInfo::exists(unpacker)) {
        QProcess guide;
        guide.setProcessChannelMode(QProcess::ForwardedChannels);
        guide.start(unpacker, QStringList());
        // A hung unpacker must not block every start.
        if (!guide.waitForFinished(30000)) {
            // After kill, a further wait of up to one second lets the process be reaped before the
            // QProcess object is destroyed.
            guide.kill();
            guide.waitForFinished(1000);
        }
    }

    // Presets load only when the equaliser dialog already exists.
    if (m_pEQDlg)
        m_pEQDlg->LoadPresets();

    const ProxySetting proxy = ReadProxySetting(*g_settings);
    if (!proxy.warning.isEmpty())
        qWarning() << proxy.warning;
    if (proxy.set) {
        // proxy.type is cast straight to QNetworkProxy::ProxyType, so the stored number must be
        // one of that enum's values.
        QNetworkProxy np(static_cast<QNetworkProxy::ProxyType>(proxy.type), proxy.host, proxy.port,
                         proxy.user, proxy.password);
        // Applies to every later Qt network connection that does not set its own proxy.
        QNetworkProxy::setApplicationProxy(np);
    }
    // The result is always true, including after a settings read error.
    return true;
}
