// The converter progress dialog, the bitrate question and the converted export, driven
// with fake converters (scripts the test writes) so every outcome can be forced.
#include "base/datafolders.h"
#include "base/globals.h"
#include "media/converter.h"
#include "media/converterruns.h"
#include "media/quavorobitratedlg.h"
#include "media/quavoroimportprogressdlg.h"
#include "mediatestutil.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// Returns the marker text "<missing>" when the file can't be opened, so a comparison against
// expected content fails visibly instead of matching an empty read.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// Truncates any earlier content and reports false on a short write as well as on a failed open, so
// callers can QVERIFY a complete write.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
// Both the progress dialog tests and the flows that open it find the cancel button by its object
// name "pbCancel".
QPushButton* cancelButton(QWidget* dlg) {
    return dlg->findChild<QPushButton*>(QStringLiteral("pbCancel"));
}
QStringList sorted(QStringList names) {
    names.sort();
    return names;
}
// Every file of folder, hidden ones too, in code-point order.
QStringList allFiles(const QString& folder) {
    return sorted(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System));
}
// True when writing is the kind of temporary file a run writes in dest's place: hidden, in
// dest's folder, with dest's extension.
bool isWritingPathFor(const QString& writing, const QString& dest) {
    // Example: for dest "/t/out.wav" the pattern accepts "/t/.out.part-Ab12Cd.wav": a leading dot,
    // dest's complete base name, ".part-", exactly six letters or digits, then dest's suffix; the
    // folders must also be equal.
    const QFileInfo d(dest), w(writing);
    const QRegularExpression name(QStringLiteral("^\\.") +
                                  QRegularExpression::escape(d.completeBaseName()) +
                                  QStringLiteral("\\.part-[A-Za-z0-9]{6}\\.") +
                                  QRegularExpression::escape(d.suffix()) + QLatin1Char('$'));
    return w.path() == d.path() && name.match(w.fileName()).hasMatch();
}
} // namespace

// QtTest runs the private slots in declaration order, calls init() before each one and
// initTestCase() once first, and runs each test once per row of its _data slot.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void progressFormAsBuilt();
    void initShowsTheRun();
    void defaultCommandReachesConverterWhole_data();
    void defaultCommandReachesConverterWhole();
    void progressMovesTheBar_data();
    void progressMovesTheBar();
    void escapeAndCloseCancel_data();
    void escapeAndCloseCancel();
    void failedRunLeavesNoFile_data();
    void failedRunLeavesNoFile();
    void missingConverterEndsAtOnce();
    void oldDestinationStaysUntilReplaced();
    void destinationIsSourceIsRefused_data();
    void destinationIsSourceIsRefused();
    void noFileBesideTheDestination();
    void destinationTakenDuringTheRun();

    void importCancelShowsBox();
    void importFailureReturnsFalse();
    void exportFailureShowsBox();

    void bitrateFormAndLists();
    void bitrateChoices();
    void bitrateCancel();

    void exportByType_data();
    void exportByType();
    void exportBitrateCancelWritesNothing();
    void exportKeepsUsersTemporaryName();
    void failedRenderIsNotConverted();
    void exportCancelLeavesNoFile();

private:
    // Writes an executable script into the test folder and points the global converter path at it.
    QString makeFake(const QString& name, const QString& runBody);
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Holds every source, destination, fake and record file; the folder is deleted with the object
    // when the test object ends.
    QTemporaryDir m_dir;
    // The application's temporary folder, where importCancelShowsBox looks for the command record
    // that the import writes.
    QString m_csTemp;
};

void TestDialogs::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The folder is created if it is absent, so the import flow has somewhere to put its record
    // file.
    m_csTemp = GetDefaultFilePath(QStringLiteral("Temp"));
    QVERIFY(QDir().mkpath(m_csTemp));
    // Sets the global audio options once for the whole run, before any test executes.
    g_csFFMpegAud = QStringLiteral("-ab 192k");
}

void TestDialogs::init() {
    // Each test starts from an empty folder.
    QDir dir(m_dir.path());
    // Only files are removed, not folders: tests that make folders ("sub", or a folder at the
    // destination) handle them themselves, and allFiles never lists folders.
    for (const QString& f : dir.entryList(QDir::Files | QDir::System | QDir::Hidden))
        dir.remove(f);
}

