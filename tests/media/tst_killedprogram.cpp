// A conversion whose program is killed: the converter ends with the program, and nothing
// is left under the destination's name. The program is this test run again as a child
// ("--convert converter source dest"), which converts under the real progress dialog
// and is killed (SIGKILL) while the real converter writes.
#include "base/datafolders.h"
#include "base/globals.h"
#include "media/quavoroimportprogressdlg.h"
#include "mediatestutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// The child: one conversion with the rip's command, as the program runs it.
int convertAsChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QDir().mkpath(GetDefaultFilePath(QStringLiteral("Temp")));
    g_csFFMpegExe = QString::fromLocal8Bit(argv[2]);
    const QString source = QString::fromLocal8Bit(argv[3]);
    const QString dest = QString::fromLocal8Bit(argv[4]);
    QuavoroImportProgressDlg dlg(QStringLiteral("Extracting Audio"), QStringLiteral("Importing:"),
                                 QString(), QString(), source, dest, QString());
    dlg.init({g_csFFMpegExe, QStringLiteral("-y"), QStringLiteral("-i"), source, dest});
    return dlg.exec();
}

// True once process pid is gone or has ended (a zombie that nobody has reaped yet).
bool processEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

qint64 readPid(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toLongLong();
}

} // namespace

class TestKilledProgram : public QObject {
    Q_OBJECT

private slots:
    void converterEndsWithTheProgram();
};

void TestKilledProgram::converterEndsWithTheProgram() {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QVERIFY(!ffmpeg.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("long.wav"));
    QVERIFY(writeToneWav(source, 60.0, 2, 44100));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString dest = out + QStringLiteral("/1 Long 1.aif");
    // The converter, held to the pace of playback ("-re") so it is still writing when the
    // program dies; it notes its process number (the duration probe does not).
    const QString pidFile = dir.filePath(QStringLiteral("converter.pid"));
    const QString converter = writeScript(
        dir.path(), QStringLiteral("slow-ffmpeg"),
        QStringLiteral("if [ \"$#\" -gt 2 ]; then\n  echo $$ > %1\n  exec %2 -re \"$@\"\nfi\n"
                       "exec %2 \"$@\"")
            .arg(shellQuote(pidFile), shellQuote(ffmpeg)));

    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--convert"), converter, source, dest});
    QVERIFY(program.waitForStarted(30000));

    // Killed once the converter has written more than a header.
    qint64 pid = 0;
    auto writtenBytes = [&] {
        qint64 bytes = 0;
        for (const QFileInfo& f : QDir(out).entryInfoList(QDir::Files | QDir::Hidden))
            bytes = std::max(bytes, f.size());
        return bytes;
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
            pid = readPid(pidFile);
            return pid > 0 && writtenBytes() > 16384;
        },
        60000));
    QVERIFY(!QFile::exists(dest));
    program.kill();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    const bool ended = QTest::qWaitFor([&] { return processEnded(pid); }, 30000);
    if (!ended)
        ::kill(pid_t(pid), SIGKILL); // leave no converter behind a failed test
    QVERIFY(ended);
    QVERIFY(!QFile::exists(dest));
    // What it wrote stays only under the temporary name, never the destination's.
    const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().startsWith(QStringLiteral(".1 Long 1.part-")), qPrintable(left.first()));
}

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--convert") == 0)
        return convertAsChild(argc, argv);
    QApplication app(argc, argv);
    TestKilledProgram test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killedprogram.moc"
