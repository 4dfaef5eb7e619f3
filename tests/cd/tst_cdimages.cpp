// CD images as users have them: CUE sheets whose files have other names, other letter
// cases, Windows paths or one file per track, NRG images track- and disc-at-once, TOC
// images as cdrdao writes them, CD-TEXT in UTF-8 or Latin-1 and titles too long for a
// file name, an image cut short, images that do not open and why, discs named in the
// drive list, tracks read in the background while the window goes on (the rip's progress
// dialog with Cancel, the preview), and the folders that killed runs left behind.
#include "base/datafolders.h"
#include "base/globals.h"
#include "cd/cdtestutil.h"
#include "engine/basicplayer.h"
#include "engine/enginetestutil.h"
#include "media/cdvolumes.h"
#include "media/mediatestutil.h"
#include "media/quavoroimportprogressdlg.h"
#include "media/quavororipcdtrackdlg.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

using namespace cdtest;
using namespace testaudio;

namespace {

// Holds every read of a disc or image while `held` is set: a drive that takes its time.
struct ReadGate {
    std::mutex mutex;
    std::condition_variable cv;
    bool held = false;
    int waiting = 0;
};
ReadGate g_gate;

void gateHook() {
    std::unique_lock<std::mutex> lock(g_gate.mutex);
    if (!g_gate.held)
        return;
    ++g_gate.waiting;
    g_gate.cv.notify_all();
    // Bounded, so code that reads on the GUI thread fails the test instead of hanging it.
    g_gate.cv.wait_for(lock, std::chrono::seconds(10), [] { return !g_gate.held; });
    --g_gate.waiting;
}

void holdReads(bool held) {
    {
        std::lock_guard<std::mutex> lock(g_gate.mutex);
        g_gate.held = held;
    }
    g_gate.cv.notify_all();
}

int readsWaiting() {
    std::lock_guard<std::mutex> lock(g_gate.mutex);
    return g_gate.waiting;
}

struct ImageFile {
    QString name;
    QByteArray bytes;
};

} // namespace

Q_DECLARE_METATYPE(ImageFile)

class TestCdImages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutsOpenAndRipTheirSamples_data();
    void layoutsOpenAndRipTheirSamples();
    void nrgImagesRipTheirOwnSamples_data();
    void nrgImagesRipTheirOwnSamples();
    void discReadsHandOnOnlyWhatWasRead();
    void tocImageAsCdrdaoWritesIt();
    void tocLayoutsRipTheirOwnSamples_data();
    void tocLayoutsRipTheirOwnSamples();
    void damagedNrgTablesListAndRip_data();
    void damagedNrgTablesListAndRip();
    void titlesDecodedAndCleaned();
    void longTitleCutAtACharacter();
    void tocImageTitlesDecoded();
    void tocTitlesAsCdrdaoReadsThem_data();
    void tocTitlesAsCdrdaoReadsThem();
    void tocFilesNamedByTheirBytes_data();
    void tocFilesNamedByTheirBytes();
    void cutImageRipsWhatIsThereAndSaysSo();
    void imagesThatDoNotOpenSayWhy_data();
    void imagesThatDoNotOpenSayWhy();
    void discsAreShownByName();
    void ripReadsInTheBackgroundAndCancels();
    void previewPlaysWhileTheTrackIsRead();
    void killedRunsFolderGoesAndIsNeverReused();

private:
    // Writes the files into a new folder and names its sheet in QUAVORO_CD_IMAGES.
    QString makeImage(const QList<ImageFile>& files, const QString& sheet);
    QStringList ripAllAsWav(CQuavoroRipCDTrackDlg& dlg);

    QTemporaryDir m_dir;
    QString m_out;
    int m_images = 0;
};

void TestCdImages::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(GetDefaultFilePath(QStringLiteral("Temp"))));
    g_csFFMpegExe = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QVERIFY(!g_csFFMpegExe.isEmpty());
    m_out = m_dir.filePath(QStringLiteral("out"));
    SetCdReadHookForTests(gateHook);
}

void TestCdImages::init() {
    QDir(m_out).removeRecursively();
    QVERIFY(QDir().mkpath(m_out));
    qunsetenv("QUAVORO_CD_FOLDERS");
    qunsetenv("QUAVORO_CD_IMAGES");
    g_csRipPath = m_out;
    holdReads(false);
}

void TestCdImages::cleanup() {
    holdReads(false);
    qunsetenv("QUAVORO_CD_IMAGES");
}

QString TestCdImages::makeImage(const QList<ImageFile>& files, const QString& sheet) {
    const QString folder = m_dir.filePath(QStringLiteral("image%1").arg(++m_images));
    QDir().mkpath(folder);
    for (const ImageFile& f : files) {
        QDir().mkpath(QFileInfo(folder + "/" + f.name).absolutePath());
        writeBytes(folder + "/" + f.name, f.bytes);
    }
    const QString cue = folder + "/" + sheet;
    qputenv("QUAVORO_CD_IMAGES", cue.toUtf8());
    return cue;
}

// Rips every listed track as WAV; returns the texts of the boxes shown.
QStringList TestCdImages::ripAllAsWav(CQuavoroRipCDTrackDlg& dlg) {
    emit types(&dlg)->activated(0);
    selectAll(tracks(&dlg));
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
    QMetaObject::invokeMethod(&dlg, "riptrack");
    return responder.m_slBoxTexts;
}

