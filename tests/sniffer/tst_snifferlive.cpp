// The sniffer on the loopback interface, end to end: a file fetched over plain HTTP
// shows up in the window of the main program. Needs capture rights (root or
// CAP_NET_RAW), python3 and curl; skipped with the reason otherwise.
#include <QAction>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "app/quavoro3dlg.h"
#include "audiotestutil.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "common/boxcloser.h"
#include "engine/diracbass.h"
#include "sniffer/modaldriver.h"
#include "sniffer/quavorosnifferwindow.h"
#include "sniffer/videosniffer.h"

namespace {

// Returns an empty string only when all three prerequisites hold. They are checked in the order
// capture, python3, curl, so the first one missing gives the reason that the calling test skips
// with.
QString liveSkipReason() {
    const std::string err = CVideoSniffer::probeOpen("lo");
    if (!err.empty())
        return "capture on \"lo\" cannot be opened (needs root or CAP_NET_RAW): " +
               QString::fromStdString(err);
    if (QStandardPaths::findExecutable("python3").isEmpty())
        return "python3 is not installed";
    if (QStandardPaths::findExecutable("curl").isEmpty())
        return "curl is not installed";
    return QString();
}

// Listening on port 0 makes the system pick a free loopback port. The listener closes when it goes
// out of scope on return, which leaves the port for the python server to bind.
quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// An FLV header followed by bytes that never spell a response line.
QByteArray makeFlv(int size) {
    // The length 13 is passed explicitly because the header holds zero bytes, which would end a
    // plain C-string constructor early.
    QByteArray d("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13);
    // A fixed seed makes the filler the same on every run. makeFlv(200 * 1024) gives 204800 bytes:
    // the 13 header bytes plus 204787 lowercase letters.
    QRandomGenerator rng(7);
    while (d.size() < size)
        d.append(char('a' + rng.bounded(26)));
    return d;
}

// Presses the QML scene button by invoking its "clicked" method directly rather than sending a
// mouse event. A failed QVERIFY here records the failure and returns from this helper only, so the
// calling test keeps going.
void clickSceneButton(CQuavoro3Dlg& w, const char* name) {
    QObject* b = w.qmlObject(name);
    QVERIFY2(b, name);
    QVERIFY(QMetaObject::invokeMethod(b, "clicked"));
}

// A file that cannot be opened reads as an empty array, so a missing file fails the comparison
// instead of crashing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// python3's http.server, writing each request's head to a log file.
const char* const kServerScript = R"(import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[3], 'ab') as log:
            log.write((self.requestline + '\r\n' + str(self.headers)).encode())
        super().do_GET()
    def log_message(self, *args):
        pass
handler = functools.partial(Handler, directory=sys.argv[2])
http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), handler).serve_forever()
)";

} // namespace

// Qt Test runs initTestCase first, then each private slot below in declaration order, each as its
// own test.
class TestSnifferLive : public QObject {
    Q_OBJECT

private slots:
    // Clears the program's argument globals before any CQuavoro3Dlg is created by the tests below.
    void initTestCase() {
        g_argc = 0;
        g_argv = nullptr;
    }

