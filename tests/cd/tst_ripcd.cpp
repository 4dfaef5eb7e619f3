// Audio CDs: volumes from folders and a CUE/BIN image, the rip dialog's listing, preview
// and rips through the real converter, the overwrite question, cancelling, failures
// named when the rip ends, eject.
#include "base/datafolders.h"
#include "base/globals.h"
#include "common/boxcloser.h"
#include "common/smalldisk.h"
#include "engine/basicplayer.h"
#include "engine/enginetestutil.h"
#include "media/cdvolumes.h"
#include "media/mediatestutil.h"
#include "media/quavoroimportprogressdlg.h"
#include "media/quavororipcdtrackdlg.h"
#include "cd/cdtestutil.h"

#include <QCryptographicHash>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>

using namespace testaudio;
using namespace cdtest;

namespace {

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

bool writeAiffTone(const QString& path, double seconds, double freq) {
    const auto tone = Tone(freq, seconds, 44100, 0.4);
    return WriteWav(path.toStdString(), 44100, 2, Interleave({tone, tone}), SF_FORMAT_PCM_16,
                    SF_FORMAT_AIFF);
}

void selectAll(CQuavoroRipCDTrackDlg& dlg) {
    cdtest::selectAll(tracks(&dlg));
}

} // namespace

class TestRipCD : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsTheVolumeFolder();
    void emptyOrVanishedDriveListsNothing();
    void ripsIntoTheChosenType_data();
    void ripsIntoTheChosenType();
    void overwriteQuestion();
    void overwriteSwitchAsks();
    void missingDestinationFolder();
    void ripIntoTheVolumeItselfIsRefused();
    void cancelSecondOfThreeStillRipsTheThird();
    void failedTracksAreNamed_data();
    void failedTracksAreNamed();
    void unwritableDestinationIsRefused();
    void ripOntoAFullDisk_data();
    void ripOntoAFullDisk();
    void noVolumeOpensNoDialog();
    void cueBinImageRipsItsSamples();
    void ejectWithoutDriveDoesNothing();
    void previewPlaysAndStopsWithTheDialog();

private:
    QTemporaryDir m_dir;
    QString m_disc;
    QString m_out;
};

void TestRipCD::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(GetDefaultFilePath(QStringLiteral("Temp"))));
    g_csFFMpegExe = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QVERIFY(!g_csFFMpegExe.isEmpty());
    m_disc = m_dir.filePath(QStringLiteral("disc"));
    QVERIFY(QDir().mkpath(m_disc + QStringLiteral("/sub")));
    QVERIFY(writeAiffTone(m_disc + QStringLiteral("/1 Audio Track.aiff"), 3.0, 440));
    QVERIFY(writeAiffTone(m_disc + QStringLiteral("/2 Why: Now.aiff"), 0.5, 550));
    QVERIFY(writeAiffTone(m_disc + QStringLiteral("/10 Ten.aiff"), 0.3, 660));
    QVERIFY(writeAiffTone(m_disc + QStringLiteral("/.hidden.aiff"), 0.1, 770));
    m_out = m_dir.filePath(QStringLiteral("out"));
}

void TestRipCD::init() {
    QDir(m_out).removeRecursively();
    QVERIFY(QDir().mkpath(m_out));
    qputenv("QUAVORO_CD_FOLDERS", m_disc.toUtf8());
    qunsetenv("QUAVORO_CD_IMAGES");
    g_csRipPath = m_out;
}

void TestRipCD::cleanup() {
    qunsetenv("QUAVORO_CD_FOLDERS");
    qunsetenv("QUAVORO_CD_IMAGES");
}

void TestRipCD::listsTheVolumeFolder() {
    QVERIFY(isAudioCDAvailable());
    QCOMPARE(getAudioCDFSVolumeList(), QStringList{m_disc});
    g_csRipPath.clear();
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Rip CD Track"));
    QCOMPARE(dlg.size(), QSize(443, 517));
    QCOMPARE(whereToSave(&dlg)->text(), GetDefaultFilePath(QStringLiteral("Audio")));
    QCOMPARE(drives(&dlg)->currentText(), m_disc);
    QCOMPARE(drives(&dlg)->currentData().toString(), m_disc);
    QCOMPARE(listedTexts(tracks(&dlg)), (QStringList{"01 Audio Track", "02 Why: Now", "10 Ten"}));
    QCOMPARE(tracks(&dlg)->item(1)->data(Qt::UserRole).toString(),
             QStringLiteral("2 Why: Now.aiff"));
    QCOMPARE(types(&dlg)->currentIndex(), 6);
    QCOMPARE(types(&dlg)->count(), 7);
    QCOMPARE(dlg.m_nFileType, 6);
    QVERIFY(ripButton(&dlg)->isEnabled());
    tracks(&dlg)->item(0)->setSelected(true);
    tracks(&dlg)->item(0)->setSelected(false);
    QVERIFY(!ripButton(&dlg)->isEnabled());
}