void TestCdImages::layoutsOpenAndRipTheirSamples_data() {
    QTest::addColumn<QList<ImageFile>>("files");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("firstFrames"); // of the one tone in track 1; the rest is gap
    const Pcm one = trackPcm(75, 440);
    const Pcm gap = trackPcm(30, 220);
    const Pcm two = trackPcm(45, 880);
    const QByteArray both = rawAudio(joined(one, two));

    QTest::newRow("image under another name")
        << QList<ImageFile>{{"disc.bin", both}} << "album.cue"
        << QByteArray("FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
    // One file per track; track 2's pregap opens its file and ends track 1 on the disc.
    QTest::newRow("one file per track")
        << QList<ImageFile>{{"x (Track 1).bin", rawAudio(one)},
                            {"x (Track 2).bin", rawAudio(joined(gap, two))}}
        << "x.cue"
        << QByteArray("FILE \"x (Track 1).bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
                      "    INDEX 01 00:00:00\r\nFILE \"x (Track 2).bin\" BINARY\r\n"
                      "  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:00:30\r\n");
    // Sheets made on Windows: the name in another letter case than the file's, and the
    // path of the machine it was made on.
    QTest::newRow("image named in other letter case")
        << QList<ImageFile>{{"disc.bin", both}} << "album.cue"
        << QByteArray("FILE \"DISC.BIN\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
    QTest::newRow("image named by a windows path")
        << QList<ImageFile>{{"disc.bin", both}} << "album.cue"
        << QByteArray("FILE \"C:\\Users\\me\\Music\\disc.bin\" BINARY\n  TRACK 01 AUDIO\n"
                      "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
    QTest::newRow("big-endian samples in a folder below, windows separator")
        << QList<ImageFile>{{"bins/disc.raw", rawAudio(joined(one, two), true)}} << "disc.cue"
        << QByteArray("FILE \"bins\\disc.raw\" MOTOROLA\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                      "TRACK 02 AUDIO\nINDEX 01 00:01:00\n");
}

void TestCdImages::layoutsOpenAndRipTheirSamples() {
    QFETCH(QList<ImageFile>, files);
    QFETCH(QString, sheet);
    QFETCH(QByteArray, text);
    const Pcm one = trackPcm(75, 440);
    const Pcm gap = trackPcm(30, 220);
    const Pcm two = trackPcm(45, 880);
    files << ImageFile{sheet, text};
    makeImage(files, sheet);
    QCOMPARE(getAudioCDImageProblems(), QStringList());
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(listedTexts(tracks(&dlg)), (QStringList{"01 Audio Track", "02 Audio Track"}));
    QCOMPARE(ripAllAsWav(dlg), QStringList());
    const bool gapInTrack1 = QTest::currentDataTag() == QByteArray("one file per track");
    QCOMPARE(readPcm(m_out + "/1 Audio Track.wav"), gapInTrack1 ? joined(one, gap) : one);
    QCOMPARE(readPcm(m_out + "/2 Audio Track.wav"), two);
}

void TestCdImages::nrgImagesRipTheirOwnSamples_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QList<int>>("frames"); // of each track: from, count in its own tone
    const Pcm one = trackPcm(150, 440);
    const Pcm two = trackPcm(120, 550);
    const Pcm three = trackPcm(90, 660);
    // 2.0, 1.6 and 1.2 s. Track-at-once: the table leaves two seconds between the tracks
    // that the image does not hold.
    QTest::newRow("track-at-once") << nrgTrackAtOnce({one, two, three}) << QList<int>{};
    QTest::newRow("disc-at-once") << nrgDiscAtOnce({one, two, three}) << QList<int>{};
    // Track 3's first 30 sectors are its pregap: on the disc they end track 2.
    QTest::newRow("disc-at-once with a pregap")
        << nrgDiscAtOnce({one, two, three}, {0, 0, 30}) << QList<int>{30 * 588};
}

void TestCdImages::nrgImagesRipTheirOwnSamples() {
    QFETCH(QByteArray, image);
    QFETCH(QList<int>, frames);
    const Pcm one = trackPcm(150, 440);
    const Pcm two = trackPcm(120, 550);
    const Pcm three = trackPcm(90, 660);
    makeImage({{"disc.nrg", image}}, "disc.nrg");
    QCOMPARE(getAudioCDImageProblems(), QStringList());
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(drives(&dlg)->currentText(), QStringLiteral("disc.nrg"));
    QCOMPARE(listedTexts(tracks(&dlg)),
             (QStringList{"01 Audio Track", "02 Audio Track", "03 Audio Track"}));
    QCOMPARE(ripAllAsWav(dlg), QStringList());
    const size_t gap = frames.isEmpty() ? 0 : size_t(frames[0]);
    QCOMPARE(readPcm(m_out + "/1 Audio Track.wav"), one);
    QCOMPARE(readPcm(m_out + "/2 Audio Track.wav"), joined(two, head(three, gap)));
    QCOMPARE(readPcm(m_out + "/3 Audio Track.wav"), tail(three, gap));
}

void TestCdImages::discReadsHandOnOnlyWhatWasRead() {
    // libcdio's table of a track-at-once NRG puts track 1 at sectors 0 to 299: 150 of its
    // own and 150 of a gap the image does not hold, where libcdio's reads succeed and
    // fill nothing.
    const Pcm one = trackPcm(150, 440);
    const QString nrg = m_dir.filePath(QStringLiteral("tao.nrg"));
    QVERIFY(writeBytes(nrg, nrgTrackAtOnce({one, trackPcm(120, 550)})));
    std::unique_ptr<CdTrackReader> reader = MakeCdioTrackReader(nrg, true, 0, 299);
    QByteArray read;
    QByteArray buffer(75 * kCdSectorBytes, Qt::Uninitialized);
    for (qint64 got; (got = reader->Read(buffer.data(), buffer.size())) > 0;)
        read += buffer.left(int(got));
    QCOMPARE(read, rawAudio(one));
    QCOMPARE(reader->Problem(), QStringLiteral("sector 150 could not be read: the read left it "
                                               "empty"));
}

void TestCdImages::tocImageAsCdrdaoWritesIt() {
    // Relative file names, CD-TEXT with its language map and pack sizes, big-endian samples
    // as cdrdao reads and writes them; the program's working folder is not the TOC's.
    const Pcm one = trackPcm(150, 440);
    const Pcm two = trackPcm(120, 550);
    const Pcm three = trackPcm(90, 660);
    auto track = [](const char* title, const char* file) {
        return QByteArray("\n// Track\nTRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\nTWO_CHANNEL_AUDIO\n"
                          "CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"") +
               title + "\"\n    PERFORMER \"Band\"\n  }\n}\nFILE \"disc.bin\" " + file + "\n";
    };
    const QString toc = makeImage(
        {{"disc.bin", rawAudio(joined(joined(one, two), three), true)},
         {"disc.toc", "CD_DA\n\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n\n  LANGUAGE 0 {\n"
                      "    TITLE \"Album\"\n    PERFORMER \"Band\"\n"
                      "    SIZE_INFO { 0,  1,  3,  0, 12, 10,  0,  0,  0,  0,  0,  0,\n"
                      "                0,  0,  0,  0,  3,  0,  0,  0,  9,  0,  0,  0}\n  }\n}\n" +
                          track("One", "0 00:02:00") + track("Two", "00:02:00 00:01:45") +
                          track("Three", "00:03:45 00:01:15")}},
        "disc.toc");
    QVERIFY(QDir::currentPath() != QFileInfo(toc).absolutePath());
    QCOMPARE(getAudioCDImageProblems(), QStringList());
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(drives(&dlg)->currentText(), QStringLiteral("Album"));
    QCOMPARE(listedTexts(tracks(&dlg)), (QStringList{"01 One", "02 Two", "03 Three"}));
    QCOMPARE(ripAllAsWav(dlg), QStringList());
    QCOMPARE(readPcm(m_out + "/1 One.wav"), one);
    QCOMPARE(readPcm(m_out + "/2 Two.wav"), two);
    QCOMPARE(readPcm(m_out + "/3 Three.wav"), three);
}

void TestCdImages::tocLayoutsRipTheirOwnSamples_data() {
    QTest::addColumn<QList<ImageFile>>("files");
    QTest::addColumn<QByteArray>("toc");
    QTest::addColumn<QList<QByteArray>>("tracks"); // each track's samples, little-endian
    const Pcm one = trackPcm(75, 440);
    const Pcm two = trackPcm(60, 880);
    const Pcm other = trackPcm(90, 330);
    QTest::newRow("SWAP: little-endian samples")
        << QList<ImageFile>{{"disc.bin", rawAudio(joined(one, two))}}
        << QByteArray("CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" SWAP 0 00:01:00\n"
                      "TRACK AUDIO\nFILE \"disc.bin\" SWAP 00:01:00\n")
        << QList<QByteArray>{rawAudio(one), rawAudio(two)};
    QTest::newRow("one file per track")
        << QList<ImageFile>{{"one.bin", rawAudio(one, true)}, {"two.bin", rawAudio(two, true)}}
        << QByteArray("CD_DA\nTRACK AUDIO\nFILE \"one.bin\" 0\nTRACK AUDIO\n"
                      "FILE \"two.bin\" 0\n")
        << QList<QByteArray>{rawAudio(one), rawAudio(two)};
    // Their samples, not their headers.
    QTest::newRow("one WAV file per track")
        << QList<ImageFile>{{"a.wav", wavFile(one)}, {"b.wav", wavFile(two)}}
        << QByteArray("CD_DA\nTRACK AUDIO\nAUDIOFILE \"a.wav\" 0\nTRACK AUDIO\n"
                      "AUDIOFILE \"b.wav\" 0\n")
        << QList<QByteArray>{rawAudio(one), rawAudio(two)};
    // One second of something else before track 1, ten sectors of it between the tracks.
    QTest::newRow("bytes between the tracks of one file")
        << QList<ImageFile>{{"data.bin", rawAudio(joined(joined(head(other, 75 * 588), one),
                                                         joined(tail(other, 80 * 588), two)),
                                                  true)}}
        << QByteArray("CD_DA\nTRACK AUDIO\nFILE \"data.bin\" 00:01:00 00:01:00\n"
                      "TRACK AUDIO\nFILE \"data.bin\" 00:02:10 00:00:60\n")
        << QList<QByteArray>{rawAudio(one), rawAudio(two)};
    // Track 2's pregap, silence and the start of its file, ends track 1 as on the disc.
    QTest::newRow("a pregap before START")
        << QList<ImageFile>{{"one.bin", rawAudio(one, true)},
                            {"two.bin", rawAudio(joined(other, two), true)}}
        << QByteArray("CD_DA\nTRACK AUDIO\nFILE \"one.bin\" 0\nTRACK AUDIO\n"
                      "SILENCE 00:00:10\nFILE \"two.bin\" 0\nSTART 00:01:25\n")
        << QList<QByteArray>{rawAudio(one) + QByteArray(10 * 2352, '\0') + rawAudio(other),
                             rawAudio(two)};
    // A data track after the audio: its pregap is silence of its own, not track 2's end,
    // and the data track is not listed.
    const QList<ImageFile> withData{{"disc.bin", rawAudio(joined(one, two), true)},
                                    {"data.iso", QByteArray(10 * 2048, 'd')}};
    QTest::newRow("a data track last, its PREGAP")
        << withData
        << QByteArray("CD_ROM\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:01:00\n"
                      "TRACK AUDIO\nFILE \"disc.bin\" 00:01:00\n"
                      "TRACK MODE1\nPREGAP 00:02:00\nDATAFILE \"data.iso\"\n")
        << QList<QByteArray>{rawAudio(one), rawAudio(two)};
    QTest::newRow("a data track last, ZERO before its START")
        << withData
        << QByteArray("CD_ROM\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:01:00\n"
                      "TRACK AUDIO\nFILE \"disc.bin\" 00:01:00\n"
                      "TRACK MODE1\nZERO MODE1 00:02:00\nDATAFILE \"data.iso\"\n"
                      "START 00:02:00\n")
        << QList<QByteArray>{rawAudio(one), rawAudio(two)};
}

void TestCdImages::tocLayoutsRipTheirOwnSamples() {
    QFETCH(QList<ImageFile>, files);
    QFETCH(QByteArray, toc);
    QFETCH(QList<QByteArray>, tracks);
    files << ImageFile{"disc.toc", toc};
    makeImage(files, "disc.toc");
    QCOMPARE(getAudioCDImageProblems(), QStringList());
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(drives(&dlg)->currentText(), QStringLiteral("disc.toc"));
    QCOMPARE(listedTexts(cdtest::tracks(&dlg)), (QStringList{"01 Audio Track", "02 Audio Track"}));
    QCOMPARE(ripAllAsWav(dlg), QStringList());
    // Compared as bytes: a sample out of place or swapped shows where it is.
    QCOMPARE(rawAudio(readPcm(m_out + "/1 Audio Track.wav")), tracks[0]);
    QCOMPARE(rawAudio(readPcm(m_out + "/2 Audio Track.wav")), tracks[1]);
}

void TestCdImages::damagedNrgTablesListAndRip_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QStringList>("listed");
    const Pcm one = trackPcm(30, 440);
    const Pcm two = trackPcm(20, 880);
    const QByteArray titles = nrgChunk("CDTX", cdTextTitles({"Album", "One", "Two"}));
    auto etn = [](qint64 offset, const Pcm& pcm, bool wide, quint32 start) {
        const quint64 bytes = pcm.size() * 2;
        return wide
                   ? be64(quint64(offset)) + be64(bytes) + be32(7) + be32(start) + be64(0)
                   : be32(quint32(offset)) + be32(quint32(bytes)) + be32(7) + be32(start) + be32(0);
    };
    // libcdio's NRG reader asserts on each, and its default log handler aborts.
    const QByteArray afterSector = rawAudio(trackPcm(1, 100)) + rawAudio(one);
    QTest::newRow("track at byte 2352, start sector 0")
        << afterSector +
               nrgTail(nrgChunk("ETNF", etn(2352, one, false, 0)), afterSector.size(), false)
        << QStringList{"01 Audio Track"};
    const QByteArray both = rawAudio(one) + rawAudio(two);
    QTest::newRow("CUES before ETNF")
        << both + nrgTail(nrgChunk("CUES", QByteArray::fromHex("0100000000000000010101000000"
                                                               "0200")) +
                              nrgChunk("ETNF", etn(0, one, false, 0) +
                                                   etn(qint64(one.size() * 2), two, false, 30)) +
                              titles,
                          both.size(), false)
        << QStringList{"01 One", "02 Two"};
    QTest::newRow("ETN2 after CUEX")
        << both + nrgTail(nrgChunk("CUEX", QByteArray::fromHex("01000000ffffff6a01010100"
                                                               "00000000")) +
                              nrgChunk("ETN2", etn(0, one, true, 0) +
                                                   etn(qint64(one.size() * 2), two, true, 30)) +
                              titles,
                          both.size(), true)
        << QStringList{"01 One", "02 Two"};
}

void TestCdImages::damagedNrgTablesListAndRip() {
    QFETCH(QByteArray, image);
    QFETCH(QStringList, listed);
    const Pcm one = trackPcm(30, 440);
    const Pcm two = trackPcm(20, 880);
    makeImage({{"disc.nrg", image}}, "disc.nrg");
    QCOMPARE(getAudioCDImageProblems(), QStringList());
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(listedTexts(tracks(&dlg)), listed);
    QCOMPARE(ripAllAsWav(dlg), QStringList());
    const QStringList files = QDir(m_out).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), listed.size());
    QCOMPARE(readPcm(m_out + "/" + files[0]), one);
    if (listed.size() > 1)
        QCOMPARE(readPcm(m_out + "/" + files[1]), two);
}

void TestCdImages::titlesDecodedAndCleaned() {
    const QByteArray bin = rawAudio(trackPcm(90, 440));
    makeImage({{"disc.bin", bin},
               {"disc.cue", "TITLE \"Alb\xC5\x8Dm\"\n"
                            "FILE \"disc.bin\" BINARY\n"
                            "TRACK 01 AUDIO\nTITLE \"T\xC5\x8Dne \xC3\x87 \xE2\x99\xAA\"\n"
                            "INDEX 01 00:00:00\n"
                            "TRACK 02 AUDIO\nTITLE \"Bell\x07 Tab\t\x85"
                            "End\"\nINDEX 01 00:00:30\n"
                            "TRACK 03 AUDIO\nTITLE \"Caf\xE9\"\nINDEX 01 00:00:60\n"}},
              "disc.cue");
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(drives(&dlg)->currentText(), QStringLiteral("Alb\u014Dm"));
    // UTF-8 where it is valid UTF-8, Latin-1 elsewhere; control characters never reach a
    // file name (the Latin-1 byte 0x85 is one too).
    QCOMPARE(listedTexts(tracks(&dlg)),
             (QStringList{QStringLiteral("01 T\u014Dne \u00C7 \u266A"),
                          QStringLiteral("02 Bell- Tab--End"), QStringLiteral("03 Caf\u00E9")}));
    QCOMPARE(ripAllAsWav(dlg), QStringList());
    const QStringList made = QDir(m_out).entryList(QDir::Files, QDir::Name);
    QCOMPARE(made, (QStringList{QStringLiteral("1 T\u014Dne \u00C7 \u266A.wav"),
                                QStringLiteral("2 Bell- Tab--End.wav"),
                                QStringLiteral("3 Caf\u00E9.wav")}));
}

void TestCdImages::longTitleCutAtACharacter() {
    // "a" and sixty U+1F3B5 (four bytes each in UTF-8, two UTF-16 units): a file name
    // holds the title's first 197 bytes, whole characters only.
    QByteArray title = "a";
    for (int i = 0; i < 60; ++i)
        title += "\xF0\x9F\x8E\xB5";
    const Pcm one = trackPcm(45, 440);
    makeImage({{"disc.bin", rawAudio(one)},
               {"disc.cue", "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nTITLE \"" + title +
                                "\"\nINDEX 01 00:00:00\n"}},
              "disc.cue");
    QString cut = QStringLiteral("a");
    for (int i = 0; i < 49; ++i)
        cut += QString::fromUcs4(U"\U0001F3B5", 1);
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(listedTexts(tracks(&dlg)), QStringList{"01 " + cut});
    QCOMPARE(tracks(&dlg)->item(0)->data(Qt::UserRole).toString(), "1 " + cut + ".aiff");
    QCOMPARE(ripAllAsWav(dlg), QStringList());
    QCOMPARE(readPcm(m_out + "/1 " + cut + ".wav"), one);
}

void TestCdImages::tocImageTitlesDecoded() {
    // A TOC image's CD-TEXT is UTF-8 where it is valid UTF-8, else Latin-1.
    // The TOC names its data file by an absolute path, which stands as it is.
    const QString bin = m_dir.filePath(QStringLiteral("toc.bin"));
    QVERIFY(writeBytes(bin, rawAudio(trackPcm(150, 440))));
    const QByteArray file = "FILE \"" + QFile::encodeName(bin) + "\" ";
    makeImage({{"disc.toc",
                "CD_DA\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Alb\xC5\x8Dm\"\n  }\n}\n"
                "TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"T\xC5\x8Dne\"\n  }\n}\n" +
                    file +
                    "0 00:01:00\nTRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n"
                    "    TITLE \"Lat\xE9\"\n  }\n}\n" +
                    file + "00:01:00 00:01:00\n"}},
              "disc.toc");
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(drives(&dlg)->currentText(), QStringLiteral("Alb\u014Dm"));
    QCOMPARE(listedTexts(tracks(&dlg)),
             (QStringList{QStringLiteral("01 T\u014Dne"), QStringLiteral("02 Lat\u00E9")}));
}

void TestCdImages::tocTitlesAsCdrdaoReadsThem_data() {
    QTest::addColumn<QString>("folder"); // where the TOC and its file lie in the image's
    QTest::addColumn<QByteArray>("albumText");
    QTest::addColumn<QByteArray>("oneText");
    QTest::addColumn<QByteArray>("twoText");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("made"); // the files ripped as WAV
    // As cdrdao writes them, each word on a line of its own; then each row's one form.
    auto block = [](const QByteArray& title) {
        return "CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"" + title + "\"\n  }\n}";
    };
    QTest::newRow("blocks on one line")
        << QString() << QByteArray("CD_TEXT { LANGUAGE 0 { TITLE \"Album\" } }")
        << QByteArray("CD_TEXT { LANGUAGE 0 { TITLE \"Alpha\" } }")
        << QByteArray("CD_TEXT {\n  LANGUAGE 0 { TITLE \"Beta\" }\n}") << "Album"
        << QStringList{"01 Alpha", "02 Beta"} << QStringList{"1 Alpha.wav", "2 Beta.wav"};
    QTest::newRow("TOC_INFO1 in the disc's block")
        << QString()
        << QByteArray("CD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n  LANGUAGE 0 {\n"
                      "    TITLE \"Album\"\n    TOC_INFO1 { 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                      "0,\n                0, 0, 0, 0 }\n  }\n}")
        << block("Alpha") << block("Beta") << "Album" << QStringList{"01 Alpha", "02 Beta"}
        << QStringList{"1 Alpha.wav", "2 Beta.wav"};
    QTest::newRow("// inside a title")
        << QString() << block("Album") << block("AC//DC live") << block("A // B") << "Album"
        << QStringList{"01 AC--DC live", "02 A -- B"}
        << QStringList{"1 AC--DC live.wav", "2 A -- B.wav"};
    // \" and octal are escapes; a backslash before anything else stands for itself.
    QTest::newRow("escapes") << QString() << block("Caf\\351") << block("12\\\" single")
                             << block("Back\\\\slash") << QStringLiteral("Caf\u00E9")
                             << QStringList{"01 12\" single", "02 Back\\\\slash"}
                             << QStringList{"1 12- single.wav", "2 Back--slash.wav"};
    // A text runs to its closing quote, over lines; a line break in a title is a character
    // no file name holds.
    QTest::newRow("titles over lines")
        << QString()
        << QByteArray("CD_TEXT { LANGUAGE 0 { TITLE \"Album\" MESSAGE \"line one\nline two\" } }")
        << QByteArray("CD_TEXT { LANGUAGE 0 { TITLE \"One\nstill\" } }")
        << QByteArray("CD_TEXT { LANGUAGE 0 { TITLE \"abc\\\"\n\" } }") << "Album"
        << QStringList{"01 One-still", "02 abc\""} << QStringList{"1 One-still.wav", "2 abc-.wav"};
    // A TOC under a long path, or in a folder whose name holds a quote.
    QTest::newRow("a path over 511 characters")
        << QString(180, 'a') + "/" + QString(180, 'b') + "/" + QString(180, 'c') << block("Album")
        << block("Alpha") << block("Beta") << "Album" << QStringList{"01 Alpha", "02 Beta"}
        << QStringList{"1 Alpha.wav", "2 Beta.wav"};
    // The last title given is kept, within a block or across blocks of language 0.
    QTest::newRow("a title given again")
        << QString()
        << QByteArray("CD_TEXT {\n  LANGUAGE 0 { TITLE \"A\" }\n  LANGUAGE 0 { TITLE \"B\" }\n}")
        << QByteArray("CD_TEXT { LANGUAGE 0 { TITLE \"First\" TITLE \"Second\" } }")
        << block("Beta") << "B" << QStringList{"01 Second", "02 Beta"}
        << QStringList{"1 Second.wav", "2 Beta.wav"};
    QTest::newRow("a double quote in the folder's name")
        << QString("say \"cheese\"") << block("Album") << block("Alpha") << block("Beta") << "Album"
        << QStringList{"01 Alpha", "02 Beta"} << QStringList{"1 Alpha.wav", "2 Beta.wav"};
}