// A converter stand-in: with two arguments ("-i" and a path) it describes a 50-second
// file and fails, as the real one does; otherwise it runs runBody with $last the
// destination.
QString TestDialogs::makeFake(const QString& name, const QString& runBody) {
    // "for last; do :; done" leaves the shell variable last holding the final argument, the path
    // the converter is told to write, which each runBody then writes, truncates or reads.
    const QString fake = writeScript(
        m_dir.path(), name,
        QStringLiteral("if [ \"$#\" -eq 2 ]; then\n"
                       "  echo '  Duration: 00:00:50.00, start: 0.000000, bitrate: 1411 kb/s' >&2\n"
                       "  exit 1\nfi\nfor last; do :; done\n") +
            runBody);
    // Every dialog and export made after this call starts this script as the converter.
    g_csFFMpegExe = fake;
    return fake;
}

void TestDialogs::progressFormAsBuilt() {
    // With no converter run started, the dialog must still show the values set in its form.
    QuavoroImportProgressDlg dlg("t", "a", "b", "", "", "", "");
    QCOMPARE(dlg.size(), QSize(643, 91));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(dlg.findChild<QLabel*>("lbType")->text(), QStringLiteral("Downloading:"));
    QCOMPARE(dlg.findChild<QLabel*>("lbFileInfo")->text(), QStringLiteral("Static"));
    QCOMPARE(dlg.findChild<QProgressBar*>("progressBar")->value(), 24);
    QCOMPARE(cancelButton(&dlg)->text(), QStringLiteral("Cancel"));
}

void TestDialogs::initShowsTheRun() {
    // The fake writes "data" to the path it is given and exits 0, so this run succeeds.
    makeFake("ok", "printf data > \"$last\"");
    const QString src = path("in.mp3"), dest = path("out.wav");
    QVERIFY(writeBytes(src, "x"));
    // The expected label text shows '//' becoming '/' and '///' becoming '//'; that is one
    // left-to-right pass that replaces each pair of slashes with one slash.
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "Saving to \"/a//b///c.wav\"",
                                 path("record.bat"), src, dest, "-ab 192k");
    QString writing;
    // writingTo reports the temporary path the run writes to. It is captured so it can be compared
    // with the path in the record file.
    connect(&dlg, &QuavoroImportProgressDlg::writingTo, [&](const QString& p) { writing = p; });
    QVERIFY(dlg.init());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Extracting Audio"));
    QCOMPARE(dlg.findChild<QLabel*>("lbType")->text(), QStringLiteral("Importing:"));
    QCOMPARE(dlg.findChild<QLabel*>("lbFileInfo")->text(),
             QStringLiteral("Saving to \"/a/b//c.wav\""));
    auto* bar = dlg.findChild<QProgressBar*>("progressBar");
    QCOMPARE(bar->minimum(), 0);
    // The bar counts in ten-thousandths of the source's duration, which is why progressMovesTheBar
    // expects 2500 at a quarter.
    QCOMPARE(bar->maximum(), 10000);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(dlg.m_bSucceeded);
    QCOMPARE(dlg.m_nExitCode, 0);
    QCOMPARE(readAll(dest), QByteArray("data"));
    // The record names the file the converter wrote, renamed to the destination since.
    const QString record = QString::fromUtf8(readAll(path("record.bat")));
    // The record must read: the quoted converter path, -y -i and the quoted source, the options,
    // -ac 2, then the quoted output path and a newline; chopped(2) strips that closing quote and
    // the newline.
    const QString head = "\"" + g_csFFMpegExe + "\" -y -i \"" + src + "\" -ab 192k -ac 2 \"";
    QVERIFY2(record.startsWith(head) && record.endsWith("\"\n"), qPrintable(record));
    const QString written = record.mid(head.size()).chopped(2);
    QVERIFY2(isWritingPathFor(written, dest), qPrintable(written));
    QCOMPARE(writing, written);
    // Only the four named files may remain: the temporary file the converter wrote has already
    // been renamed to out.wav.
    QCOMPARE(allFiles(m_dir.path()), (QStringList{"in.mp3", "ok", "out.wav", "record.bat"}));
}