void TestRipCD::emptyOrVanishedDriveListsNothing() {
    // The working folder holds files too; an empty drive text must not list them.
    QDir::setCurrent(m_disc);
    qunsetenv("QUAVORO_CD_FOLDERS");
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(drives(&dlg)->count(), 0);
    QCOMPARE(tracks(&dlg)->count(), 0);
    drives(&dlg)->addItem(QStringLiteral("Gone"), m_dir.filePath(QStringLiteral("gone")));
    emit drives(&dlg)->activated(0);
    QCOMPARE(tracks(&dlg)->count(), 0);
    QDir::setCurrent(m_dir.path());
}

void TestRipCD::ripsIntoTheChosenType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("codec");
    QTest::newRow("mp3") << 1 << ".mp3"
                         << "mp3";
    QTest::newRow("aif by default") << 6 << ".aif"
                                    << "pcm_s16be";
    // Every type passes the check that the written file holds the whole track.
    QTest::newRow("wav") << 0 << ".wav"
                         << "pcm_s16le";
    QTest::newRow("aac") << 2 << ".aac"
                         << "aac";
    QTest::newRow("mp4") << 3 << ".mp4"
                         << "aac";
    QTest::newRow("m4a") << 4 << ".m4a"
                         << "aac";
    QTest::newRow("wma") << 5 << ".wma"
                         << "wmav2";
}

void TestRipCD::ripsIntoTheChosenType() {
    QFETCH(int, type);
    QFETCH(QString, ext);
    QFETCH(QString, codec);
    const QStringList sources{"1 Audio Track.aiff", "2 Why: Now.aiff", "10 Ten.aiff"};
    QList<QByteArray> before;
    for (const QString& s : sources)
        before << fileHash(m_disc + "/" + s);
    CQuavoroRipCDTrackDlg dlg(nullptr);
    if (type != 6)
        emit types(&dlg)->activated(type);
    QCOMPARE(dlg.m_nFileType, type);
    selectAll(dlg);
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
    ripButton(&dlg)->click();
    QVERIFY(responder.m_slBoxTexts.isEmpty());
    const QList<QPair<QString, double>> expected{
        {"1 Audio Track", 3.0}, {"2 Why- Now", 0.5}, {"10 Ten", 0.3}};
    for (const auto& e : expected) {
        const QString path = m_out + "/" + e.first + ext;
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const auto probe = probeAudioStream(path);
        QCOMPARE(probe.value("codec_name"), codec);
        // mp3 frames pad the end by less than 0.06 s.
        QVERIFY2(std::fabs(probe.value("duration").toDouble() - e.second) < 0.06,
                 qPrintable(probe.value("duration")));
    }
    for (int i = 0; i < sources.size(); ++i)
        QCOMPARE(fileHash(m_disc + "/" + sources[i]), before[i]);
    QCOMPARE(g_csRipPath, m_out);
}

void TestRipCD::overwriteQuestion() {
    const QString dest = m_out + "/10 Ten.aif";
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QFile f(dest);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("old contents");
        f.close();
        const QByteArray old = fileHash(dest);
        CQuavoroRipCDTrackDlg dlg(nullptr);
        tracks(&dlg)->item(2)->setSelected(true);
        ModalResponder responder;
        responder.setHandler([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return false;
            responder.m_slBoxTitles << box->windowTitle();
            responder.m_slBoxTexts << box->text();
            QMetaObject::invokeMethod(box->button(answer), "click", Qt::QueuedConnection);
            return true;
        });
        QMetaObject::invokeMethod(&dlg, "riptrack");
        QCOMPARE(responder.m_slBoxTitles, QStringList{"Overwrite?"});
        QCOMPARE(responder.m_slBoxTexts, QStringList{"The destination file already exists:\n\n\t" +
                                                     dest + "\n\nDo you want to overwrite it?"});
        if (answer == QMessageBox::No)
            QCOMPARE(fileHash(dest), old);
        else
            QCOMPARE(probeAudioStream(dest).value("codec_name"), QStringLiteral("pcm_s16be"));
    }
}