void TestCdImages::tocTitlesAsCdrdaoReadsThem() {
    QFETCH(QString, folder);
    QFETCH(QByteArray, albumText);
    QFETCH(QByteArray, oneText);
    QFETCH(QByteArray, twoText);
    QFETCH(QString, album);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, made);
    const Pcm one = trackPcm(30, 440);
    const Pcm two = trackPcm(20, 880);
    const QString at = folder.isEmpty() ? QString() : folder + "/";
    const QString toc =
        makeImage({{at + "disc.bin", rawAudio(joined(one, two), true)},
                   {at + "disc.toc", "CD_DA\n" + albumText + "\nTRACK AUDIO\n" + oneText +
                                         "\nFILE \"disc.bin\" 0 00:00:30\nTRACK AUDIO\n" + twoText +
                                         "\nFILE \"disc.bin\" 00:00:30\n"}},
                  at + "disc.toc");
    QVERIFY(QFileInfo(toc).isFile());
    QCOMPARE(getAudioCDFSVolumeList().size(), 1);
    QCOMPARE(getAudioCDImageProblems(), QStringList());
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(drives(&dlg)->currentText(), album);
    QCOMPARE(listedTexts(tracks(&dlg)), listed);
    // Listed under their titles, the tracks rip their own samples.
    QCOMPARE(ripAllAsWav(dlg), QStringList());
    QCOMPARE(QDir(m_out).entryList(QDir::Files, QDir::Name), made);
    QCOMPARE(readPcm(m_out + "/" + made[0]), one);
    QCOMPARE(readPcm(m_out + "/" + made[1]), two);
}

