// Downloading a listed entry: the replayed request, the streamed media file, failures
// and cancels, the conversion and the hand-over. An in-process HTTP server stands in for
// the web; the converter is this machine's ffmpeg.
#include <QDir>
#include <QLabel>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "audiotestutil.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "sniffer/downloadtexts.h"
#include "sniffer/fakehttpserver.h"
#include "sniffer/modaldriver.h"
#include "sniffer/quavorosnifferwindow.h"
#include "sniffer/savewavpath.h"
#include "sniffer/youtubedownloader.h"

namespace {

QByteArray sniffedRequest(const QByteArray& path) {
    return "GET " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: browser/1.0\r\nX-Test: 42\r\n"
           "Range: bytes=1000-\r\nIf-None-Match: \"abc\"\r\nAccept-Encoding: gzip\r\n"
           "Connection: keep-alive\r\nCookie: session=s3cr3t\r\nAuthorization: Basic "
           "dXNlcjpwYXNz\r\nContent-Length: 5\r\n\r\n";
}

QString snifferFolder() {
    return GetDefaultFilePath(QStringLiteral("Sniffer"));
}

QStringList snifferFiles() {
    return QDir(snifferFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a downloader to its end.
int download(CYouTubeDownloader& d) {
    QSignalSpy done(&d, &CYouTubeDownloader::finished);
    d.start();
    if (done.isEmpty() && !done.wait(20000))
        return -1;
    return d.m_nNetworkError;
}

// A gzip stream of data: zlib's deflate between gzip's header and trailer.
QByteArray gzipped(const QByteArray& data) {
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    const auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xff);
        return b;
    };
    // qCompress: the length (4 bytes), zlib's header (2), the deflate stream, Adler-32 (4).
    const QByteArray deflate = qCompress(data).mid(6).chopped(4);
    return QByteArray::fromHex("1f8b08000000000000ff") + deflate + le32(crc) +
           le32(quint32(data.size()));
}

QByteArray randomBytes(int size) {
    QByteArray b(size, 0);
    QRandomGenerator rng(11);
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

QtMessageHandler g_previousHandler = nullptr;
QStringList g_log;
void recordLog(QtMsgType t, const QMessageLogContext& c, const QString& m) {
    g_log << m;
    if (g_previousHandler)
        g_previousHandler(t, c, m);
}

} // namespace

class TestSnifferDownload : public QObject {
    Q_OBJECT

    QByteArray m_flv; // 10 s of stereo sine as MP3 in FLV
    FakeHttpServer* m_server = nullptr;