void TestRipCD::overwriteSwitchAsks() {
    CQuavoroRipCDTrackDlg dlg(nullptr);
    auto* box = child<QCheckBox>(&dlg, "chb_overwrite");
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        BoxCloser closer(answer);
        box->setChecked(true);
        QCOMPARE(closer.titles, QStringList{"Overwrite Existing Files?"});
        QCOMPARE(box->isChecked(), answer == QMessageBox::Yes);
        QCOMPARE(dlg.m_bOverwrite, answer == QMessageBox::Yes);
    }
    BoxCloser closer;
    box->setChecked(false); // switching off never asks
    QVERIFY(closer.titles.isEmpty());
    QVERIFY(!dlg.m_bOverwrite);
}

void TestRipCD::missingDestinationFolder() {
    CQuavoroRipCDTrackDlg dlg(nullptr);
    const QString missing = m_dir.filePath(QStringLiteral("nowhere"));
    whereToSave(&dlg)->setText(missing);
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
    QMetaObject::invokeMethod(&dlg,
                              "riptrack"); // nothing selected either: only the folder is reported
    QCOMPARE(responder.m_slBoxTexts,
             QStringList{"The destination path can not be found:\n\n\t" + missing});
    QCOMPARE(g_csRipPath, m_out);
    // An existing folder with nothing selected is remembered, then reported.
    whereToSave(&dlg)->setText(m_dir.path());
    QMetaObject::invokeMethod(&dlg, "riptrack");
    QCOMPARE(responder.m_slBoxTitles.last(), QStringLiteral("No Tracks Selected"));
    QCOMPARE(g_csRipPath, m_dir.path());
}

void TestRipCD::ripIntoTheVolumeItselfIsRefused() {
    const QByteArray before = fileHash(m_disc + "/10 Ten.aiff");
    CQuavoroRipCDTrackDlg dlg(nullptr);
    whereToSave(&dlg)->setText(m_disc + "/sub/..");
    tracks(&dlg)->item(2)->setSelected(true);
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
    QMetaObject::invokeMethod(&dlg, "riptrack");
    QCOMPARE(responder.m_slBoxTexts.size(), 1);
    QVERIFY(responder.m_slBoxTexts.first().contains("CD's own folder"));
    QVERIFY(!QFile::exists(m_disc + "/10 Ten.aif"));
    QCOMPARE(fileHash(m_disc + "/10 Ten.aiff"), before);
}

void TestRipCD::cancelSecondOfThreeStillRipsTheThird() {
    // The second track's conversion hangs until cancelled; the others run the converter.
    const QString real = g_csFFMpegExe;
    g_csFFMpegExe = writeScript(m_dir.path(), "slowfake",
                                "for last; do :; done\n"
                                "if [ \"$#\" -gt 2 ]; then case \"$last\" in *Why*) printf part > "
                                "\"$last\"; exec sleep 30;; "
                                "esac; fi\nexec " +
                                    shellQuote(real) + " \"$@\"");
    CQuavoroRipCDTrackDlg dlg(nullptr);
    selectAll(dlg);
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) {
        if (auto* p = qobject_cast<QuavoroImportProgressDlg*>(w)) {
            if (!p->findChild<QLabel*>("lbFileInfo")->text().contains("Why"))
                return false;
            QMetaObject::invokeMethod(p->findChild<QPushButton*>("pbCancel"), "click",
                                      Qt::QueuedConnection);
            return true;
        }
        return responder.answerMessageBox(w);
    });
    QMetaObject::invokeMethod(&dlg, "riptrack");
    g_csFFMpegExe = real;
    QCOMPARE(responder.m_slBoxTexts, QStringList{"Import canceled."});
    QVERIFY(QFile::exists(m_out + "/1 Audio Track.aif"));
    QVERIFY(!QFile::exists(m_out + "/2 Why- Now.aif"));
    QVERIFY(QFile::exists(m_out + "/10 Ten.aif"));
}