void TestCdImages::tocFilesNamedByTheirBytes_data() {
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QByteArray>("contents"); // track 1's samples, then track 2's
    const Pcm both = joined(trackPcm(75, 440), trackPcm(60, 880));
    QTest::newRow("raw samples") << QByteArray(".bin") << rawAudio(both, true);
    QTest::newRow("a WAV file") << QByteArray(".wav") << wavFile(both);
}

void TestCdImages::tocFilesNamedByTheirBytes() {
    QFETCH(QByteArray, extension);
    QFETCH(QByteArray, contents);
    const Pcm one = trackPcm(75, 440);
    const Pcm two = trackPcm(60, 880);
    // "caf\xE9", as a Latin-1 system names a file: the byte 0xE9 alone is no UTF-8, and a
    // QString path would hold U+FFFD in its place. Named by cdrdao's octal escape for track
    // 1, by the byte itself for track 2.
    const QByteArray toc = "CD_DA\nTRACK AUDIO\nAUDIOFILE \"caf\\351" + extension +
                           "\" 0 00:01:00\nTRACK AUDIO\nAUDIOFILE \"caf\xE9" + extension +
                           "\" 00:01:00\n";
    const QString image = makeImage({{"disc.toc", toc}}, "disc.toc");
    QVERIFY(writeBytesAt(
        QFile::encodeName(QFileInfo(image).absolutePath()) + "/caf\xE9" + extension, contents));
    QCOMPARE(getAudioCDFSVolumeList().size(), 1);
    QCOMPARE(getAudioCDImageProblems(), QStringList());
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(listedTexts(tracks(&dlg)), (QStringList{"01 Audio Track", "02 Audio Track"}));
    QCOMPARE(ripAllAsWav(dlg), QStringList());
    QCOMPARE(rawAudio(readPcm(m_out + "/1 Audio Track.wav")), rawAudio(one));
    QCOMPARE(rawAudio(readPcm(m_out + "/2 Audio Track.wav")), rawAudio(two));
}