void TestDialogs::defaultCommandReachesConverterWhole_data() {
    // Each row passes a source name, a destination name and the option text through the dialog,
    // and the test checks that the converter receives each of them as one whole argument.
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("dest");
    QTest::newRow("plain") << "-ab 192k"
                           << "song.mp3"
                           << "0.wav";
    QTest::newRow("no options") << ""
                                << "song.mp3"
                                << "0.wav";
    QTest::newRow("blanks and quotes") << "-ab 192k"
                                       << "my \"best\" 'song' .mp3"
                                       << "a b.wav";
    // If any of these names were run through a shell, a file named "pwned" would appear in the
    // test folder. The test asserts that it never does.
    QTest::newRow("shell characters") << "-ab 192k"
                                      << "$(touch pwned) `touch pwned` $HOME %2 100%;x&y|z.mp3"
                                      << "%2 $x.wav";
    // Because names are made absolute, "-i.mp3" reaches the converter as a full path beginning
    // with the folder, so it can't be read as an option.
    QTest::newRow("leading dash") << "-ab 192k"
                                  << "-i.mp3"
                                  << "-y.wav";
    QTest::newRow("protocol-like") << "-ab 192k"
                                   << "concat:a.mp3"
                                   << "pipe:1.wav";
}

void TestDialogs::defaultCommandReachesConverterWhole() {
    QFETCH(QString, options);
    QFETCH(QString, source);
    QFETCH(QString, dest);
    const QString args = path("args");
    // The fake stores its argument list in the "args" file and then writes "data" to its last
    // argument.
    makeFake("record", recordArgumentsLine(args) + "\nprintf data > \"$last\"");
    const QString src = path(source), dst = path(dest);
    QVERIFY(writeBytes(src, "x"));
    // Relative names are made absolute against the current folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // source and dest are passed as the bare relative names from the row; the expected list below
    // uses their absolute forms.
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "", "", source, dest, options);
    dlg.init();
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(dlg.m_bSucceeded);
    QStringList expected{"-y", "-i", src};
    // The expected options are whatever SplitConverterOptions makes of the row's text, so this
    // test checks only that the dialog passes them on unchanged and in order.
    expected += SplitConverterOptions(options);
    expected << "-ac"
             << "2";
    QStringList got = readRecordedArguments(args);
    QVERIFY(!got.isEmpty());
    // The last argument is the temporary output path. It must be gone by now, renamed to dst.
    const QString written = got.takeLast();
    QCOMPARE(got, expected);
    QVERIFY2(isWritingPathFor(written, dst), qPrintable(written));
    QVERIFY(!QFile::exists(written));
    QCOMPARE(readAll(dst), QByteArray("data"));
    QVERIFY(!QFile::exists(path("pwned")));
}

void TestDialogs::progressMovesTheBar_data() {
    // The fake prints this line to stderr ending in a carriage return, the way a converter
    // overwrites its progress line in place.
    QTest::addColumn<QByteArray>("report");
    QTest::newRow("plain seconds") << QByteArray("size=       1kB time=12.50 bitrate= 1.0kbits/s");
    QTest::newRow("clock") << QByteArray("size=      1kB time=00:00:12.50 bitrate= 131.4kbits/s");
}

void TestDialogs::progressMovesTheBar() {
    QFETCH(QByteArray, report);
    // "exec sleep 30" replaces the shell with the sleep, so the run stays open until it is
    // cancelled and ending that one process ends it.
    makeFake("slow", "printf partial > \"$last\"\nprintf '" + QString::fromLatin1(report) +
                         "\\r' >&2\nexec sleep 30");
    const QString src = path("in.mp3"), dest = path("out.wav");
    QVERIFY(writeBytes(src, "x"));
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "", "", src, dest, "");
    QString writing;
    connect(&dlg, &QuavoroImportProgressDlg::writingTo, [&](const QString& p) { writing = p; });
    dlg.init();
    auto* bar = dlg.findChild<QProgressBar*>("progressBar");
    int seen = -1;
    bool destWhileWriting = true;
    QByteArray written;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    // The poll checks every 10 ms. Once the bar has moved, or 10 s have passed so the loop cannot
    // hang, it records what it sees and clicks Cancel.
    connect(&poll, &QTimer::timeout, [&] {
        if (bar->value() != 0 || clock.elapsed() > 10000) {
            seen = bar->value();
            // The converter has written: all of it is in the temporary file.
            destWhileWriting = QFile::exists(dest);
            written = readAll(writing);
            cancelButton(&dlg)->click();
        }
    });
    poll.start(10);
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    // 12.50 s, given either as bare seconds or as a clock time, divided by the 50 s that the probe
    // reports, is 0.25; times 10000 that is 2500.
    QCOMPARE(seen, 2500); // 12.5 s of a 50-second source
    QVERIFY(!destWhileWriting);
    QCOMPARE(written, QByteArray("partial"));
    QVERIFY(!dlg.m_bSucceeded);
    QVERIFY(!QFile::exists(dest));
    // After the cancel, the temporary file holding "partial" must also be deleted.
    QCOMPARE(allFiles(m_dir.path()), (QStringList{"in.mp3", "slow"}));
    // Passing this check shows the cancel ended the 30-second sleep and did not wait for it to
    // finish.
    QVERIFY(clock.elapsed() < 10000);
}