void TestRipCD::failedTracksAreNamed_data() {
    QTest::addColumn<QString>("failing"); // a shell pattern of the destinations that fail
    QTest::addColumn<QString>("failure"); // what the converter does for them
    QTest::addColumn<QString>("report");
    const QString refused = "echo 'Permission denied' >&2; exit 1";
    QTest::newRow("one of three") << "*Why*" << refused
                                  << "1 of 3 tracks could not be ripped:\n\n"
                                     "\t02 Why: Now: the converter failed (exit code 1)";
    // A rip that wrote nothing never looks done.
    QTest::newRow("all") << "*" << refused
                         << "3 of 3 tracks could not be ripped:\n\n"
                            "\t01 Audio Track: the converter failed (exit code 1)\n"
                            "\t02 Why: Now: the converter failed (exit code 1)\n"
                            "\t10 Ten: the converter failed (exit code 1)";
    // A converter that writes a whole-looking file of the track's start and says nothing:
    // only the file's frames tell.
    QTest::newRow("cut short without a word")
        << "*Why*"
        << "exec \"$real\" -y -i \"$3\" -t 0.2 \"$last\""
        << "1 of 3 tracks could not be ripped:\n\n"
           "\t02 Why: Now: the converted file holds only 0.20 of the track's 0.50 seconds";
    // FFmpeg 5.1 exits with 0 when only the trailer failed to be written.
    QTest::newRow("write error, exit 0")
        << "*Why*"
        << "\"$real\" \"$@\" 2>/dev/null; echo \"Error writing trailer of $last: "
           "Input/output error\" >&2; exit 0"
        << "1 of 3 tracks could not be ripped:\n\n"
           "\t02 Why: Now: the converter failed: Input/output error";
}

void TestRipCD::failedTracksAreNamed() {
    QFETCH(QString, failing);
    QFETCH(QString, failure);
    QFETCH(QString, report);
    // A converter that cannot write some destinations, as into a full or read-only disk.
    const QString real = g_csFFMpegExe;
    g_csFFMpegExe = writeScript(m_dir.path(), "failingfake",
                                "real=" + shellQuote(real) +
                                    "\nfor last; do :; done\n"
                                    "if [ \"$#\" -gt 2 ]; then case \"$last\" in " +
                                    failing + ") " + failure +
                                    ";; esac; fi\n"
                                    "exec \"$real\" \"$@\"");
    // The failing track was ripped before: that file stays as it was.
    const QString old = m_out + "/2 Why- Now.aif";
    QVERIFY(writeAiffTone(old, 0.1, 330));
    const QByteArray oldHash = fileHash(old);
    CQuavoroRipCDTrackDlg dlg(nullptr);
    dlg.m_bOverwrite = true;
    selectAll(dlg);
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
    QMetaObject::invokeMethod(&dlg, "riptrack");
    g_csFFMpegExe = real;
    QCOMPARE(responder.m_slBoxTitles, QStringList{g_csQVProductName});
    QCOMPARE(responder.m_slBoxTexts, QStringList{report});
    QCOMPARE(fileHash(old), oldHash);
    QCOMPARE(QFile::exists(m_out + "/10 Ten.aif"), failing != "*");
    QStringList left{"2 Why- Now.aif"};
    if (failing != "*")
        left = QStringList{"1 Audio Track.aif", "10 Ten.aif", "2 Why- Now.aif"};
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), left);
}

void TestRipCD::unwritableDestinationIsRefused() {
    // Even the super-user cannot make files here, so the folder is refused before any
    // track is read or converted.
    const QString folder = QStringLiteral("/proc");
    CQuavoroRipCDTrackDlg dlg(nullptr);
    whereToSave(&dlg)->setText(folder);
    selectAll(dlg);
    bool converted = false;
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) {
        if (qobject_cast<QuavoroImportProgressDlg*>(w))
            converted = true;
        return responder.answerMessageBox(w);
    });
    QMetaObject::invokeMethod(&dlg, "riptrack");
    QVERIFY(!converted);
    QCOMPARE(responder.m_slBoxTexts.size(), 1);
    QVERIFY2(responder.m_slBoxTexts.first().startsWith(
                 "The destination folder can not be written:\n\n\t" + folder + "\n\n"),
             qPrintable(responder.m_slBoxTexts.first()));
}

