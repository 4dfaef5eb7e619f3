// Start-up of the main window: data folder tree, configuration file, logging switch, the
// audio-CD folders that ended runs left.
#include "app/quavoro3dlg.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "base/logging.h"
#include "common/boxcloser.h"
#include "common/filetestutil.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

namespace {
QString dataDir() {
    return QDir::homePath() + "/Quavoro 3";
}

// Lets the queued start-up continuation (configuration included) run to the end.
void startUp(CQuavoro3Dlg& w) {
    QTRY_VERIFY(w.isVisible());
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QDir(dataDir()).removeRecursively();
        delete g_settings;
        g_settings = nullptr;
    }

    void dataFolderTree() {
        QDir().mkpath(dataDir());
        ::chmod(dataDir().toUtf8().constData(), 0777);
        QFile blocker(dataDir() + "/temp");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();
        { CQuavoro3Dlg w; }
        QCOMPARE(ModeOf(dataDir()), 0700);
        for (const char* sub : {"audio", "project", "export", "sniffer"})
            QVERIFY2(QFileInfo(dataDir() + "/" + sub).isDir(), sub);
        QVERIFY(QFileInfo(dataDir() + "/temp").isFile());
        QCOMPARE(ReadAllBytes(dataDir() + "/temp"), QByteArray("not a folder"));
    }

    void firstStartWritesDefaultsThenReadsThem() {
        BoxCloser boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // The scene is 950 by 550 below the menu bar.
        QCOMPARE(w.size(), QSize(950, 550 + w.menuBarHeight()));
        QCOMPARE(w.centralWidget()->size(), QSize(950, 550));
        const QString ini = dataDir() + "/Quavoro3.ini";
        QCOMPARE(g_csINIPath, ini);
        QCOMPARE(ModeOf(ini), 0600);
        QVERIFY(ReadAllBytes(ini).startsWith("[Quavoro%203]\nAudioFilePath="));
        QCOMPARE(g_csFFMpegExe, QString("./ffmpeg"));
        QCOMPARE(g_csFFMpegAud, QString("-ab 192k"));
        QCOMPARE(g_csGuidePath, dataDir() + "/quickstartguide_v3");
        QCOMPARE(w.m_cAppFilePaths.GetProjectPathFilenameExtension(),
                 dataDir() + "/project/Untitled.qvp");
        // The test binary has no "./ffmpeg" beside it: the three missing-tool boxes, in order.
        QCOMPARE(boxes.texts.size(), 3);
        QVERIFY(boxes.texts[0].startsWith("Can't find the ffmpeg executable"));
        QVERIFY(boxes.texts[1].startsWith("Can't find the ffplay executable"));
        QVERIFY(boxes.texts[2].startsWith("Can't find the faac executable"));
        for (const QString& t : boxes.titles)
            QCOMPARE(t, QString("Quavoro 3"));
        // Later writes through the settings keep the file private.
        g_settings->setValue("Quavoro 3/AudioFilePath", "/x");
        g_settings->sync();
        QCOMPARE(ModeOf(ini), 0600);
    }

    void existingFileIsNeverOverwritten() {
        QDir().mkpath(dataDir());
        const QString ini = dataDir() + "/Quavoro3.ini";
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        BoxCloser boxes;
        CQuavoro3Dlg w;
        startUp(w);
        QCOMPARE(ReadAllBytes(ini), QByteArray());
        QCOMPARE(boxes.texts.size(), 7); // every tool value empty
    }

    void unreadableConfigIsKeptAside() {
        QDir().mkpath(dataDir());
        const QString ini = dataDir() + "/Quavoro3.ini";
        const QByteArray broken = "[Quavoro%203\nFFMpegExe=/usr/bin/ffmpeg\n";
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(broken);
        f.close();
        BoxCloser boxes;
        CQuavoro3Dlg w;
        startUp(w);
        if (g_settings->status() == QSettings::NoError)
            QSKIP("this Qt accepts the malformed file");
        QVERIFY(!boxes.texts.isEmpty());
        QCOMPARE(boxes.texts.first(),
                 QString("Error has occured during reading the .ini file. Can't continue."));
        QCOMPARE(w.configBackupPath(), ini + ".bak");
        QCOMPARE(ReadAllBytes(ini + ".bak"), broken);
    }

    void loggingSwitch() {
        CQuavoro3Dlg w;
        {
            BoxCloser startBoxes;
            startUp(w);
        }
        BoxCloser boxes;
        const QtMessageHandler previous = qInstallMessageHandler(myMessageOutput);
        QVERIFY(!isLoggingEnabled());
        w.toggleLog();
        QVERIFY(isLoggingEnabled());
        const QStringList logs = QDir(dataDir() + "/logs").entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        qDebug() << "into the file";
        w.toggleLog();
        QVERIFY(!isLoggingEnabled());
        QCOMPARE(boxes.texts,
                 (QStringList{"Logging has been enabled", "Logging has been turned off"}));
        const QByteArray text = ReadAllBytes(dataDir() + "/logs/" + logs.first());
        QVERIFY(text.contains("Debug: into the file\n"));
        QVERIFY2(text.contains("Debug: toggle logging\nDebug: setLoggingEnabled false\n"),
                 text.constData());

        // On again: a new file, or the same one appended within the same second.
        w.toggleLog();
        QVERIFY(isLoggingEnabled());
        w.toggleLog();
        qInstallMessageHandler(previous);
        QVERIFY(
            ReadAllBytes(dataDir() + "/logs/" + logs.first()).contains("Debug: into the file\n"));
    }

    void loggingStaysOffWhenLogsIsAFile() {
        QDir().mkpath(dataDir());
        QFile f(dataDir() + "/logs");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        CQuavoro3Dlg w;
        {
            BoxCloser startBoxes;
            startUp(w);
        }
        BoxCloser boxes;
        w.toggleLog();
        QVERIFY(!isLoggingEnabled());
        QVERIFY(boxes.texts.isEmpty());
    }

    void audioCdFoldersOfEndedRunsGo() {
        // As a killed run leaves its folder: the lock file there, held by no one.
        const QString temp = dataDir() + "/temp";
        const QString killed = temp + "/AudioCD-4242-00000000000000aa";
        QVERIFY(QDir().mkpath(killed + "/0123456789ab"));
        for (const char* name : {"/.lock", "/0123456789ab/1 Audio Track.aiff"}) {
            QFile f(killed + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString undo = temp + "/20240101_101010.000-000001.wav";
        QFile step(undo);
        QVERIFY(step.open(QIODevice::WriteOnly));
        step.close();
        BoxCloser boxes;
        CQuavoro3Dlg w;
        startUp(w);
        QCOMPARE(GetDefaultFilePath("Temp"), temp);
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(undo));
    }

    void productTitle() { QCOMPARE(g_csQVProductName, QString("Quavoro")); }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