void TestDialogs::escapeAndCloseCancel_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape key") << true;
    QTest::newRow("close control") << false;
}

void TestDialogs::escapeAndCloseCancel() {
    QFETCH(bool, escape);
    makeFake("slow", "printf partial > \"$last\"\nexec sleep 30");
    const QString src = path("in.mp3"), dest = path("out.wav");
    QVERIFY(writeBytes(src, "x"));
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "", "", src, dest, "");
    dlg.init();
    QElapsedTimer clock;
    clock.start();
    // The 300 ms delay gives the fake time to start and create its partial file before the dialog
    // is closed.
    QTimer::singleShot(300, &dlg, [&] {
        if (escape)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
    });
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QVERIFY(!dlg.m_bSucceeded);
    QVERIFY(!QFile::exists(dest));
    QCOMPARE(allFiles(m_dir.path()), (QStringList{"in.mp3", "slow"}));
    QVERIFY(clock.elapsed() < 10000);
}

// A failed run leaves nothing of its own, and a file that was at the destination stays
// byte for byte.
void TestDialogs::failedRunLeavesNoFile_data() {
    // body is the fake's script, existing puts an old file at the destination first, and
    // systemError and failure are the messages the dialog is expected to keep.
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("systemError");
    QTest::addColumn<QString>("failure");
    QTest::newRow("half a file, exit 1") << "printf RIFF > \"$last\"\nexit 1" << false << ""
                                         << "";
    // An output that is empty counts as a failure even though the exit code is 0.
    QTest::newRow("empty file, exit 0") << ": > \"$last\"\nexit 0" << false << ""
                                        << "";
    QTest::newRow("no file, exit 0") << "exit 0" << false << ""
                                     << "";
    // "kill -9 $$" kills the fake's own shell, so the run ends in a crash after the file has been
    // written.
    QTest::newRow("crash") << "printf data > \"$last\"\nkill -9 $$" << false << ""
                           << "";
    QTest::newRow("half a file, exit 1, over an old file")
        << "printf RIFF > \"$last\"\nexit 1" << true << ""
        << "";
    QTest::newRow("crash over an old file") << "printf data > \"$last\"\nkill -9 $$" << true << ""
                                            << "";
    // FFmpeg 5.1 on a full disk: a cut file, the failed trailer, and exit code 0.
    QTest::newRow("trailer not written, exit 0, over an old file")
        << "printf RIFF > \"$last\"\necho \"Error writing trailer of $last: No space left on "
           "device\" >&2\nexit 0"
        << true << "No space left on device"
        << "";
    // This stderr line gives a general failure text and no system error, unlike the trailer row,
    // which keeps only the system error.
    QTest::newRow("packet not written, exit 0")
        << "printf RIFF > \"$last\"\necho 'Error muxing a packet' >&2\nexit 0" << false << ""
        << "the converter could not write the file";
}

void TestDialogs::failedRunLeavesNoFile() {
    QFETCH(QString, body);
    QFETCH(bool, existing);
    QFETCH(QString, systemError);
    QFETCH(QString, failure);
    makeFake("fail", body);
    const QString src = path("in.mp3"), dest = path("out.wav");
    QVERIFY(writeBytes(src, "x"));
    if (existing)
        QVERIFY(writeBytes(dest, "the old song"));
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "", "", src, dest, "");
    dlg.init();
    // The dialog closes itself as Accepted when a run fails, so the result is read from
    // m_bSucceeded and not from exec().
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(!dlg.m_bSucceeded);
    QCOMPARE(dlg.m_csSystemError, systemError);
    QCOMPARE(dlg.m_csFailure, failure);
    if (existing) {
        QCOMPARE(readAll(dest), QByteArray("the old song"));
        QCOMPARE(allFiles(m_dir.path()), (QStringList{"fail", "in.mp3", "out.wav"}));
        QFile::remove(dest);
    } else {
        QVERIFY(!QFile::exists(dest));
        QCOMPARE(allFiles(m_dir.path()), (QStringList{"fail", "in.mp3"}));
    }
    QCOMPARE(readAll(src), QByteArray("x"));
}

