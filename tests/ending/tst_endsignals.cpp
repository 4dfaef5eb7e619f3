// SIGTERM, SIGINT and SIGHUP end the program by its normal closing path. The program
// run here is the program's own main (RunQuavoro) in a child process of this test: it
// opens and edits a song, starts the notation pad, the pedal reader, the capture (where
// it may) and a conversion, lists a CD image, and is then sent the signal. It must end
// within a few seconds with status 0, and the pad, the pedal reader, the converter, the
// CD folder and the run's undo files must be gone; the project is not saved unasked.
#include "base/datafolders.h"
#include "base/globals.h"
#include "app/hidmonitor.h"
#include "app/programmain.h"
#include "app/quavoro3dlg.h"
#include "audiotestutil.h"
#include "media/cdvolumes.h"
#include "sniffer/quavorosnifferwindow.h"
#include "sniffer/videosniffer.h"
#include "waveview/chartctrl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#ifndef QUAVORO_TIME_SCALE
#define QUAVORO_TIME_SCALE 1
#endif

namespace {

const char* const kChildVariable = "QUAVORO_TEST_ENDING_CHILD";

// Lines "key value" written by the child as it gets ready.
void report(const QString& stateFile, const QString& key, const QString& value) {
    QFile f(stateFile);
    if (f.open(QIODevice::Append)) {
        f.write((key + QLatin1Char(' ') + value + QLatin1Char('\n')).toUtf8());
        f.close();
    }
}

QMap<QString, QString> readReport(const QString& stateFile) {
    QMap<QString, QString> out;
    QFile f(stateFile);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int blank = line.indexOf(' ');
        if (blank > 0)
            out.insert(QString::fromUtf8(line.left(blank)), QString::fromUtf8(line.mid(blank + 1)));
    }
    return out;
}

// Whether a process still runs (a zombie left to a parent that is gone counts as gone).
bool running(qint64 pid) {
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const int close = s.lastIndexOf(')');
    return close < 0 || s.mid(close + 2, 1) != "Z";
}

// The child: the program as main runs it, driven once its window is up.
int runChild(int argc, char** argv) {
    const QString state = qEnvironmentVariable(kChildVariable);
    const QString scenario = qEnvironmentVariable("QUAVORO_TEST_SCENARIO");
    QTimer* driver = nullptr;
    int step = 0;
    // Never left behind by a parent that failed half-way.
    const auto guard = [] { QTimer::singleShot(120000, [] { QCoreApplication::exit(3); }); };
    return RunQuavoro(argc, argv, [&](CQuavoro3Dlg& w) {
        guard();
        driver = new QTimer(&w);
        QObject::connect(driver, &QTimer::timeout, &w, [&, driver] {
            // Start-up's own notes (tools not found here) are answered.
            if (step == 0) {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    report(state, QStringLiteral("box"), box->text().left(60).simplified());
                    box->done(QMessageBox::Ok);
                    return;
                }
            }
            switch (step) {
            case 0:
                if (!w.isVisible())
                    return;
                // Each step counts before it runs: a modal loop inside it runs this timer.
                ++step;
                // A song with an edit that is not saved.
                if (!w.OpenAudioFileUser(qgetenv("QUAVORO_TEST_SONG").constData(), true, true))
                    report(state, QStringLiteral("error"), QStringLiteral("song"));
                w.mcChartCtrl->SetHighlightPoints(0.0, 0.5);
                w.OnMenuEditDelete();
                report(state, QStringLiteral("temp"), GetDefaultFilePath(QStringLiteral("Temp")));
                report(state, QStringLiteral("project"),
                       GetDefaultFilePath(QStringLiteral("Project")));
                report(state, QStringLiteral("undo"),
                       w.m_cAppFilePaths.UndoFileName().GetUndoBase());
                w.on_scorellaButton_clicked();
                return;
            case 1:
                if (!w.m_pScSocket || !w.m_pScProcess)
                    return;
                ++step;
                report(state, QStringLiteral("pad"), QString::number(w.m_pScProcess->processId()));
                if (w.hidMonitor() && w.hidMonitor()->process())
                    report(state, QStringLiteral("pedal"),
                           QString::number(w.hidMonitor()->process()->processId()));
                for (const QString& root : getAudioCDFSVolumeList())
                    report(state, QStringLiteral("cd"), root);
                if (!qEnvironmentVariableIsEmpty("QUAVORO_SNIFF_INTERFACES")) {
                    w.on_snifferButton_clicked();
                    report(state, QStringLiteral("capture"),
                           QString::number(int(g_videoSniffers.size())));
                }
                return;
            case 2:
                ++step;
                if (scenario == QLatin1String("converting")) {
                    g_csFFMpegExe = qEnvironmentVariable("QUAVORO_TEST_CONVERTER");
                    // The conversion runs under its modal dialog from here on.
                    QTimer::singleShot(0, &w, [&w] {
                        w.ImportVideoFileToWAV(qEnvironmentVariable("QUAVORO_TEST_SONG"),
                                               QDir::homePath() + QStringLiteral("/never.wav"));
                    });
                } else if (scenario == QLatin1String("question")) {
                    // The close command asks to save; the question stays up.
                    QTimer::singleShot(0, &w, [&w] { w.on_closeButton_clicked(); });
                }
                return;
            case 3: {
                QWidget* modal = QApplication::activeModalWidget();
                if (scenario == QLatin1String("question")) {
                    auto* box = qobject_cast<QMessageBox*>(modal);
                    if (!box || box->windowTitle() != QLatin1String("Save Project?"))
                        return;
                } else if (scenario == QLatin1String("converting")) {
                    if (!modal ||
                        !QFile::exists(QDir::homePath() + QStringLiteral("/converter.pid")))
                        return;
                }
                ++step;
                report(state, QStringLiteral("ready"), QString::number(::getpid()));
                return;
            }
            default:
                return;
            }
        });
        driver->start(20);
    });
}

} // namespace