    void listEntry(QuavoroSnifferWindow& w, const QByteArray& path, const QByteArray& type,
                   qint64 size) {
        w.Append(m_server->url(path), sniffedRequest(path), QByteArray::number(size) + "\r\n",
                 type);
    }

private slots:
    void initTestCase() {
        qputenv("QUAVORO_SNIFF_INTERFACES", "quavoro-test-none");
        QVERIFY(QDir().mkpath(snifferFolder()));
        QVERIFY(QDir().mkpath(GetDefaultFilePath(QStringLiteral("Project"))));
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("ffmpeg is not installed");
        g_csFFMpegExe = ffmpeg;
        g_csFFMpegAud = QStringLiteral("-ab 192k");
        QTemporaryDir dir;
        const QString flv = dir.filePath("clip.flv");
        QProcess p;
        p.start(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=10",
                         "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-f", "flv", flv});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        m_flv = readAll(flv);
        QVERIFY(m_flv.startsWith("FLV"));
        QVERIFY(m_flv.size() > 100000);
        m_server = new FakeHttpServer;
        m_server->serveFile("/clip.flv", m_flv);
        m_server->set("/moved",
                      {"HTTP/1.0 302 Found\r\nLocation: /clip.flv\r\nContent-Length: 0", ""});
        m_server->set("/partial", {"HTTP/1.0 206 Partial Content\r\nContent-Length: 4", "abcd"});
        m_server->set("/notmodified", {"HTTP/1.0 304 Not Modified", ""});
        m_server->serveFile("/junk.flv", "FLV" + QByteArray(150000, 'j'));
        m_server->set("/unsized", {"HTTP/1.0 200 OK", "no length given"});
        m_server->set("/markup", {"HTTP/1.0 410 <b>Gone</b>\r\nContent-Length: 4", "gone"});
        // The connection closes after a thousand of the 200000 bytes announced.
        m_server->set("/cut", {"HTTP/1.0 200 OK\r\nContent-Length: 200000", QByteArray(1000, 'x')});
        m_server->set("/stall",
                      {"HTTP/1.0 200 OK\r\nContent-Length: 200000", QByteArray(200000, 'x'), 1024});
        // Servers that compress the body although it was asked for as it is: whole, cut
        // in each framing, and a stream of one byte.
        const QByteArray gz = gzipped(randomBytes(200000));
        const QByteArray cut = gz.left(gz.size() / 2);
        const QByteArray gzip = "Content-Encoding: gzip\r\nContent-Type: video/x-flv";
        m_server->set("/gzip", {"HTTP/1.0 200 OK\r\n" + gzip +
                                    "\r\nContent-Length: " + QByteArray::number(gz.size()),
                                gz});
        m_server->set("/gzip-cut-closed", {"HTTP/1.0 200 OK\r\n" + gzip, cut});
        m_server->set(
            "/gzip-cut-length-as-sent",
            {"HTTP/1.0 200 OK\r\n" + gzip + "\r\nContent-Length: " + QByteArray::number(cut.size()),
             cut});
        m_server->set(
            "/gzip-cut-length-larger",
            {"HTTP/1.0 200 OK\r\n" + gzip + "\r\nContent-Length: " + QByteArray::number(gz.size()),
             cut});
        m_server->set("/gzip-cut-chunked",
                      {"HTTP/1.1 200 OK\r\n" + gzip + "\r\nTransfer-Encoding: chunked",
                       QByteArray::number(cut.size(), 16) + "\r\n" + cut + "\r\n0\r\n\r\n"});
        m_server->set("/gzip-one-byte",
                      {"HTTP/1.0 200 OK\r\n" + gzip + "\r\nContent-Length: 1", gz.left(1)});
    }
    void cleanupTestCase() { delete m_server; }
    void init() {
        g_nrsvdURLNumber = 0;
        for (const QString& f : snifferFiles())
            QFile::remove(snifferFolder() + "/" + f);
        m_server->requests.clear();
    }

    void texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1023") << FormatDownloadBytes(1023) << "1023 Bytes";
        QTest::newRow("1024") << FormatDownloadBytes(1024) << "1.0 KB";
        QTest::newRow("1048575") << FormatDownloadBytes(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << FormatDownloadBytes(1048576) << "1.00 MB";
        QTest::newRow("59 s") << FormatDownloadTime(59) << "59 sec";
        QTest::newRow("60 s") << FormatDownloadTime(60) << "1 min";
        QTest::newRow("61 s") << FormatDownloadTime(61) << "1 min 1 sec";
        QTest::newRow("3600 s") << FormatDownloadTime(3600) << "60 min";
        QTest::newRow("0.5") << FormatDownloadRate(0.5) << "512 Bytes/Sec";
        QTest::newRow("5") << FormatDownloadRate(5) << "5.00 KB/Sec";
        QTest::newRow("50") << FormatDownloadRate(50) << "50 KB/Sec";
        QTest::newRow("time left") << FormatDownloadTimeLeft(61, 1024, 1048576)
                                   << "1 min 1 sec (1.0 KB of 1.00 MB copied)";
    }
    void texts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void replayedHeaders() {
        const QByteArray req =
            "GET /a HTTP/1.1\r\nHost: h\r\nX-Test: 42\r\nBad:noblank\r\n"
            ": empty name\r\nX-Colon: a: b\r\nrange: bytes=0-\r\nTE: trailers\r\n"
            "Proxy-Authorization: x\r\nUpgrade: h2c\r\nx-test: 43\r\n"
            "Referer: http://r/\r\n\r\n";
        const QList<HeaderLine> lines = ReplayedHeaderLines(req);
        QList<HeaderLine> expected{{"X-Test", "43"}, {"X-Colon", "a: b"}, {"Referer", "http://r/"}};
        QCOMPARE(lines, expected);
        QVERIFY(ReplayedHeaderLines("").isEmpty());
        QVERIFY(ReplayedHeaderLines("GET / HTTP/1.1\r\n\r\n").isEmpty());
        const QByteArray redacted = RedactedRequestText(sniffedRequest("/x"));
        QVERIFY(!redacted.contains("s3cr3t"));
        QVERIFY(!redacted.contains("dXNlcjpwYXNz"));
        QVERIFY(redacted.contains("Cookie: <hidden>"));
        QVERIFY(redacted.contains("X-Test: 42"));
    }