void TestCdImages::cutImageRipsWhatIsThereAndSaysSo() {
    const Pcm one = trackPcm(45, 440);
    const Pcm two = trackPcm(45, 550);
    const Pcm three = trackPcm(45, 660);
    // Cut inside track 2, in the middle of a frame: 20 sectors and 25.5 frames of it.
    const QByteArray bin = rawAudio(joined(joined(one, two), three)).left(65 * 2352 + 102);
    makeImage({{"disc.bin", bin},
               {"disc.cue", "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                            "TRACK 02 AUDIO\nINDEX 01 00:00:45\nTRACK 03 AUDIO\n"
                            "TITLE Third\nINDEX 01 00:01:15\n"}},
              "disc.cue");
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QCOMPARE(listedTexts(tracks(&dlg)),
             (QStringList{"01 Audio Track", "02 Audio Track", "03 Third"}));
    QCOMPARE(ripAllAsWav(dlg),
             QStringList{"1 of 3 tracks could not be ripped:\n\n"
                         "\t03 Third: \"disc.bin\" ends before this track\n\n"
                         "1 of 3 tracks could be ripped only in part:\n\n"
                         "\t02 Audio Track: only 0.3 of 0.6 seconds could be read: "
                         "\"disc.bin\" ends inside this track"});
    QCOMPARE(readPcm(m_out + "/1 Audio Track.wav"), one);
    QCOMPARE(readPcm(m_out + "/2 Audio Track.wav"), head(two, 20 * 588 + 25));
    QVERIFY(!QFile::exists(m_out + "/3 Third.wav"));
}