void TestDialogs::missingConverterEndsAtOnce() {
    g_csFFMpegExe = path("no-such-converter");
    const QString src = path("in.mp3"), dest = path("out.wav");
    QVERIFY(writeBytes(src, "x"));
    QVERIFY(writeBytes(dest, "from before"));
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "", "", src, dest, "");
    // init() returns false when the converter can't be started, yet exec() must still close at
    // once and leave the old destination intact.
    QVERIFY(!dlg.init());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(!dlg.m_bSucceeded);
    QCOMPARE(readAll(dest), QByteArray("from before"));
}

// The old file is there, whole, while the converter writes, and the new one takes its
// place only at the end.
void TestDialogs::oldDestinationStaysUntilReplaced() {
    const QString src = path("in.mp3"), dest = path("out.wav");
    // While it runs, the fake copies the destination's current content into "flag", so flag shows
    // what was at the destination during the run.
    makeFake("check", "cat " + shellQuote(dest) + " > " + shellQuote(path("flag")) +
                          "\nprintf new > \"$last\"");
    QVERIFY(writeBytes(src, "x"));
    QVERIFY(writeBytes(dest, "old"));
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "", "", src, dest, "");
    dlg.init();
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(dlg.m_bSucceeded);
    QCOMPARE(readAll(path("flag")), QByteArray("old"));
    QCOMPARE(readAll(dest), QByteArray("new"));
    QFile::remove(path("flag"));
}

void TestDialogs::destinationIsSourceIsRefused_data() {
    QTest::addColumn<QString>("dest");
    QTest::addColumn<bool>("link");
    QTest::newRow("same path") << "in.wav" << false;
    // This path resolves to the source only if "sub" exists, which is why it is created below;
    // mkpath also succeeds when the folder is already there from an earlier row.
    QTest::newRow("through a folder") << "sub/../in.wav" << false;
    QTest::newRow("link to the source") << "link.wav" << true;
}

void TestDialogs::destinationIsSourceIsRefused() {
    QFETCH(QString, dest);
    QFETCH(bool, link);
    // If the converter ever runs, the fake writes "flag", so a missing flag proves that refusing
    // the run happened before any start.
    makeFake("ran", "echo ran > " + shellQuote(path("flag")) + "\nprintf new > \"$last\"");
    QVERIFY(QDir(m_dir.path()).mkpath("sub"));
    const QString src = path("in.wav");
    QVERIFY(writeBytes(src, "the song"));
    if (link)
        QVERIFY(QFile::link(src, path(dest)));
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "", "", src, path(dest), "");
    QVERIFY(!dlg.init());
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(!dlg.m_bSucceeded);
    QVERIFY(!QFile::exists(path("flag")));
    QCOMPARE(readAll(src), QByteArray("the song"));
    // The link is removed for the next rows, since init() may not remove a link whose target is
    // gone; QFile::remove simply fails for rows that made no link.
    QFile::remove(path("link.wav"));
}

void TestDialogs::noFileBesideTheDestination() {
    makeFake("ran", "echo ran > " + shellQuote(path("flag")) + "\nprintf new > \"$last\"");
    const QString src = path("in.mp3");
    QVERIFY(writeBytes(src, "x"));
    // The destination's folder does not exist, so no temporary file can be created next to it and
    // the converter never starts.
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "", "", src,
                                 path("no such folder/out.wav"), "");
    QVERIFY(!dlg.init());
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(!dlg.m_bSucceeded);
    QVERIFY2(dlg.m_csFailure.startsWith("no file can be made beside the destination: "),
             qPrintable(dlg.m_csFailure));
    QVERIFY(!QFile::exists(path("flag")));
}

// Something that takes the destination's name while the converter runs (here a folder
// with a file in it) is never replaced, and the run is no success.
void TestDialogs::destinationTakenDuringTheRun() {
    const QString src = path("in.mp3"), dest = path("out.wav");
    // The fake makes a folder at the destination path and puts a file in it before writing its own
    // output. The final rename then has to fail.
    makeFake("taker", "mkdir " + shellQuote(dest) + " && echo kept > " +
                          shellQuote(dest + "/inside") + "\nprintf new > \"$last\"");
    QVERIFY(writeBytes(src, "x"));
    QuavoroImportProgressDlg dlg("Extracting Audio", "Importing:", "", "", src, dest, "");
    dlg.init();
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(!dlg.m_bSucceeded);
    QVERIFY2(dlg.m_csFailure.startsWith("the converted file could not be renamed into place: "),
             qPrintable(dlg.m_csFailure));
    QCOMPARE(readAll(dest + "/inside"), QByteArray("kept\n"));
    // allFiles lists no folders, so the folder at out.wav is not in this list; what the list shows
    // is that the temporary output was removed.
    QCOMPARE(allFiles(m_dir.path()), (QStringList{"in.mp3", "taker"}));
    QDir(dest).removeRecursively();
}