    void downloaderOutcomes_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200 with length") << QByteArray("/clip.flv") << true;
        QTest::newRow("200 without length") << QByteArray("/unsized") << true;
        QTest::newRow("404") << QByteArray("/missing") << false;
        QTest::newRow("302") << QByteArray("/moved") << false;
        QTest::newRow("206") << QByteArray("/partial") << false;
        QTest::newRow("304") << QByteArray("/notmodified") << false;
    }
    void downloaderOutcomes() {
        QFETCH(QByteArray, path);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QString out = dir.filePath("media.bin");
        CYouTubeDownloader d;
        d.m_csUrl = QString::fromLatin1(m_server->url(path));
        d.m_strRequestHeader = sniffedRequest(path);
        d.m_csDownloadFile = out;
        g_log.clear();
        g_previousHandler = qInstallMessageHandler(recordLog);
        const int error = download(d);
        qInstallMessageHandler(g_previousHandler);
        QCOMPARE(error == 0, ok);
        QCOMPARE(QFileInfo::exists(out), ok);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), ok ? 1 : 0);
        if (path == "/clip.flv")
            QCOMPARE(readAll(out), m_flv);
        // The replayed request: X-Test and the cookie, no range, validator or Host copy.
        // Only this row's path: a late retry of an earlier row's request may still come in.
        // The network layer sends a GET again when the connection closes before it took
        // the answer in (seen on a loaded machine); every copy is the same request.
        QList<QByteArray> mine;
        for (const QByteArray& r : m_server->requests)
            if (r.startsWith("GET " + path + " "))
                mine << r;
        QVERIFY2(!mine.isEmpty() && mine.count(mine.first()) == mine.size(),
                 m_server->requests.join("|").constData());
        const QByteArray head = mine.last();
        QVERIFY(head.startsWith("GET " + path + " HTTP/1.1\r\n"));
        QVERIFY(head.contains("\r\nX-Test: 42\r\n"));
        QVERIFY(head.contains("\r\nCookie: session=s3cr3t\r\n"));
        // The body is asked for as it is, so the announced length counts what arrives.
        QVERIFY(head.contains("\r\nAccept-Encoding: identity\r\n"));
        for (const char* absent :
             {"Range", "If-None-Match", "gzip\r\n", "keep-alive", "Content-Length"})
            QVERIFY2(!head.contains(absent), absent);
        const QString log = g_log.join('\n');
        QVERIFY(!log.contains("s3cr3t"));
        QVERIFY(!log.contains("dXNlcjpwYXNz"));
        QVERIFY(log.contains("Cookie"));
        m_server->requests.clear();
    }

    void writeErrorIsAFailure() {
        CYouTubeDownloader d;
        d.m_csUrl = QString::fromLatin1(m_server->url("/clip.flv"));
        d.m_csDownloadFile = QDir::tempPath() + "/no-such-folder-quavoro/x.flv";
        QCOMPARE(download(d), int(CYouTubeDownloader::ErrorWriteFailed));
        QVERIFY(!QFileInfo::exists(d.m_csDownloadFile));
    }

    void stallTimesOut() {
        QTemporaryDir dir;
        CYouTubeDownloader d;
        d.m_csUrl = QString::fromLatin1(m_server->url("/stall"));
        d.m_csDownloadFile = dir.filePath("x.flv");
        d.m_nTransferTimeoutMs = 300;
        QVERIFY(download(d) != 0);
        QVERIFY(QDir(dir.path()).isEmpty());
        QCOMPARE(d.failureText(), QString("No data came from the server for 0.3 seconds."));
    }

    void fileNameFromUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileLine");
        QTest::newRow("plain") << "http://h.example/v/clip.flv"
                               << "clip.flv"
                               << "clip.flv from h.example";
        QTest::newRow("query") << "http://h.example/v/clip.flv?a=1/2"
                               << "clip.flv"
                               << "clip.flv from h.example";
        QTest::newRow("fragment") << "http://h.example/v/clip.flv#part"
                                  << "clip.flvpart"
                                  << "clip.flvpart from h.example";
        QTest::newRow("ends in slash") << "http://h.example/v/"
                                       << ""
                                       << " from h.example";
    }
    void fileNameFromUrl() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, fileLine);
        CYouTubeDownloadDlg dlg;
        dlg.m_pDownloader->m_csUrl = url;
        dlg.m_pDownloader->m_csDownloadFile = QDir::tempPath() + "/quavoro-unused/x";
        dlg.init();
        QCOMPARE(dlg.fileName(), name);
        QCOMPARE(dlg.findChild<QLabel*>("lbFileStatus")->text(), fileLine);
    }

    void saveDialogNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("result");
        const QString wav = "WAV File (*.wav )", mp3 = "MP3 File (*.mp3 )";
        QTest::newRow("song") << "song" << wav << "song.wav";
        QTest::newRow("song.wav") << "song.wav" << wav << "song.wav";
        QTest::newRow("song.WAV") << "song.WAV" << wav << "song.WAV.wav";
        QTest::newRow("song.mp3 as WAV") << "song.mp3" << wav << "song.mp3.wav";
        QTest::newRow("song as MP3") << "song" << mp3 << "song.mp3";
        QTest::newRow("song.wav as MP3") << "song.wav" << mp3 << "song.wav.mp3";
    }
    void saveDialogNames() {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, result);
        QTemporaryDir dir;
        ModalDriver driver;
        driver.saveName = dir.filePath(typed);
        driver.saveFilter = filter;
        QCOMPARE(GetSaveAsWAVFullPath("Sniffer"), dir.filePath(result));
        QCOMPARE(driver.saveDirectories, QStringList{QDir(snifferFolder()).absolutePath()});
        QCOMPARE(driver.saveFilters, QStringList({"WAV File (*.wav )", "MP3 File (*.mp3 )"}));
        QVERIFY(driver.boxTexts.isEmpty());
    }

    void saveDialogAsksBeforeTheAppendedName() {
        QTemporaryDir dir;
        QFile existing(dir.filePath("song.wav"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("x");
        existing.close();
        ModalDriver driver;
        driver.saveName = dir.filePath("song");
        driver.answer = QMessageBox::No;
        QCOMPARE(GetSaveAsWAVFullPath("Project"), QString());
        QCOMPARE(driver.boxTexts.size(), 1);
        QVERIFY(driver.boxTexts[0].contains("song.wav already exists"));
        driver.answer = QMessageBox::Yes;
        QCOMPARE(GetSaveAsWAVFullPath("Project"), dir.filePath("song.wav"));
        QCOMPARE(driver.saveDirectories.first(),
                 QDir(GetDefaultFilePath("Project")).absolutePath());
        driver.saveName.clear(); // cancel
        QCOMPARE(GetSaveAsWAVFullPath("Project"), QString());
    }

    void downloadOnly() {
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, "/clip.flv", "x-flv\r\n", m_flv.size());
        ModalDriver driver;
        driver.saveName = dir.filePath("out");
        QSignalSpy finished(&w, &QuavoroSnifferWindow::downloadFinished);
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        QVERIFY2(driver.boxTexts.isEmpty(), qPrintable(driver.boxTexts.join(" | ")));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(driver.saveDirectories, QStringList{QDir(snifferFolder()).absolutePath()});

        const QString base = QString("Sniffer_0_%1").arg(m_flv.size());
        QCOMPARE(snifferFiles(), QStringList({base + ".bat", base + ".flv", base + ".txt"}));
        QCOMPARE(readAll(snifferFolder() + "/" + base + ".flv"), m_flv);
        QCOMPARE(readAll(snifferFolder() + "/" + base + ".txt"), m_server->url("/clip.flv") + "\n");
        const testaudio::Audio a = testaudio::ReadWav(dir.filePath("out.wav").toStdString());
        QCOMPARE(a.channels, 2);
        QVERIFY(a.rate > 0);
        // The MP3 encoder's padding makes it a little longer than the 10 s made.
        QVERIFY2(std::abs(double(a.frames()) / a.rate - 10.0) < 0.2,
                 qPrintable(QString::number(double(a.frames()) / a.rate)));
        QCOMPARE(w.itemCount(), 1);
        QCOMPARE(w.item(0).m_nDownloadState, 2);
        QVERIFY(w.findChild<QPushButton*>("pbDownloadPlay")->isEnabled());
    }

    void downloadAndPlayEmitsTheFile() {
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, "/clip.flv", "x-flv\r\n", m_flv.size());
        ModalDriver driver;
        driver.saveName = dir.filePath("song");
        driver.saveFilter = "MP3 File (*.mp3 )";
        QSignalSpy finished(&w, &QuavoroSnifferWindow::downloadFinished);
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadPlay"), Qt::LeftButton);
        QVERIFY2(driver.boxTexts.isEmpty(), qPrintable(driver.boxTexts.join(" | ")));
        QCOMPARE(driver.saveDirectories,
                 QStringList{QDir(GetDefaultFilePath("Project")).absolutePath()});
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0].toString(), dir.filePath("song.mp3"));
        QVERIFY(QFileInfo(dir.filePath("song.mp3")).size() > 0);
    }

    // A failure says what failed, in one box; "Download canceled." follows a cancel only.
    void failedDownloads_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QStringList>("boxes");
        const QString failed = "Download failed.\n\n";
        QTest::newRow("404") << QByteArray("/missing")
                             << QStringList{failed + "The server answered \"404 Not Found\"."};
        QTest::newRow("302") << QByteArray("/moved")
                             << QStringList{failed + "The server answered \"302 Found\"."};
        QTest::newRow("206") << QByteArray("/partial")
                             << QStringList{failed +
                                            "The server answered \"206 Partial Content\"."};
        QTest::newRow("markup in the reason")
            << QByteArray("/markup")
            << QStringList{failed + "The server answered \"410 <b>Gone</b>\"."};
        QTest::newRow("connection cut mid-body")
            << QByteArray("/cut") << QStringList{failed + "Network error: "};
        // A compressed body is refused, whole or cut, whatever its framing.
        const QString gzip = failed + "The server sent the file encoded as \"gzip\", though "
                                      "it was asked for the file as it is.";
        for (const char* p : {"/gzip", "/gzip-cut-closed", "/gzip-cut-length-as-sent",
                              "/gzip-cut-length-larger", "/gzip-cut-chunked", "/gzip-one-byte"})
            QTest::newRow(p + 1) << QByteArray(p) << QStringList{gzip};
        QTest::newRow("cancel on a stall")
            << QByteArray("/stall") << QStringList{"Download canceled."};
        QTest::newRow("escape on a stall")
            << QByteArray("/stall") << QStringList{"Download canceled."};
    }
    void failedDownloads() {
        QFETCH(QByteArray, path);
        QFETCH(QStringList, boxes);
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, path, "x-flv\r\n", 200000);
        ModalDriver driver;
        driver.saveName = dir.filePath("out.wav");
        QElapsedTimer sinceCancel;
        int stateWhileRunning = -1;
        QList<Qt::TextFormat> formats;
        const bool escape = QByteArray(QTest::currentDataTag()).startsWith("escape");
        // The entry's state while the download runs: seen from the download dialog, or
        // from the error box that a quick failure shows before its dialog ends.
        driver.onBox = [&](QMessageBox* box) {
            formats << box->textFormat();
            if (box->text().startsWith("Download failed."))
                stateWhileRunning = w.item(0).m_nDownloadState;
        };
        driver.onDownload = [&](CYouTubeDownloadDlg* d) {
            stateWhileRunning = w.item(0).m_nDownloadState;
            if (path != "/stall")
                return true;
            // Cancel once the server has answered with its first kilobyte and gone quiet.
            if (m_server->requests.isEmpty())
                return false;
            sinceCancel.start();
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                QTest::mouseClick(d->findChild<QPushButton*>("pbCancel"), Qt::LeftButton);
            return true;
        };
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        if (path == "/stall")
            QVERIFY2(sinceCancel.isValid() && sinceCancel.elapsed() < 1000,
                     qPrintable(QString::number(sinceCancel.elapsed())));
        // The network's own words for a cut connection vary: its box starts as expected.
        QCOMPARE(driver.boxTexts.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i)
            QVERIFY2(path == "/cut" ? driver.boxTexts[i].startsWith(boxes[i]) &&
                                          driver.boxTexts[i].size() > boxes[i].size() + 2
                                    : driver.boxTexts[i] == boxes[i],
                     qPrintable(driver.boxTexts[i]));
        if (path != "/stall")
            QCOMPARE(formats, QList<Qt::TextFormat>{Qt::PlainText});
        QCOMPARE(stateWhileRunning, 1);
        QCOMPARE(w.item(0).m_nDownloadState, 0);
        const QString base = QString("Sniffer_0_200000");
        QCOMPARE(snifferFiles(), QStringList{base + ".txt"});
        QVERIFY(!QFileInfo::exists(dir.filePath("out.wav")));
        QVERIFY(w.findChild<QPushButton*>("pbDownloadPlay")->isEnabled());
    }

    void failedConversionIsNotPlayed() {
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, "/junk.flv", "x-flv\r\n", 150003);
        ModalDriver driver;
        driver.saveName = dir.filePath("out.wav");
        QSignalSpy finished(&w, &QuavoroSnifferWindow::downloadFinished);
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadPlay"), Qt::LeftButton);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(driver.boxTexts.size(), 1);
        QVERIFY2(driver.boxTexts[0].startsWith("The converted file was not created"),
                 qPrintable(driver.boxTexts[0]));
        QCOMPARE(w.item(0).m_nDownloadState, 2); // the download itself went well
        QVERIFY(!QFileInfo::exists(dir.filePath("out.wav")));
        QVERIFY(w.GetWAVFullPath().isEmpty());
    }

    void unwritableMediaFileIsReported() {
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, "/clip.flv", "x-flv\r\n", m_flv.size());
        // A folder where the media file should go: it cannot be written.
        QVERIFY(QDir().mkpath(snifferFolder() + QString("/Sniffer_0_%1.flv").arg(m_flv.size())));
        ModalDriver driver;
        driver.saveName = dir.filePath("out.wav");
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        QDir().rmdir(snifferFolder() + QString("/Sniffer_0_%1.flv").arg(m_flv.size()));
        QCOMPARE(driver.boxTexts.size(), 1);
        QVERIFY2(driver.boxTexts[0].startsWith(
                     "Download failed.\n\nThe downloaded file could not be written"),
                 qPrintable(driver.boxTexts[0]));
        QCOMPARE(w.item(0).m_nDownloadState, 0);
    }

    void typeNeverLeavesTheFolder() {
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, "/clip.flv", "../../x\r\n", m_flv.size());
        QCOMPARE(w.item(0).m_csType, QString("../../x"));
        ModalDriver driver;
        driver.saveName = dir.filePath("out.wav");
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        const QString base = QString("Sniffer_0_%1").arg(m_flv.size());
        QCOMPARE(snifferFiles(), QStringList({base + ".bat", base + ".bin", base + ".txt"}));
        QVERIFY(QFileInfo(dir.filePath("out.wav")).size() > 0);
    }

    // An entry that leaves the list while its download runs is not mistaken for another.
    void entryHeldByNumber() {
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, "/missing", "x-flv\r\n", 150000);
        for (int i = 0; i < 24; ++i)
            w.Append("http://other.example/" + QByteArray::number(i), "",
                     QByteArray::number(160000 + i), "mp4");
        ModalDriver driver;
        driver.saveName = dir.filePath("out.wav");
        w.SetCurSel(24); // the oldest entry, number 1
        // While the download's dialog still runs (its error box is up), a new entry pushes
        // number 1 out.
        driver.onBox = [&](QMessageBox* box) {
            if (box->text().startsWith("Download failed."))
                w.Append("http://other.example/new", "", "170000", "mp4");
        };
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        QCOMPARE(w.FindByNumber(1), -1);
        for (int i = 0; i < w.itemCount(); ++i)
            QCOMPARE(w.item(i).m_nDownloadState, 0);
    }
};

QTEST_MAIN(TestSnifferDownload)
#include "tst_snifferdownload.moc"