void TestCdImages::imagesThatDoNotOpenSayWhy_data() {
    QTest::addColumn<QList<ImageFile>>("files");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("why"); // %F: the image's folder
    const QByteArray audio = rawAudio(trackPcm(30, 440));
    const QByteArray sheet = "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    auto sheetFor = [](const QByteArray& name) {
        return "FILE \"" + name + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    };
    // What was looked for, and where.
    QTest::newRow("missing image file") << QList<ImageFile>{{"album.cue", sheet}} << "album.cue"
                                        << "\"disc.bin\" is missing: no %F/disc.bin (in any "
                                           "letter case)";
    QTest::newRow("image file under another name")
        << QList<ImageFile>{{"album.cue", sheet}, {"album.bin", audio}} << "album.cue"
        << "\"disc.bin\" is missing: no %F/disc.bin (in any letter case)";
    QTest::newRow("windows path, file nowhere")
        << QList<ImageFile>{{"album.cue", sheetFor("C:\\Music\\disc.bin")}} << "album.cue"
        << "\"C:\\Music\\disc.bin\" is missing: no %F/disc.bin (in any letter case)";
    QTest::newRow("windows path below, file nowhere")
        << QList<ImageFile>{{"album.cue", sheetFor("bins\\disc.bin")}} << "album.cue"
        << "\"bins\\disc.bin\" is missing: no %F/bins/disc.bin or %F/disc.bin (in any letter "
           "case)";
    QTest::newRow("two files in other letter cases")
        << QList<ImageFile>{{"album.cue", sheet}, {"Disc.bin", audio}, {"DISC.bin", audio}}
        << "album.cue"
        << "track 1: \"disc.bin\" is ambiguous: %F holds DISC.bin, Disc.bin";
    // Opened, the name would end at the NUL and name disc.bin.
    QTest::newRow("NUL in a file name")
        << QList<ImageFile>{{"album.cue", sheetFor(QByteArray("disc.bin\0junk", 13))},
                            {"disc.bin", audio}}
        << "album.cue"
        << "line 1: FILE name holds a NUL byte";
    QTest::newRow("NRG cut short")
        << QList<ImageFile>{{"disc.nrg", nrgTrackAtOnce({trackPcm(30, 440)}).left(30 * 2352 + 20)}}
        << "disc.nrg"
        << "it has no NRG footer (the file is cut short, or no NRG image)";
    QTest::newRow("TOC naming a missing file")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0\n"}} << "disc.toc"
        << "line 3: \"disc.bin\" is missing: no %F/disc.bin";
    QTest::newRow("TOC naming a file outside its folder")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"../disc.bin\" 0\n"}}
        << "disc.toc"
        << "line 3: \"../disc.bin\" lies outside the TOC's folder";
    QTest::newRow("TOC naming a mono WAV")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\nAUDIOFILE \"a.wav\" 0\n"},
                            {"a.wav", wavFile(trackPcm(10, 440), 44100, 1)}}
        << "disc.toc"
        << "line 3: \"a.wav\" is not stereo at 44.1 kHz, as a disc's audio is";
    QTest::newRow("TOC with a word cdrdao does not know")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0\nVOLUME 3\n"},
                            {"disc.bin", audio}}
        << "disc.toc"
        << "line 4: unknown word VOLUME";
    QTest::newRow("TOC starting a track beyond its end")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0\n"
                                         "TRACK AUDIO\nFILE \"disc.bin\" 0\nSTART 00:01:00\n"},
                            {"disc.bin", audio}}
        << "disc.toc"
        << "line 6: START lies beyond the track's end";
    // Track 2 holds nothing of its own; left out, its audio would be heard under track 1.
    const QByteArray ten = rawAudio(trackPcm(10, 440), true);
    QTest::newRow("TOC starting a track at its end")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"one.bin\" 0\n"
                                         "TRACK AUDIO\nFILE \"two.bin\" 0\nSTART 00:00:10\n"
                                         "TRACK AUDIO\nFILE \"three.bin\" 0\n"},
                            {"one.bin", ten},
                            {"two.bin", ten},
                            {"three.bin", ten}}
        << "disc.toc"
        << "line 6: the track holds nothing after its START";
    QTest::newRow("TOC starting a track after its file")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"one.bin\" 0\n"
                                         "TRACK AUDIO\nFILE \"two.bin\" 0\nSTART\n"
                                         "TRACK AUDIO\nFILE \"three.bin\" 0\n"},
                            {"one.bin", ten},
                            {"two.bin", ten},
                            {"three.bin", ten}}
        << "disc.toc"
        << "line 6: the track holds nothing after its START";
    QTest::newRow("TOC naming an empty file")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"one.bin\" 0\n"
                                         "TRACK AUDIO\nFILE \"two.bin\" 0\n"
                                         "TRACK AUDIO\nFILE \"three.bin\" 0\n"},
                            {"one.bin", ten},
                            {"two.bin", QByteArray()},
                            {"three.bin", ten}}
        << "disc.toc"
        << "line 5: \"two.bin\" holds no audio from its start on";
    // Hand-made TOCs with a quote or a brace left out. Read on past it, track 2's audio
    // would be listed as track 1; cdrdao refuses them where what it reads can not be, and
    // so does the reader. The text left open runs to the next quote: the line it opens on
    // is named first, then where reading stops.
    const QByteArray bin = rawAudio(trackPcm(165, 440), true);
    QTest::newRow("TOC with a title's quote left open, a quote escaped later")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\n"
                                         "CD_TEXT { LANGUAGE 0 { TITLE \"One } }\n"
                                         "FILE \"disc.bin\" 0 00:01:00\nTRACK AUDIO\n"
                                         "CD_TEXT { LANGUAGE 0 { TITLE \"12\\\" Mix\" } }\n"
                                         "FILE \"disc.bin\" 00:01:00\n"},
                            {"disc.bin", bin}}
        << "disc.toc"
        << "line 3: a quoted text opened here runs to line 4, where reading stops: \".\" where "
           "a CD-TEXT item or \"}\" belongs";
    // An odd number of quotes: not the TOC's last quote is named, but the one left open.
    QTest::newRow("TOC with a title's quote left open")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\n"
                                         "CD_TEXT { LANGUAGE 0 { TITLE \"One } }\n"
                                         "FILE \"disc.bin\" 0 00:01:00\nTRACK AUDIO\n"
                                         "CD_TEXT { LANGUAGE 0 { TITLE \"Two\" } }\n"
                                         "FILE \"disc.bin\" 00:01:00 00:01:00\nTRACK AUDIO\n"
                                         "FILE \"disc.bin\" 00:02:00\n"},
                            {"disc.bin", bin}}
        << "disc.toc"
        << "line 3: a quoted text opened here runs to line 4, where reading stops: \".\" where "
           "a CD-TEXT item or \"}\" belongs";
    QTest::newRow("TOC with a CD_TEXT block a brace short, the next one a brace over")
        << QList<ImageFile>{{"disc.toc", "CD_DA\nTRACK AUDIO\n"
                                         "CD_TEXT { LANGUAGE 0 { TITLE \"One\" }\n"
                                         "FILE \"disc.bin\" 0 00:01:00\nTRACK AUDIO\n"
                                         "CD_TEXT { LANGUAGE 0 { TITLE \"Two\" } } }\n"
                                         "FILE \"disc.bin\" 00:01:00\n"},
                            {"disc.bin", bin}}
        << "disc.toc"
        << "line 4: the CD_TEXT block is not closed before FILE";
    QTest::newRow("data only")
        << QList<ImageFile>{{"data.cue", "FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2352\n"
                                         "INDEX 01 00:00:00\n"},
                            {"disc.bin", audio}}
        << "data.cue"
        << "it holds no audio track";
    QTest::newRow("file outside the sheet's folder")
        << QList<ImageFile>{{"sheets/up.cue",
                             "FILE \"../disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"},
                            {"disc.bin", audio}}
        << "sheets/up.cue"
        << "track 1: \"../disc.bin\" lies outside the sheet's folder";
    QTest::newRow("not a sheet") << QList<ImageFile>{{"notes.cue", "Hello\nTRACK 01 AUDIO\n"}}
                                 << "notes.cue"
                                 << "line 2: TRACK before any FILE";
    QTest::newRow("missing sheet") << QList<ImageFile>{} << "gone.cue"
                                   << "the file is missing";
    QTest::newRow("other kind of image") << QList<ImageFile>{{"disc.iso", audio}} << "disc.iso"
                                         << "only CUE, TOC and NRG images are read";
}