    // With only a nonexistent interface named, starting the sniffer must be refused each time it
    // is asked for, whether from the scene button or the menu action, and no sniffer window may be
    // created.
    void refusedWithoutInterfacesAsksAgain() {
        qputenv("QUAVORO_SNIFF_INTERFACES", "quavoro-test-none");
        BoxCloser boxes; // also answers start-up's notes on missing tools
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        // Counts the boxes already shown during start-up, so that the comparisons below count only
        // the boxes the clicks cause.
        const int before = boxes.texts.size();
        clickSceneButton(w, "snifferButton");
        QTRY_COMPARE(boxes.texts.size(), before + 1);
        QVERIFY(boxes.texts.last().contains("setcap cap_net_raw"));
        QVERIFY(!w.m_pSnifferWindow);
        // A second click asks again rather than remembering the first refusal.
        clickSceneButton(w, "snifferButton");
        QTRY_COMPARE(boxes.texts.size(), before + 2);
        QVERIFY(!w.m_pSnifferWindow);
        // The scene button and the View menu's "Show Sniffer" are live and reach the slot.
        QVERIFY(!w.qmlObject("snifferButton")->property("disabled").toBool());
        QAction* show = nullptr;
        // Finds the menu action by its visible text; if several match, the last one found is used.
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == "Show Sniffer")
                show = a;
        QVERIFY(show);
        QVERIFY(show->isEnabled());
        show->trigger();
        QTRY_COMPARE(boxes.texts.size(), before + 3);
        QVERIFY(boxes.texts.last().contains("setcap cap_net_raw"));
    }

    void fetchedFileIsListed() {
        const QString reason = liveSkipReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        // Must be set before the main window is built, so that capture opens on the loopback
        // interface.
        qputenv("QUAVORO_SNIFF_INTERFACES", "lo");

        QTemporaryDir dir;
        // 204800 bytes is above the window's 100000-byte floor and shows as 204800 / 1048576 =
        // 0.195, rounded to "0.20 MB" in the table check below.
        const QByteArray flv = makeFlv(200 * 1024);
        QFile f(dir.filePath("clip.flv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(flv);
        f.close();

        const quint16 port = freePort();
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("python3", {"-m", "http.server", QString::number(port), "--bind", "127.0.0.1",
                                 "--directory", dir.path()});
        QVERIFY(server.waitForStarted());
        // Kills the server on every way out of the test, including the early return of a failed
        // QVERIFY.
        auto cleanup = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        // Retries a short connect until the server accepts, for up to 20 s, so curl is never
        // started before the server listens.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(200);
            }(),
            20000);

        BoxCloser boxes;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        clickSceneButton(w, "snifferButton");
        QTRY_VERIFY(w.m_pSnifferWindow && w.m_pSnifferWindow->isVisible());
        QuavoroSnifferWindow* sw = w.m_pSnifferWindow;
        // The sniffer window's client area is placed; the main window's position is its
        // frame's.
        auto centred = [&] {
            // Example: with the main window at x 100 and width 800 and a sniffer 300 wide, the
            // sniffer's x must be 100 + 400 - 150 = 350.
            return sw->geometry().x() == w.x() + w.width() / 2 - sw->width() / 2 &&
                   sw->geometry().y() == w.y() + w.height() / 2 - sw->height() / 2;
        };
        // Declared after w, so it runs before w is destroyed and capture stops while the main
        // window still exists.
        auto stopCapture = qScopeGuard([] { CVideoSniffer::stopAll(); });
        QVERIFY(centred());
        QVERIFY(!g_videoSniffers.empty());
        // The first capture in the global list must already be running by the time the window is
        // visible.
        QVERIFY(g_videoSniffers.front()->isCapturing());

        const QString url = QString("http://127.0.0.1:%1/clip.flv").arg(port);
        QProcess curl;
        // -s keeps curl silent; the body goes to a file so that only the exit code is checked.
        curl.start("curl", {"-s", "-o", dir.filePath("fetched.flv"), url});
        QVERIFY(curl.waitForFinished(20000));
        QCOMPARE(curl.exitCode(), 0);
        // Other tests may fetch media over loopback at the same time: find ours by URL.
        QTRY_VERIFY_WITH_TIMEOUT(sw->FindByURL(url.toLatin1()) >= 0, 3000);
        const int index = sw->FindByURL(url.toLatin1());
        const SniffedItem& it = sw->item(index);
        QCOMPARE(it.m_csType, QString("flv"));
        QCOMPARE(it.m_lSizeBytes, qint32(flv.size()));
        // The stored header is the request head as curl sent it, starting with its request line.
        QVERIFY(it.m_sHeader.startsWith("GET /clip.flv HTTP/1.1\r\n"));
        auto* t = sw->findChild<QTableWidget*>("snifferQueueTable");
        // Items are indexed oldest first while the table shows the newest in row 0. Example: with
        // 3 items, index 2 sits in row 0.
        const int row = sw->itemCount() - 1 - index;
        QCOMPARE(t->item(row, 1)->text(), QString("flv"));
        QCOMPARE(t->item(row, 2)->text(), QString("0.20 MB"));

        // Closing hides; the button shows the same window again, centred again over the
        // main window's current place, with its list and capture intact.
        sw->close();
        QVERIFY(!sw->isVisible());
        // Moves both windows so that the reopened sniffer must compute its place afresh from the
        // main window's new position.
        sw->move(sw->x() + 37, sw->y() + 11);
        w.move(w.x() + 20, w.y() + 10);
        // Recorded so that the check after reopening can show that no further capture was started.
        const std::size_t captures = g_videoSniffers.size();
        clickSceneButton(w, "snifferButton");
        QTRY_VERIFY(sw->isVisible());
        // Reopening reuses the same window object instead of creating another.
        QCOMPARE(w.m_pSnifferWindow, sw);
        QVERIFY(centred());
        QVERIFY(sw->FindByURL(url.toLatin1()) >= 0);
        QCOMPARE(g_videoSniffers.size(), captures);
    }

    void downloadConvertAndPlay() {
        QString reason = liveSkipReason();
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        // ffmpeg is only checked once the other prerequisites pass, so the first missing tool is
        // the one reported.
        if (reason.isEmpty() && ffmpeg.isEmpty())
            reason = "ffmpeg is not installed";
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        qputenv("QUAVORO_SNIFF_INTERFACES", "lo");
        QTemporaryDir dir;
        const QString capture = dir.filePath("heard.wav");
        // The played audio is written to this WAV file, which the end of the test reads back to
        // measure its peak.
        qputenv("QUAVORO_AUDIO_CAPTURE", capture.toUtf8());

        // 10 s of stereo sine as MP3 in FLV, at a bitrate that gives it a size no other
        // test's media has (entries of equal size count as one).
        QDir().mkpath(dir.filePath("www"));
        const QString served = dir.filePath("www/clip.flv");
        QProcess make;
        // Generates 10 s of a 440 Hz sine, in stereo, encoded as MP3 at 160 kbit/s inside an FLV
        // container.
        make.start(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=10",
                            "-ac", "2", "-c:a", "libmp3lame", "-b:a", "160k", "-f", "flv", served});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        const QByteArray flv = readAll(served);
        // At 160 kbit/s, 10 s comes to about 200000 bytes, which stays above the window's
        // 100000-byte floor so the fetch gets listed.
        QVERIFY(flv.size() > 100000);

        QFile script(dir.filePath("server.py"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(kServerScript);
        script.close();
        const QString requestLog = dir.filePath("requests.log");
        const quint16 port = freePort();
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The script reads its port, its served directory and its request log from argv[1],
        // argv[2] and argv[3], in that order.
        server.start("python3",
                     {script.fileName(), QString::number(port), dir.filePath("www"), requestLog});
        QVERIFY(server.waitForStarted());
        auto stopServer = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(200);
            }(),
            20000);

        ModalDriver driver; // answers start-up's notes, the save dialogs and any box
        std::unique_ptr<CQuavoro3Dlg> main = std::make_unique<CQuavoro3Dlg>();
        CQuavoro3Dlg& w = *main;
        QTRY_VERIFY(w.isVisible());
        // Points the program at the ffmpeg found above for the conversion that follows a download.
        g_csFFMpegExe = ffmpeg;
        // Drops the texts of start-up's boxes, so that the later isEmpty check sees only boxes
        // raised by the download.
        driver.boxTexts.clear();
        clickSceneButton(w, "snifferButton");
        QTRY_VERIFY(w.m_pSnifferWindow && w.m_pSnifferWindow->isVisible());
        QuavoroSnifferWindow* sw = w.m_pSnifferWindow;
        auto stopCapture = qScopeGuard([] { CVideoSniffer::stopAll(); });

        const QString url = QString("http://127.0.0.1:%1/clip.flv").arg(port);
        QProcess curl;
        // Sends an extra header and a Range header; the checks below show that the program's
        // replay keeps the first and drops the second.
        curl.start("curl", {"-s", "-o", dir.filePath("fetched.flv"), "-H", "X-Test: 42", "-H",
                            "Range: bytes=1000-", url});
        QVERIFY(curl.waitForFinished(20000));
        QCOMPARE(curl.exitCode(), 0);
        // Other tests may fetch media over loopback at the same time: find ours by URL.
        QTRY_VERIFY_WITH_TIMEOUT(sw->FindByURL(url.toLatin1()) >= 0, 3000);
        // Keeps the entry's number rather than its index, since the number stays valid while other
        // entries join or leave.
        const int number = sw->item(sw->FindByURL(url.toLatin1())).m_nNumber;
        // The listed size is the served file's full size.
        QCOMPARE(sw->item(sw->FindByNumber(number)).m_lSizeBytes, qint32(flv.size()));
        // Converts our entry's item index into its table row, newest first, and selects it.
        auto selectOurs = [&] { sw->SetCurSel(sw->itemCount() - 1 - sw->FindByNumber(number)); };
        // Counts entries with our URL, to show that the program's own fetch of the file is never
        // listed as a new one.
        auto entriesOfOurUrl = [&] {
            int n = 0;
            for (int i = 0; i < sw->itemCount(); ++i)
                n += sw->item(i).m_csURL == url.toLatin1();
            return n;
        };
        selectOurs();

        // The driver answers the save dialog with this path.
        driver.saveName = dir.filePath("only.wav");
        QTest::mouseClick(sw->findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        QVERIFY2(driver.boxTexts.isEmpty(), qPrintable(driver.boxTexts.join(" | ")));
        // Two requests in the log: curl's, then the program's replay of it.
        QCOMPARE(readAll(requestLog).count("GET /clip.flv HTTP/1.1"), 2);
        // The replay is the last request in the log, so only its head is cut out for the header
        // checks.
        const QByteArray replayed =
            readAll(requestLog).mid(readAll(requestLog).lastIndexOf("GET "));
        QVERIFY2(replayed.contains("X-Test: 42"), replayed.constData());
        QVERIFY2(!replayed.contains("Range"), replayed.constData());
        // The downloaded original is kept in the default Sniffer folder under a name that ends in
        // its byte size; exactly one such file must exist.
        const QStringList kept = QDir(GetDefaultFilePath("Sniffer"))
                                     .entryList({QString("Sniffer_*_%1.flv").arg(flv.size())});
        QCOMPARE(kept.size(), 1);
        const QString base = GetDefaultFilePath("Sniffer") + "/" + kept[0].chopped(4);
        QCOMPARE(readAll(base + ".flv"), flv);
        // A text file beside the kept file holds the URL followed by a newline.
        QCOMPARE(readAll(base + ".txt"), url.toUtf8() + "\n");
        const testaudio::Audio a = testaudio::ReadWav(dir.filePath("only.wav").toStdString());
        QCOMPARE(a.channels, 2);
        // The converted WAV keeps both channels and lasts 10 s, give or take 0.2 s.
        QVERIFY(std::abs(double(a.frames()) / a.rate - 10.0) < 0.2);
        QCOMPARE(entriesOfOurUrl(), 1); // the program's own download was not listed
        // State 2 is the one the window draws as a green icon.
        QCOMPARE(sw->item(sw->FindByNumber(number)).m_nDownloadState, 2);

        // Download && Play: the main window opens the converted file and plays it.
        driver.saveName = dir.filePath("played.wav");
        selectOurs();
        QTest::mouseClick(sw->findChild<QPushButton*>("pbDownloadPlay"), Qt::LeftButton);
        // Waits up to 10 s for playback to start, then for its position to pass 1 s.
        QTRY_VERIFY_WITH_TIMEOUT(w.m_pcdbPlayer->IsAudioFilePlayingOrStalled(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w.m_pcdbPlayer->GetTruePlaybackPositionSeconds() > 1.0, 10000);
        QCOMPARE(entriesOfOurUrl(), 1);
        // Stops capture explicitly, then destroys the main window, before the capture WAV is read,
        // so the audio file is complete when it is opened.
        stopCapture.dismiss();
        CVideoSniffer::stopAll();
        main.reset();
        qunsetenv("QUAVORO_AUDIO_CAPTURE");
        const testaudio::Audio heard = testaudio::ReadWav(capture.toStdString());
        // Takes the largest absolute sample over all channels.
        float peak = 0;
        for (float v : heard.samples)
            peak = std::max(peak, std::abs(v));
        // The generated sine peaks at 1/8, played at the default volume: well above 0.01.
        QVERIFY2(peak > 0.01f, qPrintable(QString::number(peak)));
    }

    // A "Download Only" whose replay fails (404) leaves no mark behind: the user's next
    // fetch of the same URL is listed again.
    void userFetchAfterAFailedDownloadIsListed() {
        const QString reason = liveSkipReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        qputenv("QUAVORO_SNIFF_INTERFACES", "lo");
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("www"));
        // A size no other test's media has (entries of equal size count as one).
        const QByteArray flv = makeFlv(230 * 1024 + 77);
        const QString served = dir.filePath("www/again.flv");
        // The file is moved outside the served directory, so a request for it answers 404.
        const QString away = dir.filePath("away.flv");
        QFile f(served);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(flv);
        f.close();
        const quint16 port = freePort();
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("python3", {"-m", "http.server", QString::number(port), "--bind", "127.0.0.1",
                                 "--directory", dir.filePath("www")});
        QVERIFY(server.waitForStarted());
        auto stopServer = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(200);
            }(),
            20000);

        ModalDriver driver;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        clickSceneButton(w, "snifferButton");
        QTRY_VERIFY(w.m_pSnifferWindow && w.m_pSnifferWindow->isVisible());
        QuavoroSnifferWindow* sw = w.m_pSnifferWindow;
        auto stopCapture = qScopeGuard([] { CVideoSniffer::stopAll(); });
        const QString url = QString("http://127.0.0.1:%1/again.flv").arg(port);
        // Succeeds only if curl finishes within 20 s with exit code 0.
        const auto fetch = [&] {
            QProcess curl;
            curl.start("curl", {"-s", "-o", dir.filePath("fetched.flv"), url});
            return curl.waitForFinished(20000) && curl.exitCode() == 0;
        };
        QVERIFY(fetch());
        QTRY_VERIFY_WITH_TIMEOUT(sw->FindByURL(url.toLatin1()) >= 0, 3000);

        // The file is gone from the server: the replay gets a 404.
        QVERIFY(QFile::rename(served, away));
        sw->SetCurSel(sw->itemCount() - 1 - sw->FindByURL(url.toLatin1()));
        driver.boxTexts.clear();
        driver.saveName = dir.filePath("never.wav");
        QTest::mouseClick(sw->findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        // The failed replay raises exactly one box, which names the 404.
        QCOMPARE(driver.boxTexts.size(), 1);
        QVERIFY2(driver.boxTexts[0].contains("404"), qPrintable(driver.boxTexts[0]));
        // The user takes the entry off the list and fetches the file once it is back.
        sw->SetCurSel(sw->itemCount() - 1 - sw->FindByURL(url.toLatin1()));
        QTest::mouseClick(sw->findChild<QPushButton*>("pbRemove"), Qt::LeftButton);
        // After removal the URL is no longer found anywhere in the list.
        QCOMPARE(sw->FindByURL(url.toLatin1()), -1);
        QVERIFY(QFile::rename(away, served));
        QVERIFY(fetch());
        // The same URL fetched again is listed anew.
        QTRY_VERIFY_WITH_TIMEOUT(sw->FindByURL(url.toLatin1()) >= 0, 3000);
    }

    // Runs the sniffercycle helper from the test binary's folder 20 times with capture on
    // loopback. Each run must end normally with exit code 0 within 30 s; its output is discarded
    // and its errors are shown.
    void startAndQuitWithCapture() {
        const QString reason = liveSkipReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        const QString helper = QCoreApplication::applicationDirPath() + "/sniffercycle";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUAVORO_SNIFF_INTERFACES", "lo");
        for (int i = 0; i < 20; ++i) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(helper, {});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
        }
    }
};

QTEST_MAIN(TestSnifferLive)
#include "tst_snifferlive.moc"