// The real converter fills the disk: the rip says what the system said, nothing of the
// track is left, under its name or any other, and a file that was there stays whole.
void TestRipCD::ripOntoAFullDisk_data() {
    QTest::addColumn<int>("row");       // the track
    QTest::addColumn<int>("leftKB");    // free space left for the rip; -1 the whole disk
    QTest::addColumn<bool>("existing"); // an older rip of the track is there
    QTest::addColumn<QString>("report");
    // FFmpeg fails with exit code 1 when a packet cannot be written.
    QTest::newRow("track larger than the disk")
        << 0 << -1 << false
        << "1 of 1 tracks could not be ripped:\n\n"
           "\t01 Audio Track: the converter failed: No space left on device";
    // A short track fits in FFmpeg's buffer: only its trailer fails, and FFmpeg 5.1 exits
    // with 0 and a cut file.
    QTest::newRow("only the trailer fails")
        << 1 << 40 << false
        << "1 of 1 tracks could not be ripped:\n\n"
           "\t02 Why: Now: the converter failed: No space left on device";
    QTest::newRow("only the trailer fails, over an older rip")
        << 1 << 40 << true
        << "1 of 1 tracks could not be ripped:\n\n"
           "\t02 Why: Now: the converter failed: No space left on device";
    QTest::newRow("packets fail, over an older rip")
        << 0 << 120 << true
        << "1 of 1 tracks could not be ripped:\n\n"
           "\t01 Audio Track: the converter failed: No space left on device";
}

void TestRipCD::ripOntoAFullDisk() {
    QFETCH(int, row);
    QFETCH(int, leftKB);
    QFETCH(bool, existing);
    QFETCH(QString, report);
    SmallDisk disk(m_dir.filePath(QStringLiteral("full")), 256); // track 1 needs 530 KB
    if (!disk.mounted())
        QSKIP("no file system can be mounted here");
    QStringList kept;
    QByteArray oldHash;
    const QString old = disk.path() + (row == 0 ? "/1 Audio Track.aif" : "/2 Why- Now.aif");
    if (existing) {
        QVERIFY(writeAiffTone(old, 0.2, 330));
        oldHash = fileHash(old);
        kept << QFileInfo(old).fileName();
    }
    if (leftKB >= 0) {
        QVERIFY(disk.fillAllBut(QStringLiteral("filler"), qint64(leftKB) * 1024));
        kept << QStringLiteral("filler");
    }
    CQuavoroRipCDTrackDlg dlg(nullptr);
    dlg.m_bOverwrite = true;
    whereToSave(&dlg)->setText(disk.path());
    tracks(&dlg)->item(row)->setSelected(true);
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
    QMetaObject::invokeMethod(&dlg, "riptrack");
    QCOMPARE(responder.m_slBoxTexts, QStringList{report});
    if (existing)
        QCOMPARE(fileHash(old), oldHash);
    kept.sort();
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             kept);
}

void TestRipCD::noVolumeOpensNoDialog() {
    qunsetenv("QUAVORO_CD_FOLDERS");
    QVERIFY(!isAudioCDAvailable());
    QVERIFY(getAudioCDFSVolumeList().isEmpty());
    bool sawDialog = false;
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) {
        if (qobject_cast<CQuavoroRipCDTrackDlg*>(w)) {
            sawDialog = true;
            static_cast<QDialog*>(w)->reject();
            return true;
        }
        return responder.answerMessageBox(w);
    });
    RunRipCDCommand(nullptr);
    QVERIFY(!sawDialog);
    QCOMPARE(responder.m_slBoxTitles, QStringList{"Error"});
    QCOMPARE(responder.m_slBoxTexts, QStringList{"No audio CD found."});
}

