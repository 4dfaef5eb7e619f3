// A conversion or an export whose program is killed: the converter ends with the program,
// nothing is left under the destination's name, and a file that was there stays byte for
// byte. The program is this test run again as a child, which converts under the real
// progress dialog ("--convert converter source dest"), renders an export ("--export
// source dest marker") or exports to MP3 as the program does ("--export-mp3 converter source
// dest marker", the marker "-" letting the render finish) and is killed (SIGKILL) while the
// file is being written.
#include "base/datafolders.h"
#include "base/globals.h"
#include "media/converterruns.h"
#include "media/exportrender.h"
#include "media/quavoroimportprogressdlg.h"
#include "mediatestutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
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

// Says in marker that the export has written its first block, and stops there for good,
// to be killed.
[[noreturn]] void noteWrittenAndStop(const QString& marker) {
    QFile note(marker);
    if (note.open(QIODevice::WriteOnly))
        note.write("written");
    note.close();
    for (;;)
        ::pause();
}

// The child: an export of the whole song that stops for good once it has written its first
// block and said so in marker, to be killed there.
int exportAsChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString marker = QString::fromLocal8Bit(argv[4]);
    CExportRenderer renderer(ExportRenderSettings(),
                             [&](long long) { noteWrittenAndStop(marker); });
    return renderer.SaveAudioDataWAVAll(argv[2], argv[3], ExportEntireSong);
}

// The child: an MP3 export as the program makes it (the bitrate question answered with its
// first rate, the song rendered into a temporary WAV, then converted). With a marker the
// render stops for good after its first block, to be killed there; with "-" it goes on to
// the converter.
int exportMp3AsChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QDir().mkpath(GetDefaultFilePath(QStringLiteral("Temp")));
    g_csFFMpegExe = QString::fromLocal8Bit(argv[2]);
    const QByteArray source = argv[3];
    const QString dest = QString::fromLocal8Bit(argv[4]);
    const QString marker = QString::fromLocal8Bit(argv[5]);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* ok = modal ? modal->findChild<QPushButton*>(QStringLiteral("pushButton")) : nullptr;
        if (ok && modal->windowTitle() == QLatin1String("Bitrate"))
            ok->click();
    });
    answer.start(10);
    CExportRenderer renderer(ExportRenderSettings(), [&](long long) {
        if (marker != QLatin1String("-"))
            noteWrittenAndStop(marker);
    });
    return media::ExportRenderedAudio(nullptr, dest,
                                      [&](const QString& wav) {
                                          return renderer.SaveAudioDataWAVAll(
                                                     source.constData(), wav.toUtf8().constData(),
                                                     ExportEntireSong) != 0;
                                      })
               ? 0
               : 1;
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

// The size of the largest file in folder, hidden ones too, matching filters (all when
// none), but own.
qint64 largestFileBut(const QString& folder, const QString& own, const QStringList& filters = {}) {
    qint64 bytes = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(filters, QDir::Files | QDir::Hidden)) {
        if (f.fileName() != own)
            bytes = std::max(bytes, f.size());
    }
    return bytes;
}

// The converter, held to the pace of playback ("-re") so it is still writing when the
// program dies; it notes its process number in pidFile (the duration probe does not).
QString writeSlowConverter(const QString& dir, const QString& ffmpeg, const QString& pidFile) {
    return writeScript(
        dir, QStringLiteral("slow-ffmpeg"),
        QStringLiteral("if [ \"$#\" -gt 2 ]; then\n  echo $$ > %1\n  exec %2 -re \"$@\"\nfi\n"
                       "exec %2 \"$@\"")
            .arg(shellQuote(pidFile), shellQuote(ffmpeg)));
}

} // namespace

class TestKilledProgram : public QObject {
    Q_OBJECT

private slots:
    void converterEndsWithTheProgram_data();
    void converterEndsWithTheProgram();
    void killedExportKeepsTheOldFile();
    void killedMp3ExportLeavesNothingVisible_data();
    void killedMp3ExportLeavesNothingVisible();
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
    const QString pidFile = dir.filePath(QStringLiteral("converter.pid"));
    const QString converter = writeSlowConverter(dir.path(), ffmpeg, pidFile);

    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--convert"), converter, source, dest});
    QVERIFY(program.waitForStarted(30000));

    // Killed once the converter has written more than a header (the old file not counted).
    qint64 pid = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            pid = readPid(pidFile);
            return pid > 0 && largestFileBut(out, name) > 16384;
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

// SIGKILL during an MP3 export over the user's keep.mp3, while the song renders into the
// temporary WAV or while the converter turns it into MP3: keep.mp3 stays byte for byte and
// whatever the export had made is hidden, so the folder shows the user nothing new.
void TestKilledProgram::killedMp3ExportLeavesNothingVisible_data() {
    QTest::addColumn<bool>("converting");
    QTest::newRow("while it renders") << false;
    QTest::newRow("while the converter runs") << true;
}

void TestKilledProgram::killedMp3ExportLeavesNothingVisible() {
    QFETCH(bool, converting);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QVERIFY(!ffmpeg.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("song.wav"));
    QVERIFY(writeToneWav(source, converting ? 60.0 : 5.0, 2, 44100));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString dest = out + QStringLiteral("/keep.mp3");
    QVERIFY(writeToneWav(dest, 0.5, 2, 44100)); // any bytes: only they must stay
    const QByteArray old = readAll(dest);
    const QString pidFile = dir.filePath(QStringLiteral("converter.pid"));
    const QString converter = writeSlowConverter(dir.path(), ffmpeg, pidFile);
    const QString marker =
        converting ? QStringLiteral("-") : dir.filePath(QStringLiteral("written"));

    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--export-mp3"), converter, source, dest, marker});
    QVERIFY(program.waitForStarted(30000));
    qint64 pid = 0;
    if (converting) {
        // Killed once the converter has written more than a header of the MP3.
        QVERIFY(QTest::qWaitFor(
            [&] {
                pid = readPid(pidFile);
                return pid > 0 && largestFileBut(out, QStringLiteral("keep.mp3"),
                                                 {QStringLiteral("*.mp3")}) > 16384;
            },
            60000));
    } else {
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker); }, 60000));
    }
    program.kill();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    if (pid > 0) {
        const bool ended = QTest::qWaitFor([&] { return processEnded(pid); }, 30000);
        if (!ended)
            ::kill(pid_t(pid), SIGKILL); // leave no converter behind a failed test
        QVERIFY(ended);
    }

    QCOMPARE(readAll(dest), old);
    QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(QStringLiteral("keep.mp3"));
    QVERIFY(!left.isEmpty()); // the kill came while something was being written
    for (const QString& name : left)
        QVERIFY2(name.startsWith(QLatin1Char('.')), qPrintable(name));
}

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--convert") == 0)
        return convertAsChild(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--export") == 0)
        return exportAsChild(argc, argv);
    if (argc == 6 && qstrcmp(argv[1], "--export-mp3") == 0)
        return exportMp3AsChild(argc, argv);
    QApplication app(argc, argv);
    TestKilledProgram test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killedprogram.moc"
