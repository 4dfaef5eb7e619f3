// Shell logic without widgets: utilities, data folders, configuration file, logging.
#include "base/configfile.h"
#include "base/datafolders.h"
#include "base/fileutil.h"
#include "base/globals.h"
#include "base/logging.h"
#include "base/messageevent.h"
#include "common/filetestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestAppCore : public QObject {
    Q_OBJECT

private slots:
    void messageEventCopiesPayload() {
        int value = 42;
        MessageEvent e(QEvent::Type(PercentageEventType), reinterpret_cast<char*>(&value), 4);
        value = 7;
        QCOMPARE(e.m_nSize, 4);
        int copy = 0;
        std::memcpy(&copy, e.m_pData, 4);
        QCOMPARE(copy, 42);
        QCOMPARE(int(e.type()), 1203);
    }

    void messageEventWithoutPayload_data() {
        QTest::addColumn<bool>("nullData");
        QTest::addColumn<int>("size");
        QTest::newRow("null data") << true << 4;
        QTest::newRow("size 0") << false << 0;
        QTest::newRow("negative size") << false << -3;
    }
    void messageEventWithoutPayload() {
        QFETCH(bool, nullData);
        QFETCH(int, size);
        char buf[4] = {1, 2, 3, 4};
        MessageEvent e(QEvent::Type(PlayStateEventType), nullData ? nullptr : buf, size);
        QCOMPARE(e.m_nSize, 0);
        QVERIFY(e.m_pData == nullptr);
    }

    void fileTests() {
        QTemporaryDir dir;
        const QString empty = dir.filePath("empty");
        const QString full = dir.filePath("full");
        writeFile(empty, "");
        writeFile(full, "abc");
        QVERIFY(!FileExists(empty));
        QCOMPARE(FileSize(empty), qint64(0));
        QVERIFY(!FileExists(dir.path()));
        QCOMPARE(FileSize(dir.path()), qint64(0));
        QVERIFY(FileExists(full));
        QCOMPARE(FileSize(full), qint64(3));
        QVERIFY(!FileExists(dir.filePath("missing")));

        WriteStringToFile(full, QString());
        QCOMPARE(ReadAllBytes(full), QByteArray("\n"));
        WriteStringToFile(full, QStringLiteral("ä b"));
        QCOMPARE(ReadAllBytes(full), QByteArray("\xc3\xa4 b\n"));

        QVERIFY(DirectoryExists(dir.path()));
        QVERIFY(DirectoryExists(dir.path() + "\\"));
        QVERIFY(DirectoryExists(dir.path() + "/"));
        QVERIFY(!DirectoryExists(full));
    }

    // The copy replaces whatever the target held, whatever its length.
    void copyInKernelReplacesTheTarget_data() {
        QTest::addColumn<QByteArray>("target"); // "-": no target file
        QTest::addColumn<QByteArray>("source");
        const QByteArray song = QByteArray(200000, 'a') + QByteArray(5, 'z');
        QTest::newRow("no target") << QByteArray("-") << song;
        QTest::newRow("empty target") << QByteArray() << song;
        QTest::newRow("longer target") << QByteArray(300000, 'b') << song;
        QTest::newRow("shorter target") << QByteArray(10, 'c') << song;
        QTest::newRow("empty source over content") << QByteArray(1000, 'd') << QByteArray();
    }
    void copyInKernelReplacesTheTarget() {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, source);
        QTemporaryDir dir;
        const QString from = dir.filePath("source.wav");
        const QString to = dir.filePath("target.wav");
        writeFile(from, source);
        if (target != "-")
            writeFile(to, target);
        QString error;
        QVERIFY2(CopyFileInKernel(from, to, &error), qPrintable(error));
        QCOMPARE(ReadAllBytes(to), source);
        QCOMPARE(ReadAllBytes(from), source);
    }

    void fileNameCharacters_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("slash and colon") << "AC/DC: Live"
                                         << "AC-DC- Live";
        QTest::newRow("all nine") << "a\\b/c:d*e?f\"g<h>i|j"
                                  << "a-b-c-d-e-f-g-h-i-j";
        QTest::newRow("untouched") << "My song. (live) 2.wav"
                                   << "My song. (live) 2.wav";
    }
    void fileNameCharacters() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        ReplaceInvalidFileNameCharacters(in);
        QCOMPARE(in, out);
    }

    void rootDrivePaths() {
        QVERIFY(IsRootDrivePath("C:/"));
        QVERIFY(IsRootDrivePath("d:\\"));
        QVERIFY(!IsRootDrivePath("C:"));
        QVERIFY(!IsRootDrivePath("/ab"));
        QString p = "C:";
        AdjustRootDrivePath(p);
        QCOMPARE(p, QString("C:/"));
        p = "/home/x";
        AdjustRootDrivePath(p);
        QCOMPARE(p, QString("/home/x"));
    }

    void audioBufferIsZeroed() {
        float** b = myAllocateAudioBuffer(2, 16384);
        QVERIFY(b);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 16384; ++i)
                QCOMPARE(b[c][i], 0.0f);
        myDeallocateAudioBuffer(b, 2);
    }

    void dataFolderIsPrivate() {
        const QString home = QDir::homePath();
        bool ok = false;
        const QString path = GetAppDataDirectory("Quavoro 3", &ok);
        QVERIFY(ok);
        QCOMPARE(path, home + "/Quavoro 3");
        QCOMPARE(ModeOf(path), 0700);
        ::chmod(path.toUtf8().constData(), 0755);
        GetAppDataDirectory("Quavoro 3");
        QCOMPARE(ModeOf(path), 0700);
    }

    void dataFolderThatCannotBeMade() {
        // A file standing at the path is a failure, never a silent success.
        const QString blocker = QDir::homePath() + "/blocked";
        writeFile(blocker, "x");
        bool ok = true;
        GetAppDataDirectory("blocked", &ok);
        QVERIFY(!ok);
    }

    void homeFallsBackToAccount() {
        const QByteArray saved = qgetenv("HOME");
        qputenv("HOME", "");
        const QString home = HomeDirectory();
        qputenv("HOME", saved);
        QVERIFY(!home.isEmpty());
        QVERIFY(QFileInfo(home).isAbsolute());
    }

    void defaultConfigExactText() {
        const QByteArray expected = "[Quavoro%203]\n"
                                    "AudioFilePath=/home/ann/Quavoro 3/audio\n"
                                    "ProjectFilePath=/home/ann/Quavoro 3/project\n"
                                    "ExportFilePath=/home/ann/Quavoro 3/export\n"
                                    "SnifferFilePath=/home/ann/Quavoro 3/sniffer\n"
                                    "TempFilePath=/home/ann/Quavoro 3/temp\n"
                                    "FFMpegExe=./ffmpeg\n"
                                    "FFPlayExe=./ffmpeg\n"
                                    "FAACExe=./ffmpeg\n"
                                    "FFMpegAud=-ab 192k\n"
                                    "\n"
                                    "[EQPresets]\n"
                                    "Preset0=\\\"Reset\\\" 0 0 0 0 0 0 0 0 0\n"
                                    "Preset1=\\\"Volume +5\\\" 5 5 5 5 5 5 5 5 5\n"
                                    "Preset2=\\\"Volume +10\\\" 10 10 10 10 10 10 10 10 10\n"
                                    "Preset3=\\\"Classical\\\" 10 7 5 3 0 3 5 7 0\n"
                                    "Preset4=\\\"Rock\\\" 0 2 3 -1 -1 0 0 4 4\n"
                                    "Preset5=\\\"Acoustic\\\" 0 2 0 0 0 0 0 2 2\n"
                                    "Preset6=\\\"Vocal\\\" -2 2 6 6 -2 -2 -2 -2 -2\n"
                                    "Preset7=\\\"Bass\\\" 15 10 8 6 0 -3 -6 -8 -8\n";
        QCOMPARE(DefaultConfigText("/home/ann/Quavoro 3"), expected);
    }

    void defaultConfigReadsBack_data() {
        QTest::addColumn<QString>("dataDir");
        QTest::newRow("ascii") << "/home/ann/Quavoro 3";
        QTest::newRow("comma") << "/home/a,b/Quavoro 3";
        QTest::newRow("semicolon") << "/home/a;b/Quavoro 3";
        QTest::newRow("double quote") << "/home/a\"b/Quavoro 3";
        QTest::newRow("non-ascii") << QString::fromUtf8("/home/Zoë Ørsted/Quavoro 3");
        QTest::newRow("backslash and equals") << "/home/a\\b=c/Quavoro 3";
    }
    void defaultConfigReadsBack() {
        QFETCH(QString, dataDir);
        QTemporaryDir dir;
        const QString ini = dir.filePath("Quavoro3.ini");
        QVERIFY(WriteDefaultConfig(ini, dataDir));
        QCOMPARE(ModeOf(ini), 0600);
        QCOMPARE(ReadAllBytes(ini).count('\n'), 20);
        QSettings s(ini, QSettings::IniFormat);
        QCOMPARE(s.status(), QSettings::NoError);
        QCOMPARE(s.value("Quavoro 3/AudioFilePath").toString(), dataDir + "/audio");
        QCOMPARE(s.value("Quavoro 3/ProjectFilePath").toString(), dataDir + "/project");
        QCOMPARE(s.value("Quavoro 3/ExportFilePath").toString(), dataDir + "/export");
        QCOMPARE(s.value("Quavoro 3/SnifferFilePath").toString(), dataDir + "/sniffer");
        QCOMPARE(s.value("Quavoro 3/TempFilePath").toString(), dataDir + "/temp");
        QCOMPARE(s.value("Quavoro 3/FFMpegExe").toString(), QString("./ffmpeg"));
        QCOMPARE(s.value("Quavoro 3/FFPlayExe").toString(), QString("./ffmpeg"));
        QCOMPARE(s.value("Quavoro 3/FAACExe").toString(), QString("./ffmpeg"));
        QCOMPARE(s.value("Quavoro 3/FFMpegAud").toString(), QString("-ab 192k"));
        QCOMPARE(s.value("EQPresets/Preset3").toString(),
                 QString("\"Classical\" 10 7 5 3 0 3 5 7 0"));
        QCOMPARE(s.value("EQPresets/Preset7").toString(),
                 QString("\"Bass\" 15 10 8 6 0 -3 -6 -8 -8"));
        QVERIFY(s.childGroups().contains("EQPresets"));
        QVERIFY(!s.childGroups().contains("proxy"));
    }

    void defaultFilePath_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("stored"); // invalid: key missing
        QTest::addColumn<QString>("expected");
        const QString data = QDir::homePath() + "/Quavoro 3";
        QTest::newRow("missing") << "Temp" << QVariant() << data + "/temp";
        QTest::newRow("empty") << "Temp" << QVariant(QString()) << data + "/temp";
        QTest::newRow("plain") << "Audio" << QVariant("/music/in") << "/music/in";
        QTest::newRow("one slash") << "Export" << QVariant("/music/out/") << "/music/out";
        QTest::newRow("two slashes") << "Export" << QVariant("/music/out//") << "/music/out/";
        QTest::newRow("backslashes") << "Sniffer" << QVariant("C:\\a\\b\\") << "C:\\a\\b";
        QTest::newRow("drive root") << "Project" << QVariant("C:/") << "C:/";
    }
    void defaultFilePath() {
        QFETCH(QString, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString ini = dir.filePath("q.ini");
        QSettings s(ini, QSettings::IniFormat);
        if (stored.isValid())
            s.setValue("Quavoro 3/" + kind + "FilePath", stored);
        s.sync();
        const QByteArray before = ReadAllBytes(ini);
        g_settings = &s;
        QCOMPARE(GetDefaultFilePath(kind), expected);
        g_settings = nullptr;
        QCOMPARE(ReadAllBytes(ini), before);
    }

    void defaultFilePathKindsAreSeparate() {
        QTemporaryDir dir;
        QSettings s(dir.filePath("q.ini"), QSettings::IniFormat);
        const QStringList kinds = {"Audio", "Project", "Export", "Sniffer", "Temp"};
        for (const QString& k : kinds)
            s.setValue("Quavoro 3/" + k + "FilePath", "/x/" + k);
        g_settings = &s;
        for (const QString& k : kinds)
            QCOMPARE(GetDefaultFilePath(k), "/x/" + k);
        g_settings = nullptr;
    }

    void toolSettingMessages_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("messages");
        const QString ffEmpty =
            "Can't initialize the ffmpeg path from:\n\n   %1\n\nSorry, can't continue.";
        const QString ffMissing =
            "Can't find the ffmpeg executable, specified in:\n\n   %1\n\nSorry, can't continue.";
        const QString playEmpty =
            "Can't initialize the ffplay path from:\n\n   %1\n\nSorry, can't continue.";
        const QString playMissing =
            "Can't find the ffplay executable, specified in:\n\n   %1\n\nSorry, can't continue.";
        const QString audEmpty =
            "Can't initialize the ffmpeg audio options from:\n\n   %1\n\nSorry, can't continue.";
        const QString faacEmpty =
            "Can't initialize the faac path from:\n\n   %1\n\nSorry, can't continue.";
        const QString faacMissing =
            "Can't find the faac executable, specified in:\n\n   %1\n\nSorry, can't continue.";
        const QByteArray good = "[Quavoro%203]\nFFMpegExe=./tool\nFFPlayExe=./tool\nFAACExe=./"
                                "tool\nFFMpegAud=-ab 192k\n";
        QTest::newRow("all present") << good << QStringList();
        QTest::newRow("no file") << QByteArray()
                                 << QStringList{ffEmpty,  ffMissing, playEmpty,  playMissing,
                                                audEmpty, faacEmpty, faacMissing};
        QTest::newRow("faac empty") << QByteArray("[Quavoro%203]\nFFMpegExe=./tool\nFFPlayExe=./"
                                                  "tool\nFAACExe=\nFFMpegAud=-ab 192k\n")
                                    << QStringList{faacEmpty, faacMissing};
        QTest::newRow("options missing")
            << QByteArray("[Quavoro%203]\nFFMpegExe=./tool\nFFPlayExe=./tool\nFAACExe=./tool\n")
            << QStringList{audEmpty};
        QTest::newRow("folder counts as existing")
            << QByteArray("[Quavoro%203]\nFFMpegExe=./folder\nFFPlayExe=./tool\nFAACExe=./"
                          "tool\nFFMpegAud=x\n")
            << QStringList();
        QTest::newRow("player missing")
            << QByteArray("[Quavoro%203]\nFFMpegExe=./tool\nFFPlayExe=./nothere\nFAACExe=./"
                          "tool\nFFMpegAud=x\n")
            << QStringList{playMissing};
    }
    void toolSettingMessages() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        const QString programDir = dir.filePath("prog");
        QDir().mkpath(programDir + "/folder");
        writeFile(programDir + "/tool", "#!/bin/sh\n");
        const QString path = dir.filePath("Quavoro3.ini");
        if (!ini.isNull())
            writeFile(path, ini);
        // Started from elsewhere: relative tools still resolve against the program's folder.
        QDir::setCurrent(dir.path());
        QSettings s(path, QSettings::IniFormat);
        ToolSettings t = ReadToolSettings(s, path, programDir);
        QStringList expected;
        for (const QString& m : messages)
            expected << m.arg(path);
        QCOMPARE(t.messages, expected);
        if (!ini.isEmpty() && ini.contains("FFMpegExe=./tool"))
            QCOMPARE(t.ffmpegExe, QString("./tool"));
    }

    void proxyTable_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("port");
        QTest::newRow("no group") << QByteArray("[x]\na=1\n") << false << 0 << 0;
        QTest::newRow("http") << QByteArray("[proxy]\non=1\ntype=http\nhost=h\nport=8080\n") << true
                              << int(QNetworkProxy::HttpProxy) << 8080;
        QTest::newRow("socks5") << QByteArray("[proxy]\non=1\ntype=socks5\nport=1080\n") << true
                                << int(QNetworkProxy::Socks5Proxy) << 1080;
        QTest::newRow("default") << QByteArray("[proxy]\non=1\ntype=default\nport=1\n") << true
                                 << int(QNetworkProxy::DefaultProxy) << 1;
        QTest::newRow("type case-sensitive") << QByteArray("[proxy]\non=1\ntype=HTTP\nport=3128\n")
                                             << true << int(QNetworkProxy::NoProxy) << 3128;
        QTest::newRow("on=true") << QByteArray("[proxy]\non=true\ntype=http\nport=3128\n") << false
                                 << 0 << 0;
        QTest::newRow("on=0") << QByteArray("[proxy]\non=0\ntype=http\nport=3128\n") << false << 0
                              << 0;
        QTest::newRow("port too big")
            << QByteArray("[proxy]\non=1\ntype=http\nport=70000\n") << false << 0 << 0;
        QTest::newRow("port zero")
            << QByteArray("[proxy]\non=1\ntype=http\nport=0\n") << false << 0 << 0;
        QTest::newRow("port text")
            << QByteArray("[proxy]\non=1\ntype=http\nport=abc\n") << false << 0 << 0;
    }
    void proxyTable() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, set);
        QFETCH(int, type);
        QFETCH(int, port);
        QTemporaryDir dir;
        writeFile(dir.filePath("q.ini"), ini + "password=s3cret\n");
        QSettings s(dir.filePath("q.ini"), QSettings::IniFormat);
        const ProxySetting p = ReadProxySetting(s);
        QCOMPARE(p.set, set);
        if (set) {
            QCOMPARE(p.type, type);
            QCOMPARE(int(p.port), port);
        }
        QVERIFY(!p.warning.contains("s3cret"));
        if (!set && ini.contains("on=1"))
            QVERIFY(!p.warning.isEmpty());
    }

    void handlerForms() {
        // The handler writes to the log file while logging is on.
        QTemporaryDir dir;
        const QDateTime when(QDate(2011, 3, 7), QTime(9, 5, 3));
        QCOMPARE(logFileName(when), QString("03.07.2011_9:5:3.txt"));
        const QString path = openLogFile(dir.path(), when);
        QVERIFY(!path.isEmpty());
        QVERIFY(isLoggingEnabled());
        QMessageLogContext ctx;
        myMessageOutput(QtDebugMsg, ctx, "one \"two\"");
        myMessageOutput(QtWarningMsg, ctx, "w");
        myMessageOutput(QtCriticalMsg, ctx, "c");
        myMessageOutput(QtInfoMsg, ctx, "info is not written");
        closeLogFile();
        QVERIFY(!isLoggingEnabled());
        QCOMPARE(ReadAllBytes(path), QByteArray("Debug: one \"two\"\nWarning: w\nCritical: c\n"));

        // Reopening the same name in the same second appends.
        QCOMPARE(openLogFile(dir.path(), when), path);
        myMessageOutput(QtDebugMsg, ctx, "again");
        closeLogFile();
        QCOMPARE(ReadAllBytes(path),
                 QByteArray("Debug: one \"two\"\nWarning: w\nCritical: c\nDebug: again\n"));

        QVERIFY(openLogFile(dir.filePath("no/such/folder"), when).isEmpty());
        QVERIFY(!isLoggingEnabled());
    }

    void fatalLineIsOnDiskBeforeAbort() {
        QTemporaryDir dir;
        const QDateTime when(QDate(2020, 1, 2), QTime(3, 4, 5));
        const pid_t pid = ::fork();
        if (pid == 0) {
            openLogFile(dir.path(), when);
            QMessageLogContext ctx;
            myMessageOutput(QtFatalMsg, ctx, "boom");
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGABRT);
        QCOMPARE(ReadAllBytes(dir.filePath(logFileName(when))), QByteArray("Fatal: boom\n"));
    }

    void toolPathResolution() {
        QCOMPARE(ResolveToolPath("/usr/bin/ffmpeg"), QString("/usr/bin/ffmpeg"));
        QCOMPARE(ResolveToolPath("./ffmpeg"), ProgramDirectory() + "/ffmpeg");
        QCOMPARE(ResolveToolPath(""), QString());
    }
};

QTEST_GUILESS_MAIN(TestAppCore)
#include "tst_base.moc"
