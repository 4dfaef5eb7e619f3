// A conversion or an export whose program is killed: the converter ends with the program,
// nothing is left under the destination's name, and a file that was there stays byte for
// byte. The program is this test run again as a child, which converts under the real
// progress dialog ("--convert converter source dest") or renders an export ("--export
// source dest marker") and is killed (SIGKILL) while the file is being written.
#include "base/datafolders.h"
#include "base/globals.h"
#include "media/exportrender.h"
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
#include <unistd.h>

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

// The child: an export of the whole song that stops for good once it has written its first
// block and said so in marker, to be killed there.
int exportAsChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString marker = QString::fromLocal8Bit(argv[4]);
    CExportRenderer renderer(ExportRenderSettings(), [&](long long) {
        QFile note(marker);
        if (note.open(QIODevice::WriteOnly))
            note.write("written");
        note.close();
        for (;;)
            ::pause();
    });
    return renderer.SaveAudioDataWAVAll(argv[2], argv[3], ExportEntireSong);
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

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
    void converterEndsWithTheProgram_data();
    void converterEndsWithTheProgram();
    void killedExportKeepsTheOldFile();
};

void TestKilledProgram::converterEndsWithTheProgram_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << "1 Long 1.aif" << false;
    // "Overwrite? Yes" and then killed: the older rip stays until a whole one replaces it.
    QTest::newRow("over an existing MP3") << "1 Long 1.mp3" << true;
}

void TestKilledProgram::converterEndsWithTheProgram() {
    QFETCH(QString, name);
    QFETCH(bool, existing);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QVERIFY(!ffmpeg.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("long.wav"));
    QVERIFY(writeToneWav(source, 60.0, 2, 44100));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString dest = out + QLatin1Char('/') + name;
    QByteArray old;
    if (existing) {
        QVERIFY(writeToneWav(dest, 0.5, 2, 44100)); // any bytes: only they must stay
        old = readAll(dest);
    }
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

    // Killed once the converter has written more than a header (the old file not counted).
    qint64 pid = 0;
    auto writtenBytes = [&] {
        qint64 bytes = 0;
        for (const QFileInfo& f : QDir(out).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (f.fileName() != name)
                bytes = std::max(bytes, f.size());
        }
        return bytes;
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
            pid = readPid(pidFile);
            return pid > 0 && writtenBytes() > 16384;
        },
        60000));
    QCOMPARE(readAll(dest), old);
    program.kill();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    const bool ended = QTest::qWaitFor([&] { return processEnded(pid); }, 30000);
    if (!ended)
        ::kill(pid_t(pid), SIGKILL); // leave no converter behind a failed test
    QVERIFY(ended);
    if (existing)
        QCOMPARE(readAll(dest), old);
    else
        QVERIFY(!QFile::exists(dest));
    // What it wrote stays only under the temporary name, never the destination's.
    QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(name);
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().startsWith(QStringLiteral(".1 Long 1.part-")), qPrintable(left.first()));
}

// SIGKILL in the middle of an export over an existing file: the file is still the user's,
// not one whose sizes are 0.
void TestKilledProgram::killedExportKeepsTheOldFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("song.wav"));
    QVERIFY(writeToneWav(source, 5.0, 2, 44100));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString dest = out + QStringLiteral("/export.wav");
    QVERIFY(writeToneWav(dest, 0.5, 2, 44100));
    const QByteArray old = readAll(dest);
    const QString marker = dir.filePath(QStringLiteral("written"));

    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--export"), source, dest, marker});
    QVERIFY(program.waitForStarted(30000));
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker); }, 60000));
    program.kill();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    QCOMPARE(readAll(dest), old);
    QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(QStringLiteral("export.wav"));
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().startsWith(QStringLiteral(".export.part-")), qPrintable(left.first()));
}

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--convert") == 0)
        return convertAsChild(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--export") == 0)
        return exportAsChild(argc, argv);
    QApplication app(argc, argv);
    TestKilledProgram test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killedprogram.moc"