class TstEndSignals : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_song, m_cue, m_fifo, m_converter;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // A 2 s song, and a CD image of one audio track (two seconds of a tone).
        m_song = m_dir.filePath(QStringLiteral("song.wav"));
        QVERIFY(testaudio::WriteWav(m_song.toStdString(), 8000, 2,
                                    testaudio::Interleave({testaudio::Tone(440, 2.0, 8000, 0.5),
                                                           testaudio::Tone(880, 2.0, 8000, 0.5)}),
                                    SF_FORMAT_PCM_16, SF_FORMAT_WAV));
        QFile bin(m_dir.filePath(QStringLiteral("disc.bin")));
        QVERIFY(bin.open(QIODevice::WriteOnly));
        std::vector<qint16> pcm(size_t(2 * 44100 * 2));
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = qint16(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(i / 2) / 44100.0));
        bin.write(reinterpret_cast<const char*>(pcm.data()), qint64(pcm.size() * 2));
        bin.close();
        m_cue = m_dir.filePath(QStringLiteral("disc.cue"));
        QFile cue(m_cue);
        QVERIFY(cue.open(QIODevice::WriteOnly));
        cue.write("FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        cue.close();
        // The pedal reader reads a device that never sends anything.
        m_fifo = m_dir.filePath(QStringLiteral("pedal"));
        QCOMPARE(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
        // A converter that lists nothing and, asked to convert, runs until it is killed.
        m_converter = m_dir.filePath(QStringLiteral("converter"));
        QFile script(m_converter);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n[ $# -le 2 ] && exit 1\necho $$ > \"$HOME/converter.pid\"\n"
                     "exec sleep 600\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void endsCleanly_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("scenario");
        QTest::newRow("SIGTERM while converting") << int(SIGTERM) << "converting";
        QTest::newRow("SIGINT with the save question up") << int(SIGINT) << "question";
        QTest::newRow("SIGHUP at rest") << int(SIGHUP) << "rest";
    }
    void endsCleanly() {
        QFETCH(int, signalNumber);
        QFETCH(QString, scenario);
        const QString home = m_dir.filePath(QStringLiteral("home-") + scenario);
        QVERIFY(QDir().mkpath(home + QStringLiteral("/tmp")));
        const QString state = home + QStringLiteral("/state");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVariable, state);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("QUAVORO_TEST_SCENARIO"), scenario);
        env.insert(QStringLiteral("QUAVORO_TEST_SONG"), m_song);
        env.insert(QStringLiteral("QUAVORO_TEST_CONVERTER"), m_converter);
        env.insert(QStringLiteral("QUAVORO_CD_IMAGES"), m_cue);
        env.insert(QStringLiteral("QUAVORO_PEDAL_DEVICE"), m_fifo);
        env.remove(QStringLiteral("QUAVORO_SNIFF_INTERFACES"));
        if (CVideoSniffer::probeOpen("lo").empty())
            env.insert(QStringLiteral("QUAVORO_SNIFF_INTERFACES"), QStringLiteral("lo"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        auto stop = qScopeGuard([&] {
            child.kill();
            child.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(readReport(state).contains(QStringLiteral("ready")), 60000);
        const QMap<QString, QString> r = readReport(state);
        QVERIFY2(!r.contains(QStringLiteral("error")), qPrintable(r.value("error")));
        const qint64 pad = r.value(QStringLiteral("pad")).toLongLong();
        const qint64 pedal = r.value(QStringLiteral("pedal")).toLongLong();
        const QString cd = r.value(QStringLiteral("cd"));
        const QString undo = r.value(QStringLiteral("undo"));
        QVERIFY(running(pad));
        QVERIFY(running(pedal));
        QVERIFY2(cd.startsWith(r.value(QStringLiteral("temp"))) && QFileInfo(cd).isDir(),
                 qPrintable(cd));
        QVERIFY(QFileInfo::exists(undo + QStringLiteral("-000001.wav")));
        qint64 converter = 0;
        if (scenario == QLatin1String("converting")) {
            QFile pidFile(home + QStringLiteral("/converter.pid"));
            QVERIFY(pidFile.open(QIODevice::ReadOnly));
            converter = pidFile.readAll().trimmed().toLongLong();
            QVERIFY(running(converter));
        }

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
        // A second or two on a quiet machine; the limit leaves room for a loaded one.
        const int limitMs = 8000 * QUAVORO_TIME_SCALE;
        QVERIFY2(child.waitForFinished(limitMs), "the program did not end");
        const qint64 took = clock.elapsed();
        qInfo("ended %lld ms after signal %d", took, signalNumber);
        stop.dismiss();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        // The pad and the pedal reader went with it, and so did the converter.
        QTRY_VERIFY_WITH_TIMEOUT(!running(pad), 2000);
        QVERIFY(!running(pedal));
        if (converter)
            QVERIFY(!running(converter));
        QVERIFY2(!QFileInfo::exists(cd), qPrintable(cd));
        const QStringList temp = QDir(r.value(QStringLiteral("temp")))
                                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(!temp.join(' ').contains(QFileInfo(undo).fileName()), qPrintable(temp.join(' ')));
        QVERIFY2(!temp.join(' ').contains(QStringLiteral("AudioCD-")), qPrintable(temp.join(' ')));
        // Nothing was saved unasked.
        QCOMPARE(QDir(r.value(QStringLiteral("project"))).entryList(QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/never.wav")));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TstEndSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endsignals.moc"