void TestRipCD::cueBinImageRipsItsSamples() {
    qunsetenv("QUAVORO_CD_FOLDERS");
    const QString imageDir = m_dir.filePath(QStringLiteral("image"));
    QVERIFY(QDir().mkpath(imageDir));
    const auto one = trackPcm(75, 440); // 1 s
    const auto two = trackPcm(45, 880); // 0.6 s
    QFile bin(imageDir + "/disc.bin");
    QVERIFY(bin.open(QIODevice::WriteOnly));
    bin.write(reinterpret_cast<const char*>(one.data()), qint64(one.size() * 2));
    bin.write(reinterpret_cast<const char*>(two.data()), qint64(two.size() * 2));
    bin.close();
    QFile cue(imageDir + "/disc.cue");
    QVERIFY(cue.open(QIODevice::WriteOnly));
    cue.write("FILE \"disc.bin\" BINARY\n"
              "  TRACK 01 AUDIO\n"
              "    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n"
              "    TITLE \"Left/Right\"\n"
              "    INDEX 01 00:01:00\n");
    cue.close();
    qputenv("QUAVORO_CD_IMAGES", cue.fileName().toUtf8());

    const QStringList volumes = getAudioCDFSVolumeList();
    QCOMPARE(volumes.size(), 1);
    const QString root = volumes.first();
    QVERIFY(root.startsWith(GetDefaultFilePath(QStringLiteral("Temp")) + "/"));
    {
        CQuavoroRipCDTrackDlg dlg(nullptr);
        QCOMPARE(tracks(&dlg)->count(), 2);
        const QString first = tracks(&dlg)->item(0)->data(Qt::UserRole).toString();
        const QString second = tracks(&dlg)->item(1)->data(Qt::UserRole).toString();
        QCOMPARE(first, QStringLiteral("1 Audio Track.aiff"));
        // The CD-TEXT title, with the "/" a file name cannot hold replaced.
        QCOMPARE(second, QStringLiteral("2 Left-Right.aiff"));
        // Listing reads no audio.
        QCOMPARE(QFileInfo(root + "/" + first).size(), qint64(0));
        emit types(&dlg)->activated(0);
        selectAll(dlg);
        ModalResponder responder;
        responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
        QMetaObject::invokeMethod(&dlg, "riptrack");
        QVERIFY(responder.m_slBoxTexts.isEmpty());
        int rate = 0;
        QCOMPARE(readPcm(m_out + "/1 Audio Track.wav", &rate), one);
        QCOMPARE(rate, 44100);
        QCOMPARE(readPcm(m_out + "/" + QString(second).replace(".aiff", ".wav")), two);
    }
    // Eject drops the image and its folder.
    QCOMPARE(ejectAudioCD(), 0);
    QVERIFY(getAudioCDFSVolumeList().isEmpty());
    QVERIFY(!QFileInfo::exists(root));
}

void TestRipCD::ejectWithoutDriveDoesNothing() {
    qunsetenv("QUAVORO_CD_FOLDERS");
    QCOMPARE(ejectAudioCD(), 1);
    QVERIFY(!isAudioCDAvailable());
}

void TestRipCD::previewPlaysAndStopsWithTheDialog() {
    CaptureSession cap(m_dir.filePath(QStringLiteral("preview.wav")));
    QVERIFY(cap.ok());
    long closedAt = 0;
    {
        CQuavoroRipCDTrackDlg dlg(nullptr);
        autoplay(&dlg)->setChecked(true);
        tracks(&dlg)->item(0)->setSelected(true); // the 3-second track
        QVERIFY(dlg.m_pPreviewPlayer->IsPlaying());
        QCOMPARE(dlg.m_pPreviewPlayer->m_csPath, m_disc + "/1 Audio Track.aiff");
        // A second track joins the selection: the first goes on.
        tracks(&dlg)->item(1)->setSelected(true);
        QCOMPARE(dlg.m_pPreviewPlayer->m_csPath, m_disc + "/1 Audio Track.aiff");
        QVERIFY(SpinUntil([&] { return cap.frameNow() > 44100 / 2; }, 5000));
        QVERIFY(dlg.m_pPreviewPlayer->IsPlaying());
        closeButton(&dlg)->click();
        closedAt = cap.frameNow();
    }
    QVERIFY(SpinUntil([&] { return cap.frameNow() > closedAt + 44100 / 2; }, 5000));
    const Audio a = cap.finish();
    const auto left = a.channel(0);
    QVERIFY(FirstAbove(left, 0.1f) >= 0);
    // Nothing is heard once the dialog is gone (a device block of slack).
    QVERIFY(FirstAbove(left, 1e-4f, closedAt + 44100 / 10) < 0);
}

QTEST_MAIN(TestRipCD)
#include "tst_ripcd.moc"