void TestDialogs::importCancelShowsBox() {
    makeFake("slow", "printf partial > \"$last\"\nexec sleep 30");
    const QString src = path("in.mp3"), dest = path("out.wav");
    QVERIFY(writeBytes(src, "x"));
    ModalResponder responder;
    // ModalResponder passes each modal widget to this handler: the progress dialog gets its cancel
    // button clicked, and any other widget is answered as a message box, with its title and text
    // recorded.
    responder.setHandler([&](QWidget* w) {
        if (auto* dlg = qobject_cast<QuavoroImportProgressDlg*>(w)) {
            cancelButton(dlg)->click();
            return true;
        }
        return responder.answerMessageBox(w);
    });
    QVERIFY(!media::ImportVideoFileToWAV(nullptr, src, dest));
    QCOMPARE(responder.m_slBoxTitles, QStringList{"Quavoro"});
    QCOMPARE(responder.m_slBoxTexts, QStringList{"Import canceled."});
    QVERIFY(!QFile::exists(dest));
    // The command line recorded in the temporary folder starts with a quote, the quoted converter
    // path.
    QCOMPARE(QString::fromUtf8(readAll(m_csTemp + "/ExtractAudioFromVideo.bat")).left(1), "\"");
}

void TestDialogs::importFailureReturnsFalse() {
    makeFake("fail", "printf RIFF > \"$last\"\nexit 1");
    const QString src = path("in.mp3"), dest = path("out.wav");
    QVERIFY(writeBytes(src, "x"));
    ModalResponder responder;
    // Every modal widget is treated as a message box, so any box the import showed would be
    // counted.
    responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
    QVERIFY(!media::ImportVideoFileToWAV(nullptr, src, dest));
    QVERIFY(responder.m_slBoxTexts.isEmpty()); // the open flow reports it
    QVERIFY(!QFile::exists(dest));
    // The listing of the source from the duration probe is kept for the report.
    QVERIFY(g_csCommandOutput.contains("Duration: 00:00:50.00"));
}

void TestDialogs::exportFailureShowsBox() {
    makeFake("fail", "printf RIFF > \"$last\"\nexit 1");
    const QString src = path("in.wav"), dest = path("out.mp3");
    QVERIFY(writeToneWav(src, 0.1, 2));
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
    QVERIFY(!media::ExportWavFileToAny(nullptr, src, dest, "-ab 128k"));
    QCOMPARE(responder.m_slBoxTitles, QStringList{"Quavoro"});
    // The failure box must name the destination it could not write, and the WAV source must
    // survive the failure.
    QVERIFY(responder.m_slBoxTexts.value(0).contains(dest));
    QVERIFY(!QFile::exists(dest));
    QVERIFY(QFile::exists(src));
}

void TestDialogs::bitrateFormAndLists() {
    // With kind 3 the list holds plain numbers, each carrying its own value as item data; with
    // kind 2 it holds "kbps" labels that carry no data.
    QuavoroBitrateDlg mp3(3);
    QCOMPARE(mp3.windowTitle(), QStringLiteral("Bitrate"));
    QCOMPARE(mp3.size(), QSize(202, 95));
    QCOMPARE(mp3.findChild<QLabel*>("label")->text(),
             QStringLiteral("Please choose the output bitrate:"));
    QCOMPARE(mp3.findChild<QPushButton*>("pushButton")->text(), QStringLiteral("OK"));
    QCOMPARE(mp3.findChild<QPushButton*>("pushButton_2")->text(), QStringLiteral("Cancel"));
    auto* combo = mp3.findChild<QComboBox*>("cbBitrate");
    QVERIFY(!combo->isEditable());
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
        QCOMPARE(combo->itemData(i).toInt(), combo->itemText(i).toInt());
    }
    QCOMPARE(texts, (QStringList{"320", "256", "224", "192", "160", "128", "112", "96", "80", "64",
                                 "56", "48", "40", "32"}));
    QCOMPARE(combo->currentIndex(), 0);

    QuavoroBitrateDlg aac(2);
    combo = aac.findChild<QComboBox*>("cbBitrate");
    texts.clear();
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
        QVERIFY(!combo->itemData(i).isValid());
    }
    QCOMPARE(texts, (QStringList{"218 kbps", "194 kbps", "158 kbps", "129 kbps", "103 kbps",
                                 "79 kbps", "62 kbps"}));
    QCOMPARE(combo->currentIndex(), 0);
}