void TestCdImages::imagesThatDoNotOpenSayWhy() {
    QFETCH(QList<ImageFile>, files);
    QFETCH(QString, sheet);
    QFETCH(QString, why);
    const QString image = makeImage(files, sheet);
    why.replace(QStringLiteral("%F"), QFileInfo(image).absolutePath());
    const QString line = QDir::cleanPath(image) + ": " + why;
    // The log names the image and why.
    QTest::ignoreMessage(
        QtWarningMsg, qPrintable("Audio CD: can not open " + QDir::cleanPath(image) + " - " + why));
    QVERIFY(!isAudioCDAvailable());
    QCOMPARE(getAudioCDImageProblems(), QStringList{line});
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) { return responder.answerMessageBox(w); });
    RunRipCDCommand(nullptr);
    QCOMPARE(responder.m_slBoxTitles, QStringList{"Error"});
    QCOMPARE(responder.m_slBoxTexts,
             QStringList{"No audio CD found.\n\nThe CD images that are set could not be "
                         "opened:\n\n" +
                         line});
}

void TestCdImages::discsAreShownByName() {
    const QByteArray audio = rawAudio(trackPcm(30, 440));
    auto sheet = [](const QByteArray& title) {
        return (title.isEmpty() ? QByteArray() : "TITLE \"" + title + "\"\n") +
               "FILE \"d.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    };
    QStringList images;
    images << makeImage({{"d.bin", audio}, {"first.cue", sheet("Same")}}, "first.cue");
    images << makeImage({{"d.bin", audio}, {"second.cue", sheet("Same")}}, "second.cue");
    images << makeImage({{"d.bin", audio}, {"plain.cue", sheet("")}}, "plain.cue");
    qputenv("QUAVORO_CD_IMAGES", images.join(':').toUtf8());
    const QStringList roots = getAudioCDFSVolumeList();
    QCOMPARE(roots.size(), 3);
    CQuavoroRipCDTrackDlg dlg(nullptr);
    QComboBox* list = drives(&dlg);
    QCOMPARE(list->count(), 3);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) {
        shown << list->itemText(i);
        QCOMPARE(list->itemData(i).toString(), roots[i]);
    }
    QCOMPARE(shown, (QStringList{"Same (first.cue)", "Same (second.cue)", "plain.cue"}));
    // The folder behind the name is what the tracks are read from.
    list->setCurrentIndex(2);
    emit list->activated(2);
    QCOMPARE(listedTexts(tracks(&dlg)), QStringList{"01 Audio Track"});
}

void TestCdImages::ripReadsInTheBackgroundAndCancels() {
    const Pcm one = trackPcm(75, 440);
    const Pcm two = trackPcm(45, 880);
    makeImage({{"disc.bin", rawAudio(joined(one, two))},
               {"disc.cue", "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                            "TRACK 02 AUDIO\nINDEX 01 00:01:00\n"}},
              "disc.cue");
    CQuavoroRipCDTrackDlg dlg(nullptr);
    emit types(&dlg)->activated(0);
    selectAll(tracks(&dlg));
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    holdReads(true);
    int ticksAtOpen = -1;
    bool cancelled = false;
    bool heldWhileUp = false;
    ModalResponder responder;
    responder.setHandler([&](QWidget* w) {
        auto* progress = qobject_cast<QuavoroImportProgressDlg*>(w);
        if (!progress)
            return responder.answerMessageBox(w);
        if (cancelled)
            return false; // track 2 goes its way
        // Track 1's dialog is up while its first read is held: the window goes on (the
        // timer fires), and Cancel ends the track without waiting for the drive.
        if (ticksAtOpen < 0)
            ticksAtOpen = ticks;
        if (readsWaiting() > 0 && ticks > ticksAtOpen + 10) {
            heldWhileUp = true;
            cancelled = true;
            progress->findChild<QPushButton*>("pbCancel")->click();
            holdReads(false);
        }
        return true;
    });
    QMetaObject::invokeMethod(&dlg, "riptrack");
    QVERIFY(heldWhileUp);
    QCOMPARE(responder.m_slBoxTexts, QStringList{"Import canceled."});
    QVERIFY(!QFile::exists(m_out + "/1 Audio Track.wav"));
    QCOMPARE(readPcm(m_out + "/2 Audio Track.wav"), two);
    // Ripped again, the cancelled track is read whole.
    tracks(&dlg)->item(1)->setSelected(false);
    responder.m_slBoxTexts.clear();
    QMetaObject::invokeMethod(&dlg, "riptrack");
    QCOMPARE(responder.m_slBoxTexts, QStringList());
    QCOMPARE(readPcm(m_out + "/1 Audio Track.wav"), one);
}

void TestCdImages::previewPlaysWhileTheTrackIsRead() {
    makeImage({{"disc.bin", rawAudio(trackPcm(225, 440))}, // 3 s
               {"disc.cue", "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"}},
              "disc.cue");
    CaptureSession cap(m_dir.filePath(QStringLiteral("preview.wav")));
    QVERIFY(cap.ok());
    {
        CQuavoroRipCDTrackDlg dlg(nullptr);
        autoplay(&dlg)->setChecked(true);
        holdReads(true);
        tracks(&dlg)->item(0)->setSelected(true);
        // The selection returned while the track's first read waits for the drive: the
        // preview is on, with nothing to play yet.
        QVERIFY(SpinUntil([] { return readsWaiting() > 0; }, 5000));
        const HSTREAM stream = dlg.m_pPreviewPlayer->m_hStream;
        QVERIFY(dlg.m_pPreviewPlayer->IsPlaying());
        QCOMPARE(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), QWORD(0));
        // Once the reading goes on, the sound follows while the rest is read.
        holdReads(false);
        QVERIFY(SpinUntil(
            [&] { return BASS_ChannelGetPosition(stream, BASS_POS_BYTE) >= 44100 * 4; }, 10000));
        QVERIFY(dlg.m_pPreviewPlayer->IsPlaying());
        closeButton(&dlg)->click();
    }
    const Audio a = cap.finish();
    const auto left = a.channel(0);
    const long start = FirstAbove(left, 0.2f);
    QVERIFY(start >= 0);
    // The track's tone, not noise (half a second of it).
    QVERIFY(std::fabs(ZeroCrossFrequency(left, start, start + 22050, 44100) - 440.0) < 5.0);
}

namespace {

// A run of cdrunholder, started with mode; "hold" runs have printed their folders.
struct OtherRun {
    QProcess process;
    QStringList roots;
};

bool startOtherRun(OtherRun& run, const QString& mode) {
    run.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.process.start(QCoreApplication::applicationDirPath() + "/cdrunholder", {mode});
    if (!run.process.waitForStarted(60000))
        return false;
    QByteArray out;
    while (!out.contains("ready\n")) {
        if (!run.process.waitForReadyRead(60000))
            return false;
        out += run.process.readAllStandardOutput();
    }
    run.roots = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    run.roots.removeLast();
    return true;
}

// The run's own folder in the Temp folder, which holds its volumes' folders.
QString runFolder(const QString& root) {
    return QFileInfo(root).absolutePath();
}

} // namespace

void TestCdImages::killedRunsFolderGoesAndIsNeverReused() {
    makeImage({{"disc.bin", rawAudio(trackPcm(90, 440))},
               {"disc.cue", "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                            "TRACK 02 AUDIO\nINDEX 01 00:00:30\nTRACK 03 AUDIO\n"
                            "INDEX 01 00:00:60\n"}},
              "disc.cue");
    const QString temp = GetDefaultFilePath(QStringLiteral("Temp"));
    // Left by a run before folders had locks, with this very process id (every run in a
    // container has the same): six tracks where the disc has three.
    const QString old =
        temp + QStringLiteral("/AudioCD-%1-0123456789ab").arg(QCoreApplication::applicationPid());
    QVERIFY(QDir().mkpath(old));
    for (int n = 1; n <= 6; ++n)
        QVERIFY(writeBytes(old + QStringLiteral("/%1 Audio Track.aiff").arg(n), "x"));
    // Not the CD layer's to remove: an undo set's step and the converter's script.
    const QString undo = temp + "/20240101_101010.000-000001.wav";
    const QString script = temp + "/ExtractAudioFromVideo.bat";
    QVERIFY(writeBytes(undo, "RIFF"));
    QVERIFY(writeBytes(script, "ffmpeg"));

    OtherRun killed;
    OtherRun alive;
    QVERIFY(startOtherRun(killed, "hold"));
    QVERIFY(startOtherRun(alive, "hold"));
    QCOMPARE(killed.roots.size(), 1);
    QCOMPARE(alive.roots.size(), 1);
    killed.process.kill(); // SIGKILL: nothing of it runs any more
    QVERIFY(killed.process.waitForFinished(60000));
    QVERIFY(QFileInfo(killed.roots[0]).isDir());

    // This run lists the disc in a folder of its own, beside the others.
    const QStringList roots = getAudioCDFSVolumeList();
    QCOMPARE(roots.size(), 1);
    const QStringList others{runFolder(killed.roots[0]), runFolder(alive.roots[0]), old};
    QVERIFY2(!others.contains(runFolder(roots[0])), qPrintable(roots[0]));
    QVERIFY(runFolder(killed.roots[0]) != runFolder(alive.roots[0]));
    {
        CQuavoroRipCDTrackDlg dlg(nullptr);
        QCOMPARE(listedTexts(tracks(&dlg)),
                 (QStringList{"01 Audio Track", "02 Audio Track", "03 Audio Track"}));
    }

    // A start removes the killed run's folder and the old one; the folders of the runs
    // that go on, this one's too, stay, and so does all else.
    QCOMPARE(RemoveAudioCDFoldersOfEndedRuns(), 2);
    QVERIFY(!QFileInfo::exists(runFolder(killed.roots[0])));
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo(alive.roots[0]).isDir());
    QVERIFY(QFileInfo(roots[0]).isDir());
    QVERIFY(QFileInfo::exists(undo));
    QVERIFY(QFileInfo::exists(script));
    // So does a start in another process, while both runs go on.
    QProcess cleaner;
    cleaner.start(QCoreApplication::applicationDirPath() + "/cdrunholder", {"clean"});
    QVERIFY(cleaner.waitForFinished(60000));
    QCOMPARE(cleaner.readAllStandardOutput(), QByteArray("0\n"));
    QVERIFY(QFileInfo(alive.roots[0]).isDir());
    QVERIFY(QFileInfo(roots[0]).isDir());

    // A run that ends as it should takes its folder with it.
    alive.process.closeWriteChannel();
    QVERIFY(alive.process.waitForFinished(60000));
    QCOMPARE(alive.process.exitStatus(), QProcess::NormalExit);
    QVERIFY(!QFileInfo::exists(runFolder(alive.roots[0])));
}

QTEST_MAIN(TestCdImages)
#include "tst_cdimages.moc"