void TestDialogs::bitrateChoices() {
    struct Case {
        int kind, row, kbps;
        const char* args;
    };
    // Each case picks a row and expects its bitrate and encoder arguments; a null pointer is
    // expected for kind 3, which sets no encoder arguments.
    const Case cases[] = {{3, 0, 320, nullptr},
                          {3, 13, 32, nullptr},
                          {2, 0, 218, "-q 130 -c 22000 --mpeg-vers 4"},
                          {2, 6, 62, "-q 70 -c 10000 --mpeg-vers 4"}};
    for (const Case& c : cases) {
        QuavoroBitrateDlg dlg(c.kind);
        dlg.findChild<QComboBox*>("cbBitrate")->setCurrentIndex(c.row);
        // A zero-delay single shot fires only once exec() has started its event loop, so the click
        // reaches a dialog that is already open.
        QTimer::singleShot(0, &dlg, [&] { dlg.findChild<QPushButton*>("pushButton")->click(); });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(dlg.m_nSelectedBitrate, c.kbps);
        QVERIFY(dlg.m_bOk);
        QCOMPARE(QByteArray(dlg.m_pcEncoderArgs), QByteArray(c.args));
    }
}

void TestDialogs::bitrateCancel() {
    for (int how = 0; how < 2; ++how) {
        QuavoroBitrateDlg dlg(3);
        // Pass 0 clicks the Cancel button and pass 1 presses Escape; either way the dialog must
        // keep its empty choice of 0, not OK and null arguments.
        QTimer::singleShot(0, &dlg, [&] {
            if (how == 0)
                dlg.findChild<QPushButton*>("pushButton_2")->click();
            else
                QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QCOMPARE(dlg.m_nSelectedBitrate, 0);
        QVERIFY(!dlg.m_bOk);
        QVERIFY(dlg.m_pcEncoderArgs == nullptr);
    }
}

void TestDialogs::exportByType_data() {
    QTest::addColumn<QString>("dest");
    QTest::addColumn<int>("listSize"); // 0: no question expected
    QTest::addColumn<int>("kbps");
    // The first three types show the 14-entry list and m4a and aac the 7-entry one; aif shows no
    // question, and its kbps value still appears in the expected "-ab" argument.
    QTest::newRow("mp3") << "a.mp3" << 14 << 96;
    QTest::newRow("mp4") << "a.mp4" << 14 << 320;
    QTest::newRow("wma") << "a.wma" << 14 << 32;
    QTest::newRow("m4a") << "a.m4a" << 7 << 129;
    QTest::newRow("aac") << "a.aac" << 7 << 62;
    QTest::newRow("aif") << "a.aif" << 0 << 1411;
}

void TestDialogs::exportByType() {
    QFETCH(QString, dest);
    QFETCH(int, listSize);
    QFETCH(int, kbps);
    const QString args = path("args");
    makeFake("record", recordArgumentsLine(args) + "\nprintf data > \"$last\"");
    int shownList = 0;
    ModalResponder responder([&](QWidget* w) {
        if (auto* dlg = qobject_cast<QuavoroBitrateDlg*>(w)) {
            shownList = dlg->findChild<QComboBox*>("cbBitrate")->count();
            // chooseBitrate selects the row for kbps and confirms, so the chosen value must come
            // out as the "-ab" argument.
            return chooseBitrate(w, kbps);
        }
        return false;
    });
    QStringList rendered;
    const QString dst = path(dest);
    // The render callback stands in for the song's rendering. It receives the temporary WAV path
    // and writes a short tone there.
    QVERIFY(media::ExportRenderedAudio(nullptr, dst, [&](const QString& wav) {
        rendered << wav;
        return writeToneWav(wav, 0.1, 2);
    }));
    QCOMPARE(shownList, listSize);
    // The song is rendered into a hidden WAV beside the destination, gone afterwards.
    QCOMPARE(rendered.size(), 1);
    const QString temporary = rendered.first();
    QCOMPARE(QFileInfo(temporary).absolutePath(), QFileInfo(dst).absolutePath());
    QVERIFY2(QFileInfo(temporary).fileName().startsWith("." + dest + ".part-") &&
                 temporary.endsWith(".wav"),
             qPrintable(temporary));
    QStringList got = readRecordedArguments(args);
    QVERIFY(!got.isEmpty());
    const QString written = got.takeLast();
    // Export passes the rendered WAV as input and only "-ab Nk" as options, without the "-ac 2"
    // that import adds.
    QCOMPARE(got, (QStringList{"-y", "-i", temporary, "-ab", QString::number(kbps) + "k"}));
    QVERIFY2(isWritingPathFor(written, dst), qPrintable(written));
    QCOMPARE(readAll(dst), QByteArray("data"));
    // The rendered WAV and the converter's temporary output are both gone; only the record, the
    // result and the fake remain.
    QCOMPARE(allFiles(m_dir.path()), sorted({"args", dest, "record"}));
}

void TestDialogs::exportBitrateCancelWritesNothing() {
    makeFake("ran", "echo ran > " + shellQuote(path("flag")));
    ModalResponder responder([&](QWidget* w) {
        if (!qobject_cast<QuavoroBitrateDlg*>(w))
            return false;
        // Cancelling the bitrate question must end the export before rendering and before the
        // converter runs, which the absent "flag" file confirms.
        w->findChild<QPushButton*>("pushButton_2")->click();
        return true;
    });
    bool renderCalled = false;
    QVERIFY(!media::ExportRenderedAudio(nullptr, path("a.mp3"), [&](const QString&) {
        renderCalled = true;
        return true;
    }));
    QVERIFY(!renderCalled);
    QCOMPARE(allFiles(m_dir.path()), QStringList{"ran"});
}

void TestDialogs::exportKeepsUsersTemporaryName() {
    makeFake("ok", "printf data > \"$last\"");
    const QString dst = path("song.mp3");
    // A file that is already at the name song.mp3.wav must neither be used for rendering nor be
    // overwritten.
    QVERIFY(writeBytes(dst + ".wav", "the user's own file"));
    ModalResponder responder([&](QWidget* w) { return chooseBitrate(w, 128); });
    QString renderedAt;
    QVERIFY(media::ExportRenderedAudio(nullptr, dst, [&](const QString& wav) {
        renderedAt = wav;
        return writeToneWav(wav, 0.1, 2);
    }));
    QVERIFY(renderedAt != dst + ".wav");
    QVERIFY(!QFile::exists(renderedAt));
    QCOMPARE(readAll(dst + ".wav"), QByteArray("the user's own file"));
    QCOMPARE(readAll(dst), QByteArray("data"));
}

void TestDialogs::failedRenderIsNotConverted() {
    makeFake("ran", "echo ran > " + shellQuote(path("flag")) + "\nprintf data > \"$last\"");
    QString renderedAt;
    // aif asks no bitrate question, so no responder is needed here. The render leaves a partial
    // "RIFF" file and reports failure.
    QVERIFY(!media::ExportRenderedAudio(nullptr, path("a.aif"), [&](const QString& wav) {
        renderedAt = wav;
        writeBytes(wav, "RIFF");
        return false;
    }));
    QVERIFY(!renderedAt.isEmpty());
    // The partial rendered file is deleted, the converter never runs and no destination is
    // created.
    QVERIFY(!QFile::exists(renderedAt));
    QVERIFY(!QFile::exists(path("flag")));
    QVERIFY(!QFile::exists(path("a.aif")));
}

void TestDialogs::exportCancelLeavesNoFile() {
    makeFake("slow", "printf partial > \"$last\"\nexec sleep 30");
    ModalResponder responder;
    // Cancel the progress dialog as soon as it opens, and answer the box that follows, whose text
    // is recorded.
    responder.setHandler([&](QWidget* w) {
        if (auto* dlg = qobject_cast<QuavoroImportProgressDlg*>(w)) {
            cancelButton(dlg)->click();
            return true;
        }
        return responder.answerMessageBox(w);
    });
    QVERIFY(!media::ExportRenderedAudio(
        nullptr, path("a.aif"), [&](const QString& wav) { return writeToneWav(wav, 0.1, 2); }));
    // Export reports a cancel with the same "Import canceled." text as import does, and then only
    // the fake is left.
    QCOMPARE(responder.m_slBoxTexts, QStringList{"Import canceled."});
    QCOMPARE(allFiles(m_dir.path()), QStringList{"slow"});
}

// QTEST_MAIN builds the application object the dialogs need and runs every slot; the .moc include
// is required because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestDialogs)
#include "tst_mediadialogs.moc"
