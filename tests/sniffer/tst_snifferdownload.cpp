// Downloading a listed entry: the replayed request, the streamed media file, failures
// and cancels, the conversion and the hand-over. An in-process HTTP server stands in for
// the web; the converter is this machine's ffmpeg.
#include <QDir>
#include <QLabel>
#include <QNetworkProxy>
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
#include "sniffer/fakesocksproxy.h"
#include "sniffer/modaldriver.h"
#include "sniffer/packetbuilder.h"
#include "sniffer/packetpairing.h"
#include "sniffer/quavorosnifferwindow.h"
#include "sniffer/savewavpath.h"
#include "sniffer/curllib.h"
#include "sniffer/youtubedownloader.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

// Name lookups of kStuckHost get no answer (as on a dropped network or VPN) until the test
// lets them go, or for 30 s; every other name is looked up as usual. libcurl's resolver
// thread calls this: the test program exports it (tests/sniffer/CMakeLists.txt).
namespace stucklookup {
// The one name the getaddrinfo below holds back. Names under the reserved .invalid top-level
// domain resolve nowhere, so no real lookup of it could succeed either.
constexpr char kHost[] = "lookup-never-answers.invalid";
// Both hold() and a waiting lookup take this mutex. A release therefore cannot fall between a
// lookup's check of free and the start of its wait.
std::mutex mutex;
std::condition_variable released;
// This starts false, so a lookup of kHost waits even before any hold() call. It waits until
// hold(false) runs or 30 s pass.
bool free = false;
// This is atomic because libcurl's resolver thread changes it while the test thread reads it. The
// test cancels only once it is above zero, and at its end it waits for the count to come back to
// zero.
std::atomic<int> inside{0}; // lookups of kHost under way
// hold(true) makes later lookups of kHost wait. hold(false) wakes every waiting lookup and lets
// later ones return at once. The flag changes under the lock before the notify, so a lookup about
// to wait sees the new value.
void hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        free = !held;
    }
    released.notify_all();
}
} // namespace stucklookup

// The test program defines and exports this symbol, so libcurl's calls bind to it ahead of the C
// library's getaddrinfo. It has the same signature, so callers cannot tell the difference.
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) {
    using Fn = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    // RTLD_NEXT finds the next definition in lookup order, which is the C library's. The
    // function-local static looks it up once, on the first call from any thread, and C++ makes
    // that initialisation thread-safe.
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    // A null node, which getaddrinfo accepts when only a service is given, goes straight through.
    // So does every name other than kHost.
    if (!node || std::strcmp(node, stucklookup::kHost) != 0)
        return real(node, service, hints, res);
    // The count rises before the wait, so the test can see that a lookup is being held.
    ++stucklookup::inside;
    {
        std::unique_lock<std::mutex> lock(stucklookup::mutex);
        // The predicate is checked again after every wakeup, so a spurious wakeup does not end the
        // wait. A lookup that begins after hold(false) does not wait at all.
        stucklookup::released.wait_for(lock, std::chrono::seconds(30),
                                       [] { return stucklookup::free; });
    }
    --stucklookup::inside;
    // EAI_AGAIN is a temporary failure. Whether the lookup was released or timed out, the caller
    // gets no address, and the held name never resolves.
    return EAI_AGAIN;
}

namespace {

// This is a browser's request as a capture would hold it. It has lines the replay must keep
// (User-Agent, X-Test, Cookie) and lines it must drop (Range, If-None-Match, Accept-Encoding,
// Connection, Content-Length). It also carries two secret values that the log must never show. It
// claims a body of 5 bytes but none follows the blank line.
QByteArray sniffedRequest(const QByteArray& path) {
    return "GET " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: browser/1.0\r\nX-Test: 42\r\n"
           "Range: bytes=1000-\r\nIf-None-Match: \"abc\"\r\nAccept-Encoding: gzip\r\n"
           "Connection: keep-alive\r\nCookie: session=s3cr3t\r\nAuthorization: Basic "
           "dXNlcjpwYXNz\r\nContent-Length: 5\r\n\r\n";
}

QString snifferFolder() {
    // This is the folder the window writes each download's .flv, .bat and .txt into. initTestCase
    // creates it and init empties it before every test.
    return GetDefaultFilePath(QStringLiteral("Sniffer"));
}

QStringList snifferFiles() {
    // Hidden files are listed too, so a leftover dot-file from an unfinished download would show
    // up. The list is sorted by name, so it compares in order with the expected lists: .bat, .flv,
    // .txt.
    return QDir(snifferFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // It returns an empty array when the file cannot be opened. A missing file therefore compares
    // equal to an empty expectation, never to real contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a downloader to its end.
int download(CYouTubeDownloader& d) {
    // The spy exists before start(), so a finished() emitted within start() itself is still
    // caught. That is also why the wait happens only while the spy is empty.
    QSignalSpy done(&d, &CYouTubeDownloader::finished);
    d.start();
    // -1 marks a downloader that did not finish within 20 s.
    if (done.isEmpty() && !done.wait(20000))
        return -1;
    // 0 means success; the failing rows below expect any other value.
    return d.m_nNetworkError;
}

// A gzip stream of data: zlib's deflate between gzip's header and trailer.
QByteArray gzipped(const QByteArray& data) {
    // This is the bitwise CRC-32 that a gzip trailer carries. It starts from all ones and is
    // inverted at the end.
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // This writes a 32-bit value in little-endian order. For example, 200000 = 0x00030d40 becomes
    // the bytes 40 0d 03 00.
    const auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xff);
        return b;
    };
    // qCompress: the length (4 bytes), zlib's header (2), the deflate stream, Adler-32 (4).
    const QByteArray deflate = qCompress(data).mid(6).chopped(4);
    // The result is the ten fixed header bytes, then the raw deflate stream, then the CRC and the
    // input length, both little-endian. The length field holds the size modulo 2^32.
    return QByteArray::fromHex("1f8b08000000000000ff") + deflate + le32(crc) +
           le32(quint32(data.size()));
}

QByteArray randomBytes(int size) {
    QByteArray b(size, 0);
    // Seed 11 gives the same bytes on every run, so each gzip route serves the same stream. Random
    // bytes barely compress, so the stream stays about 200000 bytes and its half is still a large
    // cut.
    QRandomGenerator rng(11);
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

// The window lists what a capture reports of one fetch by this computer from the server:
// the request, then the answer's header block (with the body's first bytes).
void sniffFetch(QuavoroSnifferWindow& w, quint16 serverPort, const QByteArray& path,
                const QByteArray& answerHead) {
    CPacketPairing pairing;
    // With this address set, the request's frame is this computer's outgoing fetch and the
    // mirrored frame is the server's answer.
    pairing.setLocalAddress(ip_address{{192, 168, 1, 10}});
    // Each report the pairing makes goes to VideoSnifferCallback. checkUrlQueue below then turns
    // what was queued into a list entry.
    pairing.setReportFunc([](const std::string& u, const std::string& h, const std::string& l,
                             const std::string& t,
                             bool known) { VideoSnifferCallback(u, h, l, t, known); });
    PacketSpec c;
    c.dstPort = serverPort;
    // The Range asks for the first 262144 bytes. This matches the 206 heads of
    // downloadLengthChecked, whose Content-Range covers 0-262143.
    c.payload = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(serverPort) +
                "\r\nRange: bytes=0-262143\r\n\r\n";
    // The frames go in order, request first, then the answer built from the same spec with the
    // head, the blank line and the body's first bytes.
    for (const QByteArray& frame :
         {ethernetPacket(c), ethernetPacket(mirrored(c, answerHead + "\r\n\r\nFLV\x01\x05"))})
        pairing.processPacket(CPacketPairing::LinkEthernet,
                              reinterpret_cast<const uint8_t*>(frame.constData()),
                              std::size_t(frame.size()), 1000);
    // The slot is called by name with a direct connection, so the entry is already listed when
    // sniffFetch returns. QVERIFY fails if the window has no such invokable method.
    QVERIFY(QMetaObject::invokeMethod(&w, "checkUrlQueue", Qt::DirectConnection));
}

bool curlMapped() {
    // On Linux, /proc/self/maps lists every file mapped into this process. A path containing
    // /libcurl shows that the library is loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl");
}

// The download's thread waits here, just before it puts the whole file in place, until
// the test lets it go.
std::atomic<bool> g_atCommit{false};
std::atomic<bool> g_commitGoes{false};
// This runs on the download's thread, installed through SetDownloadCommitHookForTests. It sets
// g_atCommit first, so the GUI-side callback knows the thread has arrived. It then polls every
// millisecond until the test sets g_commitGoes.
void holdTheCommit() {
    g_atCommit = true;
    while (!g_commitGoes)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Ends a download as the user does: its dialog's Cancel, or Escape.
void cancelDownload(CYouTubeDownloadDlg* d, bool escape) {
    // Escape goes to the dialog itself as a key press. Cancel is a click on the button whose
    // object name is pbCancel.
    if (escape)
        QTest::keyClick(d, Qt::Key_Escape);
    else
        QTest::mouseClick(d->findChild<QPushButton*>("pbCancel"), Qt::LeftButton);
}

QtMessageHandler g_previousHandler = nullptr;
QStringList g_log;
// Every message is kept in g_log while this handler is installed. It is also passed on to the
// handler that was there before, so the test output still shows it.
void recordLog(QtMsgType t, const QMessageLogContext& c, const QString& m) {
    g_log << m;
    if (g_previousHandler)
        g_previousHandler(t, c, m);
}

} // namespace

// Qt Test runs these private slots in declaration order, and each _data slot feeds the rows of the
// test named like it. One FakeHttpServer, made in initTestCase, serves every test. init clears its
// record of requests and empties the sniffer folder before each test, so the request counts and
// file lists checked below belong to the current test.
class TestSnifferDownload : public QObject {
    Q_OBJECT

    QByteArray m_flv; // 10 s of stereo sine as MP3 in FLV
    // The server is made and given its routes in initTestCase, and deleted in cleanupTestCase.
    // Some tests add their own routes; a route set again replaces the earlier one.
    FakeHttpServer* m_server = nullptr;

    // This lists an entry as if it had been sniffed: the server's URL, the replayed request, the
    // size as text ending in CR LF, and the type. That size appears in the Sniffer_0_<size> file
    // names the tests expect.
    void listEntry(QuavoroSnifferWindow& w, const QByteArray& path, const QByteArray& type,
                   qint64 size) {
        w.Append(m_server->url(path), sniffedRequest(path), QByteArray::number(size) + "\r\n",
                 type);
    }

private slots:
    void initTestCase() {
        // The variable is set before any window is made, so every window in these tests starts
        // with it.
        qputenv("QUAVORO_SNIFF_INTERFACES", "quavoro-test-none");
        // The save dialogs open in the Sniffer and Project folders, so both must exist first.
        QVERIFY(QDir().mkpath(snifferFolder()));
        QVERIFY(QDir().mkpath(GetDefaultFilePath(QStringLiteral("Project"))));
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        // A skip in initTestCase skips every test of the class, since each one downloads or
        // converts with ffmpeg.
        if (ffmpeg.isEmpty())
            QSKIP("ffmpeg is not installed");
        // The conversion reads these globals: the converter's path and its audio options.
        g_csFFMpegExe = ffmpeg;
        g_csFFMpegAud = QStringLiteral("-ab 192k");
        QTemporaryDir dir;
        const QString flv = dir.filePath("clip.flv");
        QProcess p;
        // This makes 10 s of a 440 Hz sine from ffmpeg's lavfi source, which needs no input file.
        // The sine goes to two channels, MP3 at 128 kb/s, in an FLV container.
        p.start(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=10",
                         "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-f", "flv", flv});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        m_flv = readAll(flv);
        QVERIFY(m_flv.startsWith("FLV"));
        // At 128 kb/s, 10 s is about 160000 bytes. 100000 is a floor that a truncated or empty
        // encode would not reach.
        QVERIFY(m_flv.size() > 100000);
        m_server = new FakeHttpServer;
        m_server->serveFile("/clip.flv", m_flv);
        // A redirect with a Location. The downloader does not follow it: both the 302 row and its
        // box fail with "302 Found".
        m_server->set("/moved",
                      {"HTTP/1.0 302 Found\r\nLocation: /clip.flv\r\nContent-Length: 0", ""});
        m_server->set("/partial", {"HTTP/1.0 206 Partial Content\r\nContent-Length: 4", "abcd"});
        m_server->set("/notmodified", {"HTTP/1.0 304 Not Modified", ""});
        // This is 150003 bytes that begin like an FLV but hold nothing ffmpeg can convert.
        m_server->serveFile("/junk.flv", "FLV" + QByteArray(150000, 'j'));
        // There is no length, so under HTTP/1.0 the body runs to the close; the downloader accepts
        // this.
        m_server->set("/unsized", {"HTTP/1.0 200 OK", "no length given"});
        // The reason phrase holds markup, so the failure box can be checked to show it as plain
        // text.
        m_server->set("/markup", {"HTTP/1.0 410 <b>Gone</b>\r\nContent-Length: 4", "gone"});
        // The connection closes after a thousand of the 200000 bytes announced.
        m_server->set("/cut", {"HTTP/1.0 200 OK\r\nContent-Length: 200000", QByteArray(1000, 'x')});
        // The third field is 1024: the server sends the first kilobyte of the 200000 announced and
        // then goes quiet. The cancel and timeout tests rely on that quiet.
        m_server->set("/stall",
                      {"HTTP/1.0 200 OK\r\nContent-Length: 200000", QByteArray(200000, 'x'), 1024});
        // Servers that compress the body although it was asked for as it is: whole, cut
        // in each framing, and a stream of one byte.
        const QByteArray gz = gzipped(randomBytes(200000));
        const QByteArray cut = gz.left(gz.size() / 2);
        // These header lines are shared by every gzip route. The body is labelled as an FLV but
        // encoded.
        const QByteArray gzip = "Content-Encoding: gzip\r\nContent-Type: video/x-flv";
        m_server->set("/gzip", {"HTTP/1.0 200 OK\r\n" + gzip +
                                    "\r\nContent-Length: " + QByteArray::number(gz.size()),
                                gz});
        // The cut stream appears in four framings: with no length, so it runs to the close; with a
        // length equal to the cut; with the whole stream's length, so it comes up short; and as
        // one chunk whose size is the cut's length in hex.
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
        // Answers that end cleanly but are not the whole file: closed early without a
        // length, a shorter length announced, a chunked answer cut after a size line, a
        // small page.
        const QByteArray half = m_flv.left(m_flv.size() / 2);
        // These are half the FLV. The first ends by closing, the second announces the half's own
        // length, so each answer ends cleanly but short.
        m_server->set("/half-closed.flv", {"HTTP/1.0 200 OK\r\nContent-Type: video/x-flv", half});
        m_server->set("/half-length.flv",
                      {"HTTP/1.0 200 OK\r\nContent-Type: video/x-flv\r\nContent-Length: " +
                           QByteArray::number(half.size()),
                       half});
        // The chunk size 4000 is hex, so 16384 bytes are announced and none follow. The failure
        // therefore reports "after 0 bytes".
        m_server->set("/chunk-cut.flv", {"HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\n"
                                         "Transfer-Encoding: chunked",
                                         "4000\r\n"});
        QByteArray chunks;
        // The chunks are 40000 bytes each (9c40 in hex), and the last piece is smaller. Only the
        // first size line carries the extension ";name=v", which the reader must skip.
        for (int at = 0; at < m_flv.size(); at += 40000) {
            const QByteArray piece = m_flv.mid(at, 40000);
            chunks += QByteArray::number(piece.size(), 16) + (at ? "" : ";name=v") + "\r\n" +
                      piece + "\r\n";
        }
        const QByteArray chunked =
            "HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\nTransfer-Encoding: chunked";
        m_server->set("/chunked.flv", {chunked, chunks + "0\r\n\r\n"});
        // This is the same body with a trailer line after the last chunk. The routes that follow
        // drop the last chunk, cut in the middle, give a size that is not hex, and send three
        // bytes where two were announced.
        m_server->set("/chunked-trailer.flv", {chunked, chunks + "0\r\nX-Sum: 1\r\n\r\n"});
        m_server->set("/chunk-no-end.flv", {chunked, chunks});
        m_server->set("/chunk-cut-inside.flv", {chunked, chunks.left(chunks.size() / 2)});
        m_server->set("/chunk-bad-size.flv", {chunked, "zz\r\nabc\r\n0\r\n\r\n"});
        m_server->set("/chunk-too-long.flv", {chunked, "2\r\nabc\r\n0\r\n\r\n"});
        // The body is 39 bytes but the length says 38. The length decides, as in the "sized, bytes
        // after its end" row, so the length check reports 38 bytes.
        m_server->set("/page.flv",
                      {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 38",
                       "<html><body>Not here.</body></html>\r\n\r\n"});
        // Only the stream's first byte is sent. The answer is refused on its Content-Encoding,
        // since one byte cannot be decoded.
        m_server->set("/gzip-one-byte",
                      {"HTTP/1.0 200 OK\r\n" + gzip + "\r\nContent-Length: 1", gz.left(1)});
    }
    void cleanupTestCase() { delete m_server; }
    void init() {
        // The counter is reset for every test. The expected Sniffer_0_<size> names below rely on
        // each test starting from the same value.
        g_nrsvdURLNumber = 0;
        // Only files are removed here. A folder left at a file's name would stay, which is why
        // unwritableMediaFileIsReported removes its own folder.
        for (const QString& f : snifferFiles())
            QFile::remove(snifferFolder() + "/" + f);
        m_server->requests.clear();
    }

    // The texts are made here and compared in texts(). 1048575 bytes is 1023.999 KB, which rounds
    // to "1024.0 KB" at one decimal rather than moving on to MB.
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
        // No hours are formed: 3600 s stays in minutes.
        QTest::newRow("3600 s") << FormatDownloadTime(3600) << "60 min";
        // The rate is given in KB per second. 0.5 KB is 512 bytes, which is shown as bytes; 5 gets
        // two decimals and 50 none.
        QTest::newRow("0.5") << FormatDownloadRate(0.5) << "512 Bytes/Sec";
        QTest::newRow("5") << FormatDownloadRate(5) << "5.00 KB/Sec";
        QTest::newRow("50") << FormatDownloadRate(50) << "50 KB/Sec";
        // The time left, then the bytes copied and the total. 1024 and 1048576 read as in the rows
        // above.
        QTest::newRow("time left") << FormatDownloadTimeLeft(61, 1024, 1048576)
                                   << "1 min 1 sec (1.0 KB of 1.00 MB copied)";
    }
    void texts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void replayedHeaders() {
        // The lines the replay must filter are: a repeated name in other case, a line without a
        // blank after its colon, an empty name, a value that contains a colon, and request-framing
        // and hop lines such as range, TE, Upgrade and Proxy-Authorization.
        const QByteArray req =
            "GET /a HTTP/1.1\r\nHost: h\r\nX-Test: 42\r\nBad:noblank\r\n"
            ": empty name\r\nX-Colon: a: b\r\nrange: bytes=0-\r\nTE: trailers\r\n"
            "Proxy-Authorization: x\r\nUpgrade: h2c\r\nx-test: 43\r\n"
            "Referer: http://r/\r\n\r\n";
        const QList<HeaderLine> lines = ReplayedHeaderLines(req);
        // Of the two X-Test lines, the first spelling and position are kept with the later value
        // 43. Host, Bad, the empty name and every framing line are dropped, while Referer and
        // X-Colon pass unchanged.
        QList<HeaderLine> expected{{"X-Test", "43"}, {"X-Colon", "a: b"}, {"Referer", "http://r/"}};
        QCOMPARE(lines, expected);
        // Neither an empty text nor a request line with no headers yields any line.
        QVERIFY(ReplayedHeaderLines("").isEmpty());
        QVERIFY(ReplayedHeaderLines("GET / HTTP/1.1\r\n\r\n").isEmpty());
        // The redacted text hides the cookie's and the authorization's values but keeps the other
        // lines. The log checks in downloaderOutcomes rely on this.
        const QByteArray redacted = RedactedRequestText(sniffedRequest("/x"));
        QVERIFY(!redacted.contains("s3cr3t"));
        QVERIFY(!redacted.contains("dXNlcjpwYXNz"));
        QVERIFY(redacted.contains("Cookie: <hidden>"));
        QVERIFY(redacted.contains("X-Test: 42"));
    }

    // libcurl, and all it pulls in, is loaded by the first download, not before.
    void curlComesWithTheFirstDownload() {
        // This holds only while no earlier slot has downloaded anything, since Qt Test runs the
        // slots in their order here. A download test placed above this one would make these two
        // checks fail.
        QVERIFY(!IsCurlLibLoaded());
        QVERIFY(!curlMapped());
        QTemporaryDir dir;
        CYouTubeDownloader d;
        d.m_csUrl = m_server->url("/clip.flv");
        d.m_csDownloadFile = dir.filePath("media.flv");
        QCOMPARE(download(d), 0);
        QVERIFY(IsCurlLibLoaded());
        QVERIFY(curlMapped());
    }

    void downloaderOutcomes_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200 with length") << QByteArray("/clip.flv") << true;
        // There is no Content-Length, so the body runs to the close and is accepted.
        QTest::newRow("200 without length") << QByteArray("/unsized") << true;
        QTest::newRow("404") << QByteArray("/missing") << false;
        // Each of these is a status other than 200 and counts as a failure. The redirect is not
        // followed, a 206 is only a piece, and a 304 carries no file. /missing has no route, so
        // the server answers it with 404.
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
        d.m_csUrl = m_server->url(path);
        d.m_strRequestHeader = sniffedRequest(path);
        d.m_csDownloadFile = out;
        g_log.clear();
        // The handler is installed only around the download, so g_log holds that download's
        // messages and nothing else.
        g_previousHandler = qInstallMessageHandler(recordLog);
        const int error = download(d);
        qInstallMessageHandler(g_previousHandler);
        QCOMPARE(error == 0, ok);
        QCOMPARE(QFileInfo::exists(out), ok);
        // On success exactly one file is left, and on failure none. No temporary or partial file
        // remains beside the destination.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), ok ? 1 : 0);
        if (path == "/clip.flv")
            QCOMPARE(readAll(out), m_flv);
        // The replayed request: X-Test and the cookie, no range, validator or Host copy.
        // Only this row's path: a late retry of an earlier row's request may still come in.
        // The network layer sends a GET again when the connection closes before it took
        // the answer in (seen on a loaded machine); every copy is the same request.
        QList<QByteArray> mine;
        // Only requests for this row's path count, because an earlier row's retry can still
        // arrive.
        for (const QByteArray& r : m_server->requests)
            if (r.startsWith("GET " + path + " "))
                mine << r;
        // Every copy must be the same request. The failure message shows every request the server
        // got.
        QVERIFY2(!mine.isEmpty() && mine.count(mine.first()) == mine.size(),
                 m_server->requests.join("|").constData());
        const QByteArray head = mine.last();
        QVERIFY(head.startsWith("GET " + path + " HTTP/1.1\r\n"));
        QVERIFY(head.contains("\r\nX-Test: 42\r\n"));
        QVERIFY(head.contains("\r\nCookie: session=s3cr3t\r\n"));
        // The captured User-Agent goes out once, so the downloader adds no second one.
        QCOMPARE(head.count("User-Agent"), 1);
        QVERIFY(head.contains("\r\nUser-Agent: browser/1.0\r\n"));
        // The body is asked for as it is, so the announced length counts what arrives.
        QVERIFY(head.contains("\r\nAccept-Encoding: identity\r\n"));
        // These are the captured lines that must not be replayed: the range, the validator, the
        // captured encodings and connection mode, and the captured length of a body that is not
        // sent.
        for (const char* absent :
             {"Range", "If-None-Match", "gzip\r\n", "keep-alive", "Content-Length"})
            QVERIFY2(!head.contains(absent), absent);
        // The log may name the Cookie header, but neither secret value may appear in it.
        const QString log = g_log.join('\n');
        QVERIFY(!log.contains("s3cr3t"));
        QVERIFY(!log.contains("dXNlcjpwYXNz"));
        QVERIFY(log.contains("Cookie"));
        m_server->requests.clear();
    }

    // A chunked answer is whole only with its last chunk: one cut anywhere fails, whatever
    // its length, so a file of the sniffed size fails too when its end never came.
    void chunkedAnswers_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qint64>("expectedBytes");
        // expectedBytes of -1 means the size is unknown.
        QTest::addColumn<QString>("failure"); // empty for a success
        // The sized rows pass the full FLV's length as the expected bytes.
        const qint64 size = m_flv.size();
        const QString cut = "Network error: Connection closed before the chunked answer's end, "
                            "after %1 bytes.";
        QTest::newRow("whole") << QByteArray("/chunked.flv") << qint64(-1) << QString();
        QTest::newRow("whole, sized") << QByteArray("/chunked.flv") << size << QString();
        QTest::newRow("whole, with a trailer")
            << QByteArray("/chunked-trailer.flv") << qint64(-1) << QString();
        QTest::newRow("cut after a size line")
            << QByteArray("/chunk-cut.flv") << qint64(-1) << cut.arg(0);
        QTest::newRow("every byte, no last chunk, unsized")
            << QByteArray("/chunk-no-end.flv") << qint64(-1) << cut.arg(size);
        // Every byte of the file arrives, matching the sniffed size, but the last chunk never
        // comes. The download still fails, after exactly the file's size in bytes.
        QTest::newRow("every byte, no last chunk, sized")
            << QByteArray("/chunk-no-end.flv") << size << cut.arg(size);
        QTest::newRow("cut inside a chunk")
            << QByteArray("/chunk-cut-inside.flv") << qint64(-1) << QString("cut inside");
        QTest::newRow("a size that is no number")
            << QByteArray("/chunk-bad-size.flv") << qint64(-1)
            << QString("Network error: A chunk's size is not a number.");
        QTest::newRow("a chunk longer than its size")
            << QByteArray("/chunk-too-long.flv") << qint64(-1)
            << QString("Network error: A chunk is longer than its size.");
    }
    void chunkedAnswers() {
        QFETCH(QByteArray, path);
        QFETCH(qint64, expectedBytes);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        CYouTubeDownloader d;
        // No request header is set here. The assertion below checks the default User-Agent used in
        // its place.
        d.m_csUrl = m_server->url(path);
        d.m_csDownloadFile = dir.filePath("media.flv");
        d.m_llExpectedBytes = expectedBytes;
        // Each row decides from expectedBytes and the route's framing whether this ends in
        // success.
        const int error = download(d);
        // No request was sniffed with it: a plain User-Agent goes in its place.
        QVERIFY(!m_server->requests.isEmpty());
        QVERIFY(m_server->requests.last().contains("\r\nUser-Agent: Mozilla/5.0\r\n"));
        if (failure.isEmpty()) {
            QCOMPARE(error, 0);
            QCOMPARE(readAll(d.m_csDownloadFile), m_flv);
            return;
        }
        QVERIFY(error != 0);
        // Where a cut inside a chunk falls depends on the chunks' sizes: the text says where.
        if (failure == "cut inside")
            QVERIFY2(d.failureText().startsWith("Network error: Connection closed before the "
                                                "chunked answer's end, after "),
                     qPrintable(d.failureText()));
        else
            QCOMPARE(d.failureText(), failure);
        // A failed download leaves nothing behind, not even a partial file.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // The answer as libcurl reads it, whatever parts the connection delivers it in: each
    // row's parts travel apart, then the same bytes go out at once. A cut, a broken
    // framing or no HTTP at all fails and leaves no file.
    void answerReading_data() {
        QTest::addColumn<QByteArrayList>("parts");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty for a success
        // This status line appears in most rows, so each head begins with it.
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        // By default the answer goes out seven bytes at a time. The 17-byte status line therefore
        // arrives in parts of 7, 7 and 3, and most header lines and CR LF pairs are split across
        // parts.
        const auto pieces = [](const QByteArray& answer, int size = 7) {
            QByteArrayList list;
            for (int at = 0; at < answer.size(); at += size)
                list << answer.mid(at, size);
            return list;
        };
        // The cut rows report how many body bytes had arrived before the close.
        const QString cut = "Network error: Connection closed before the chunked answer's end, "
                            "after %1 bytes.";
        const QString sizeNaN = "Network error: A chunk's size is not a number.";
        // The header name is in lower case and the value is mixed case, yet the answer is still
        // read as chunked.
        const QByteArray chunked = ok + "transfer-encoding: Chunked\r\n\r\n";
        QTest::newRow("sized") << pieces(ok + "Content-Length: 5\r\n\r\nhello")
                               << QByteArray("hello") << QString();
        // Bytes beyond the announced length are not kept: only "he" is written.
        QTest::newRow("sized, bytes after its end")
            << pieces(ok + "Content-Length: 2\r\n\r\nhello") << QByteArray("he") << QString();
        QTest::newRow("sized, short")
            << pieces(ok + "Content-Length: 9\r\n\r\nhello") << QByteArray()
            << "Network error: Connection closed after 5 of 9 bytes.";
        QTest::newRow("until the close")
            << pieces("HTTP/1.0 200 OK\r\n\r\nhello") << QByteArray("hello") << QString();
        // The chunk extension ";x=y" is skipped, and the two chunks join as "hello".
        QTest::newRow("chunked") << pieces(chunked + "3;x=y\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n")
                                 << QByteArray("hello") << QString();
        QTest::newRow("chunked, trailer")
            << pieces(chunked + "5\r\nhello\r\n0\r\nX-A: 1\r\nX-B: 2\r\n\r\n")
            << QByteArray("hello") << QString();
        // The size A in hex is 10, which matches the ten digits that follow.
        QTest::newRow("chunked, upper-case hex") << pieces(chunked + "A\r\n0123456789\r\n0\r\n\r\n")
                                                 << QByteArray("0123456789") << QString();
        QTest::newRow("chunked, cut after a size line")
            << pieces(chunked + "4000\r\n") << QByteArray() << cut.arg(0);
        QTest::newRow("chunked, cut before the last chunk")
            << pieces(chunked + "5\r\nhello\r\n") << QByteArray() << cut.arg(5);
        // The zero-size chunk arrived but the trailer's closing blank line did not, so the answer
        // is still cut after 5 bytes.
        QTest::newRow("chunked, cut in the trailer")
            << pieces(chunked + "5\r\nhello\r\n0\r\n") << QByteArray() << cut.arg(5);
        QTest::newRow("chunked, a negative size")
            << pieces(chunked + "-5\r\nhello\r\n0\r\n\r\n") << QByteArray() << sizeNaN;
        // The digits here are forty zeros and a 5, so the value is 5. The row fails anyway because
        // the size has too many digits.
        QTest::newRow("chunked, a size of too many digits")
            << pieces(chunked + QByteArray(40, '0') + "5\r\nhello\r\n0\r\n\r\n") << QByteArray()
            << sizeNaN;
        QTest::newRow("chunked, longer than its size")
            << pieces(chunked + "2\r\nhello\r\n0\r\n\r\n") << QByteArray()
            << "Network error: A chunk is longer than its size.";
        // The 100 and 103 interim answers are skipped, and only the final 200's body is kept.
        QTest::newRow("interim answers first")
            << pieces("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\n" +
                      ok + "Content-Length: 2\r\n\r\nhi")
            << QByteArray("hi") << QString();
        // A 204 has no body. It succeeds and leaves an empty file.
        QTest::newRow("no body: 204")
            << pieces("HTTP/1.1 204 No Content\r\n\r\n") << QByteArray() << QString();
        QTest::newRow("no status line") << pieces("<html>hello</html>\r\n\r\n") << QByteArray()
                                        << "The server's answer was not an HTTP answer.";
        QTest::newRow("a status of letters")
            << pieces("HTTP/1.1 2x0 OK\r\n\r\nhello") << QByteArray()
            << "The server's answer was not an HTTP answer.";
        // libcurl reads the digits a length or a chunk's size starts with.
        QTest::newRow("a length with letters after its digits")
            << pieces(ok + "Content-Length: 12ab\r\n\r\nhello") << QByteArray()
            << "Network error: Connection closed after 5 of 12 bytes.";
        QTest::newRow("chunked, letters after a size's digits")
            << pieces(chunked + "5x\r\nhello\r\n0\r\n\r\n") << QByteArray("hello") << QString();
        // The connection closes inside a header name, before any body.
        QTest::newRow("closed in the head") << pieces("HTTP/1.1 200 OK\r\nContent-") << QByteArray()
                                            << "Network error: Connection closed.";
        // Heads and lines that libcurl reads whole, wherever the connection cuts them.
        QTest::newRow("bare-LF head")
            << pieces("HTTP/1.1 200 OK\nContent-Type: video/x-flv\nContent-Length: 5\n\nhello")
            << QByteArray("hello") << QString();
        QTest::newRow("a length given twice in one line")
            << pieces(ok + "Content-Length: 5, 5\r\n\r\nhello") << QByteArray("hello") << QString();
        // Each padding line is about 1010 bytes. The loop stops at the first size of 80000 or
        // more, which is well past 64 KB.
        QByteArray longHead = ok + "Content-Length: 5\r\n";
        for (int i = 0; longHead.size() < 80000; ++i)
            longHead += "X-Pad-" + QByteArray::number(i) + ": " + QByteArray(1000, 'p') + "\r\n";
        // Parts of 4093 bytes cut the long head at points that drift from one line to the next.
        QTest::newRow("a head over 64 KB")
            << pieces(longHead + "\r\nhello", 4093) << QByteArray("hello") << QString();
        // The bytes before the blank line's CR LF CR LF: exactly 65,536.
        QByteArray head = ok + "Content-Length: 5\r\nX-Pad: ";
        // The padding brings the head to exactly 65536 bytes before the blank line. The CR and LF
        // that end the head then fall into two parts.
        head += QByteArray(65536 - head.size(), 'p');
        QTest::newRow("a head of 65,536 bytes, its CR and LF apart")
            << QByteArrayList{head + "\r\n\r", "\nhello"} << QByteArray("hello") << QString();
        // The two characters "5;" and 8190 'e' bytes make a size line of 8192 bytes. Its CR and LF
        // arrive apart.
        const QByteArray sizeLine = "5;" + QByteArray(8190, 'e');
        QTest::newRow("a chunk-size line of 8,192 bytes, its CR and LF apart")
            << QByteArrayList{chunked + sizeLine + "\r", "\nhello\r\n0\r\n\r\n"}
            << QByteArray("hello") << QString();
        // libcurl keeps 4 KB of trailer lines: a longer one fails, wherever it is cut.
        const QByteArray trailer = "X-Sum: " + QByteArray(4000 - 7, 's');
        QTest::newRow("a trailer line of 4,000 bytes, its CR and LF apart")
            << QByteArrayList{chunked + "5\r\nhello\r\n0\r\n" + trailer + "\r", "\n\r\n"}
            << QByteArray("hello") << QString();
        const QByteArray longTrailer = "X-Sum: " + QByteArray(8192 - 7, 's');
        QTest::newRow("a trailer line of 8,192 bytes, its CR and LF apart")
            << QByteArrayList{chunked + "5\r\nhello\r\n0\r\n" + longTrailer + "\r", "\n\r\n"}
            << QByteArray() << "Network error: The chunked answer's trailer is too long.";
    }
    void answerReading() {
        QFETCH(QByteArrayList, parts);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // Each row runs twice, once with its parts sent apart and once joined into one send, and
        // both must give the same outcome.
        for (const bool apart : {true, false}) {
            const QString how = apart ? "in parts" : "at once";
            // The route is set again for each pass. The last field is false, so the connection
            // ends after the parts, which rows such as "until the close" need.
            m_server->set("/answer",
                          {{}, {}, -1, apart ? parts : QByteArrayList{parts.join()}, false});
            QTemporaryDir dir;
            CYouTubeDownloader d;
            d.m_csUrl = m_server->url("/answer");
            d.m_csDownloadFile = dir.filePath("media.flv");
            const int error = download(d);
            // The failure text is compared first, so a mismatch shows how the row was sent and
            // what it said.
            QVERIFY2(d.failureText() == failure, qPrintable(how + ": " + d.failureText()));
            if (failure.isEmpty()) {
                QCOMPARE(error, 0);
                QVERIFY2(readAll(d.m_csDownloadFile) == body, qPrintable(how));
            } else {
                QVERIFY(error != 0);
                // No file is left on failure in either pass.
                QVERIFY2(QDir(dir.path()).isEmpty(), qPrintable(how));
            }
        }
    }

    // The request target goes out byte for byte as captured: escapes in either case,
    // escapes of unreserved bytes, bytes a URL would escape, dot segments; through an HTTP
    // proxy, the captured URL whole.
    void requestTargetAsCaptured_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("viaProxy");
        // The query holds escapes in both cases, escapes of characters that need none, raw
        // characters that a URL would escape, and a multi-byte escape. None of these may be
        // normalised.
        const QByteArray query = "/v/get?s=a%7eb%2fc%41&p=x|y^z{w}&q=%e2%82%ac";
        const QByteArray path = "/p/dir%20x/esc2%2Eflv";
        // The dot segments here must not be resolved, whether they are plain or escaped.
        const QByteArray dots = "/a/../b/./c%2F..%2fd.flv";
        // Each target is tried directly and through an HTTP proxy.
        for (const QByteArray& t : {query, path, dots}) {
            QTest::newRow(t.constData()) << t << false;
            QTest::newRow(("via a proxy: " + t).constData()) << t << true;
        }
        // A name in Latin-1: its byte 0xE9 is no UTF-8, and stays that byte.
        const QByteArray latin1 = "/v/caf\xE9.flv";
        // The row name writes the byte as <E9>, so the test's output stays readable text.
        QTest::newRow("/v/caf<E9>.flv") << latin1 << false;
        QTest::newRow("via a proxy: /v/caf<E9>.flv") << latin1 << true;
    }
    void requestTargetAsCaptured() {
        QFETCH(QByteArray, target);
        QFETCH(bool, viaProxy);
        // The media.invalid host never resolves. The request can only succeed through the proxy,
        // which gets the whole URL.
        const QByteArray url =
            viaProxy ? "http://media.invalid:8080" + target : m_server->url(target);
        // The fake server answers the target its request line names, byte for byte.
        const QByteArray sent = viaProxy ? url : target;
        m_server->serveFile(sent, "FLV" + QByteArray(5000, 'v'));
        if (viaProxy)
            QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", m_server->port()));
        // The guard restores "no proxy" when the test returns, including on an early return from a
        // failed check, so later tests go direct.
        auto restore = qScopeGuard(
            [] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); });
        QTemporaryDir dir;
        CYouTubeDownloader d;
        d.m_csUrl = url;
        d.m_strRequestHeader = sniffedRequest(target);
        d.m_csDownloadFile = dir.filePath("media.flv");
        QCOMPARE(download(d), 0);
        // Exactly one request arrives, sent once with no retry.
        QCOMPARE(m_server->requests.size(), 1);
        const QByteArray head = m_server->requests[0];
        QVERIFY2(head.startsWith("GET " + sent + " HTTP/1.1\r\n"), head.constData());
        // 5003 is the three bytes "FLV" plus 5000 'v' bytes.
        QCOMPARE(readAll(d.m_csDownloadFile).size(), 5003);
    }

    // Through an HTTP proxy, the proxy's own refusal (407, or a 401 that asks for the
    // proxy's credentials) is the proxy's answer, not the server's; the server's own 401
    // stays the server's.
    void proxyAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("407") << QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                           "Proxy-Authenticate: Basic realm=\"p\"\r\n"
                                           "Content-Length: 0")
                             << "The proxy answered \"407 Proxy Authentication Required\".";
        // The status is 401, but a Proxy-Authenticate header marks it as the proxy's answer.
        QTest::newRow("401 for the proxy's credentials")
            << QByteArray("HTTP/1.1 401 Unauthorized\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                          "Content-Length: 0")
            << "The proxy answered \"401 Unauthorized\".";
        // A WWW-Authenticate header marks the 401 as the server's answer, even through a proxy.
        QTest::newRow("401 of the server")
            << QByteArray("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"s\"\r\n"
                          "Content-Length: 0")
            << "The server answered \"401 Unauthorized\".";
    }
    void proxyAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, failure);
        const QByteArray url = "http://media.invalid:8080/v/locked.flv";
        // The route is keyed by the absolute URL, because that is the request line the proxy
        // receives.
        m_server->set(url, {answer, ""});
        // The credentials do not matter here; each answer is fixed by the route.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1",
                                                         m_server->port(), "user", "wrong"));
        auto restore = qScopeGuard(
            [] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); });
        QTemporaryDir dir;
        CYouTubeDownloader d;
        d.m_csUrl = url;
        d.m_csDownloadFile = dir.filePath("media.flv");
        QVERIFY(download(d) != 0);
        QCOMPARE(d.failureText(), failure);
        // A refusal leaves no file behind.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Cancel while the body comes: finished() has come when SetAbort returns, nothing is
    // left, and no failure is told.
    void cancelEndsTheTransfer() {
        QTemporaryDir dir;
        CYouTubeDownloader d;
        // The /stall route sends 1024 bytes and then goes quiet, so the transfer is still running
        // when the cancel comes.
        d.m_csUrl = m_server->url("/stall");
        d.m_csDownloadFile = dir.filePath("x.flv");
        QSignalSpy progress(&d, &CYouTubeDownloader::OnProgress);
        QSignalSpy finished(&d, &CYouTubeDownloader::finished);
        d.start();
        QVERIFY(progress.wait(20000));
        // The third argument of OnProgress is the total announced, here the 200000 of the route's
        // length.
        QCOMPARE(progress.last()[2].toULongLong(), 200000ull);
        QCOMPARE(finished.count(), 0);
        // SetAbort returns only after the transfer has ended. finished() has already been emitted
        // once by then.
        d.SetAbort();
        QCOMPARE(finished.count(), 1);
        QVERIFY(d.m_bAbort);
        QVERIFY(d.failureText().isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // The program's HTTP proxy setting: the request goes to the proxy, its URL absolute and
    // the setting's credentials with it, and the proxy's answer is the file.
    void throughAnHttpProxy() {
        const QByteArray url = "http://media.invalid:8080/v/clip.flv";
        // The route is the absolute URL, which is the target of the proxy's request line.
        m_server->serveFile(url, m_flv); // the fake server answers its request line's target
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1",
                                                         m_server->port(), "user", "pa:ss"));
        auto restore = qScopeGuard(
            [] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); });
        QTemporaryDir dir;
        CYouTubeDownloader d;
        d.m_csUrl = url;
        // A Proxy-Authorization line from the capture is appended. It must not go out beside the
        // one the setting adds, so the count below is 1.
        d.m_strRequestHeader = sniffedRequest("/v/clip.flv") + "Proxy-Authorization: x\r\n";
        d.m_csDownloadFile = dir.filePath("media.flv");
        // The expected size is set, so a length mismatch would fail this download.
        d.m_llExpectedBytes = m_flv.size();
        QCOMPARE(download(d), 0);
        QCOMPARE(readAll(d.m_csDownloadFile), m_flv);
        QCOMPARE(m_server->requests.size(), 1);
        const QByteArray head = m_server->requests[0];
        QVERIFY2(head.startsWith("GET " + url + " HTTP/1.1\r\nHost: media.invalid:8080\r\n"),
                 head.constData());
        QCOMPARE(head.count("Proxy-Authorization"), 1);
        QVERIFY(head.contains("\r\nProxy-Authorization: Basic " +
                              QByteArray("user:pa:ss").toBase64() + "\r\n"));
        QVERIFY(head.contains("\r\nX-Test: 42\r\n"));
    }

    // The program's SOCKS proxy setting: the proxy gets the setting's credentials and the
    // server's name to resolve, and carries the request as it goes to the server itself.
    void throughASocksProxy() {
        // The fake proxy forwards every connection to the fake server's port. It records the
        // credentials and the host name it was asked to reach.
        FakeSocksProxy socks(m_server->port());
        m_server->serveFile("/v/socks.flv", m_flv);
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::Socks5Proxy, "127.0.0.1", socks.port(), "user", "pa:ss"));
        auto restore = qScopeGuard(
            [] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); });
        QTemporaryDir dir;
        CYouTubeDownloader d;
        d.m_csUrl = "http://media.invalid:8080/v/socks.flv";
        d.m_strRequestHeader = sniffedRequest("/v/socks.flv");
        d.m_csDownloadFile = dir.filePath("media.flv");
        d.m_llExpectedBytes = m_flv.size();
        QCOMPARE(download(d), 0);
        QCOMPARE(readAll(d.m_csDownloadFile), m_flv);
        QCOMPARE(socks.credentials, QByteArray("user:pa:ss"));
        // The name reaches the proxy unresolved, with its port. A local lookup of the .invalid
        // name would have failed.
        QCOMPARE(socks.host, QByteArray("media.invalid:8080"));
        QCOMPARE(m_server->requests.size(), 1);
        // The server sees an origin-form request line with the real Host, as it would without a
        // proxy.
        QVERIFY2(m_server->requests[0].startsWith(
                     "GET /v/socks.flv HTTP/1.1\r\nHost: media.invalid:8080\r\n"),
                 m_server->requests[0].constData());
    }

    // A download from this machine itself goes direct, whatever the proxy setting: a proxy
    // that is down does not stop it, and no proxy fetches its own "localhost".
    void loopbackGoesDirect_data() {
        QTest::addColumn<int>("proxyType");
        QTest::addColumn<QByteArray>("host");
        // Both the loopback address and the name localhost are tried with both proxy types.
        for (const QByteArray& host : {QByteArray("127.0.0.1"), QByteArray("localhost")}) {
            QTest::newRow(("SOCKS5, " + host).constData())
                << int(QNetworkProxy::Socks5Proxy) << host;
            QTest::newRow(("HTTP, " + host).constData()) << int(QNetworkProxy::HttpProxy) << host;
        }
    }
    void loopbackGoesDirect() {
        QFETCH(int, proxyType);
        QFETCH(QByteArray, host);
        // The proxy points at port 1 on this machine, which is not expected to answer, so any
        // attempt through it would fail.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::ProxyType(proxyType), "127.0.0.1", 1, "user", "pw"));
        auto restore = qScopeGuard(
            [] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); });
        QTemporaryDir dir;
        CYouTubeDownloader d;
        // The URL is built from the row's host and the fake server's port.
        d.m_csUrl = "http://" + host + ':' + QByteArray::number(m_server->port()) + "/clip.flv";
        d.m_strRequestHeader = sniffedRequest("/clip.flv");
        d.m_csDownloadFile = dir.filePath("media.flv");
        d.m_llExpectedBytes = m_flv.size();
        QCOMPARE(download(d), 0);
        QCOMPARE(readAll(d.m_csDownloadFile), m_flv);
        // Exactly one request reaches the server directly, in origin form.
        QCOMPARE(m_server->requests.size(), 1);
        QVERIFY2(m_server->requests[0].startsWith("GET /clip.flv HTTP/1.1\r\n"),
                 m_server->requests[0].constData());
    }

    void writeErrorIsAFailure() {
        CYouTubeDownloader d;
        d.m_csUrl = m_server->url("/clip.flv");
        // The folder does not exist, so the file cannot be created.
        d.m_csDownloadFile = QDir::tempPath() + "/no-such-folder-quavoro/x.flv";
        // The failure is the write error code, not a network one.
        QCOMPARE(download(d), int(CYouTubeDownloader::ErrorWriteFailed));
        QVERIFY(!QFileInfo::exists(d.m_csDownloadFile));
    }

    // The no-data limit counts from the start: no answer at all, a head that stops, a
    // body that stops.
    void stallTimesOut_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("silent") << QByteArray("/silent");
        QTest::newRow("in the head") << QByteArray("/stall-head");
        QTest::newRow("in the body") << QByteArray("/stall");
    }
    void stallTimesOut() {
        QFETCH(QByteArray, path);
        // These routes send nothing, or half a header line. With the last field true the
        // connection stays open and silent, so only the timeout can end the transfer.
        m_server->set("/silent", {{}, {}, -1, {QByteArray()}, true});
        m_server->set("/stall-head", {{}, {}, -1, {"HTTP/1.1 200 OK\r\nContent-"}, true});
        QTemporaryDir dir;
        CYouTubeDownloader d;
        d.m_csUrl = m_server->url(path);
        d.m_csDownloadFile = dir.filePath("x.flv");
        // 300 ms shows in the text as "0.3 seconds".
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
        // Without a last path segment the name is empty, and the line begins with " from".
        QTest::newRow("ends in slash") << "http://h.example/v/"
                                       << ""
                                       << " from h.example";
    }
    void fileNameFromUrl() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, fileLine);
        CYouTubeDownloadDlg dlg;
        // The URL is given as bytes, in UTF-8.
        dlg.m_pDownloader->m_csUrl = url.toUtf8();
        // This path is never written; init() only reads the downloader's URL.
        dlg.m_pDownloader->m_csDownloadFile = QDir::tempPath() + "/quavoro-unused/x";
        // init() derives the name and the status line "<name> from <host>" from the URL.
        dlg.init();
        QCOMPARE(dlg.fileName(), name);
        QCOMPARE(dlg.findChild<QLabel*>("lbFileStatus")->text(), fileLine);
    }

    void saveDialogNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("result");
        // These filters have a space before the closing parenthesis, exactly as the save dialog
        // offers them (see saveFilters below).
        const QString wav = "WAV File (*.wav )", mp3 = "MP3 File (*.mp3 )";
        // The rows show the filter's extension being added unless the typed name already ends with
        // it in lower case. "song.WAV" and names with the other extension get it appended.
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
        // Here the driver stands in for the user at each modal dialog. saveName and saveFilter are
        // what the save dialog returns, and answer is what a question box gets. It records the box
        // texts and the folders and filters offered.
        ModalDriver driver;
        driver.saveName = dir.filePath(typed);
        driver.saveFilter = filter;
        QCOMPARE(GetSaveAsWAVFullPath("Sniffer"), dir.filePath(result));
        // The dialog for "Sniffer" opens in the sniffer folder.
        QCOMPARE(driver.saveDirectories, QStringList{QDir(snifferFolder()).absolutePath()});
        QCOMPARE(driver.saveFilters, QStringList({"WAV File (*.wav )", "MP3 File (*.mp3 )"}));
        // No box appears, since no file of the resulting name exists.
        QVERIFY(driver.boxTexts.isEmpty());
    }

    void saveDialogAsksBeforeTheAppendedName() {
        QTemporaryDir dir;
        // A song.wav already exists, so typing "song" must still bring the replace question,
        // because the appended name is checked.
        QFile existing(dir.filePath("song.wav"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("x");
        existing.close();
        ModalDriver driver;
        driver.saveName = dir.filePath("song");
        driver.answer = QMessageBox::No;
        // Answering No gives an empty path.
        QCOMPARE(GetSaveAsWAVFullPath("Project"), QString());
        QCOMPARE(driver.boxTexts.size(), 1);
        QVERIFY(driver.boxTexts[0].contains("song.wav already exists"));
        driver.answer = QMessageBox::Yes;
        QCOMPARE(GetSaveAsWAVFullPath("Project"), dir.filePath("song.wav"));
        QCOMPARE(driver.saveDirectories.first(),
                 QDir(GetDefaultFilePath("Project")).absolutePath());
        // An empty save name stands for Cancel in the dialog, so the path comes back empty.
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
        // The click returns only once the whole flow is over: the download, the conversion and
        // every box.
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        QVERIFY2(driver.boxTexts.isEmpty(), qPrintable(driver.boxTexts.join(" | ")));
        // Download-only does not emit downloadFinished; Download and Play in
        // downloadAndPlayEmitsTheFile does.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(driver.saveDirectories, QStringList{QDir(snifferFolder()).absolutePath()});

        const QString base = QString("Sniffer_0_%1").arg(m_flv.size());
        // The three files sort by name: the .bat, the media file named by its type, and the .txt.
        QCOMPARE(snifferFiles(), QStringList({base + ".bat", base + ".flv", base + ".txt"}));
        QCOMPARE(readAll(snifferFolder() + "/" + base + ".flv"), m_flv);
        // The .txt holds the entry's URL followed by a newline.
        QCOMPARE(readAll(snifferFolder() + "/" + base + ".txt"), m_server->url("/clip.flv") + "\n");
        // The typed name "out" gets .wav from the default filter.
        const testaudio::Audio a = testaudio::ReadWav(dir.filePath("out.wav").toStdString());
        QCOMPARE(a.channels, 2);
        QVERIFY(a.rate > 0);
        // The MP3 encoder's padding makes it a little longer than the 10 s made.
        QVERIFY2(std::abs(double(a.frames()) / a.rate - 10.0) < 0.2,
                 qPrintable(QString::number(double(a.frames()) / a.rate)));
        QCOMPARE(w.itemCount(), 1);
        // The download state is 2 after a successful download. The failure tests expect 0
        // afterwards and 1 while one runs.
        QCOMPARE(w.item(0).m_nDownloadState, 2);
        QVERIFY(w.findChild<QPushButton*>("pbDownloadPlay")->isEnabled());
    }

    // The listed entry's target goes out as captured, a byte that is no UTF-8 too.
    void downloadSendsTheCapturedBytes() {
        // The byte 0xE9 is not valid UTF-8, and it must reach the server unchanged.
        const QByteArray path = "/v/caf\xE9.flv";
        m_server->serveFile(path, m_flv);
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, path, "x-flv\r\n", m_flv.size());
        ModalDriver driver;
        driver.saveName = dir.filePath("out");
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        QVERIFY2(driver.boxTexts.isEmpty(), qPrintable(driver.boxTexts.join(" | ")));
        // One request arrives, and its target holds the same bytes.
        QCOMPARE(m_server->requests.size(), 1);
        QVERIFY2(m_server->requests[0].startsWith("GET " + path + " HTTP/1.1\r\n"),
                 m_server->requests[0].constData());
        QCOMPARE(readAll(snifferFolder() + QString("/Sniffer_0_%1.flv").arg(m_flv.size())), m_flv);
        QVERIFY(QFileInfo::exists(dir.filePath("out.wav")));
    }

    // An entry downloaded before is downloaded again. A Cancel or Escape that comes as the
    // download's thread puts the whole new file in place is too late: the new file stands
    // and the download goes on as a success. One that comes before leaves the earlier file
    // as it was. Never neither.
    void cancelAgainstTheEarlierFile_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("atCommit");
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel as the file is put in place")
            << QByteArray("/clip.flv") << true << false;
        QTest::newRow("Escape as the file is put in place")
            << QByteArray("/clip.flv") << true << true;
        QTest::newRow("Cancel while the body comes") << QByteArray("/stall") << false << false;
    }
    void cancelAgainstTheEarlierFile() {
        QFETCH(QByteArray, path);
        QFETCH(bool, atCommit);
        QFETCH(bool, escape);
        // The media file's name carries the listed size, so the earlier file sits exactly where
        // the new one would go.
        const qint64 size = atCommit ? m_flv.size() : 200000;
        const QString media = snifferFolder() + QString("/Sniffer_0_%1.flv").arg(size);
        const QByteArray earlier = "FLV earlier download";
        {
            QFile f(media);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        // The flags are cleared for each row, because the previous row's guard left g_commitGoes
        // true.
        g_atCommit = false;
        g_commitGoes = false;
        SetDownloadCommitHookForTests(holdTheCommit);
        // The guard removes the hook and releases any held thread. A failed check cannot then
        // leave the download's thread polling forever.
        auto unhook = qScopeGuard([] {
            SetDownloadCommitHookForTests(nullptr);
            g_commitGoes = true;
        });
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, path, "x-flv\r\n", size);
        ModalDriver driver;
        driver.saveName = dir.filePath("out");
        bool cancelled = false;
        driver.onDownload = [&](CYouTubeDownloadDlg* d) {
            // At the commit, the callback waits until the thread is inside holdTheCommit. While
            // the body comes, it waits until the server has the request. Returning false means it
            // has not acted yet.
            if (atCommit ? !g_atCommit.load() : m_server->requests.isEmpty())
                return false;
            // Let the thread go and cancel at once: it has seen no abort, so it commits
            // while Cancel runs.
            g_commitGoes = true;
            cancelDownload(d, escape);
            cancelled = true;
            return true;
        };
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        QVERIFY(cancelled);
        // Cancelling at the commit is too late. The new file, the conversion and state 2 all
        // stand, and no box appears.
        if (atCommit) {
            QVERIFY2(driver.boxTexts.isEmpty(), qPrintable(driver.boxTexts.join(" | ")));
            QCOMPARE(readAll(media), m_flv);
            QVERIFY(QFileInfo::exists(dir.filePath("out.wav")));
            QCOMPARE(w.item(0).m_nDownloadState, 2);
        } else {
            QCOMPARE(driver.boxTexts, QStringList{"Download canceled."});
            QCOMPARE(readAll(media), earlier);
            QVERIFY(!QFileInfo::exists(dir.filePath("out.wav")));
            QCOMPARE(w.item(0).m_nDownloadState, 0);
        }
    }

    // Cancel or Escape while the server's name is looked up, by a lookup that gets no
    // answer: the download ends at once, not when the lookup gives up.
    void cancelDuringANameLookup_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelDuringANameLookup() {
        QFETCH(bool, escape);
        // Lookups of kHost are held from here. The guard releases them however the test ends.
        stucklookup::hold(true);
        auto release = qScopeGuard([] { stucklookup::hold(false); });
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        const QByteArray url = QByteArray("http://") + stucklookup::kHost + "/v/clip.flv";
        // The entry's URL names the held host, so the download's first step blocks in the lookup.
        w.Append(url, sniffedRequest("/v/clip.flv"), "200000\r\n", "x-flv\r\n");
        ModalDriver driver;
        driver.saveName = dir.filePath("out.wav");
        QElapsedTimer sinceCancel;
        driver.onDownload = [&](CYouTubeDownloadDlg* d) {
            // The callback acts only once a lookup is actually being held.
            if (stucklookup::inside == 0)
                return false;
            // The timer starts just before the cancel, so it measures the cancel's own end.
            sinceCancel.start();
            cancelDownload(d, escape);
            return true;
        };
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        // The flow is over, its dialog and downloader gone, the box answered.
        const qint64 took = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
        qInfo("Cancel during the lookup took %lld ms", took);
        QVERIFY(took >= 0);
        // The lookup holds for 30 s: an end that waited for it took that long.
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
        QCOMPARE(driver.boxTexts, QStringList{"Download canceled."});
        QCOMPARE(w.item(0).m_nDownloadState, 0);
        // The lookup is released now, so the one left on libcurl's resolver thread returns, and
        // the count drops to zero within the wait below.
        stucklookup::hold(false);
        // The lookup left behind ends on its own once it has an answer.
        QTRY_COMPARE_WITH_TIMEOUT(stucklookup::inside.load(), 0, 20000);
    }

    void downloadAndPlayEmitsTheFile() {
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        listEntry(w, "/clip.flv", "x-flv\r\n", m_flv.size());
        ModalDriver driver;
        driver.saveName = dir.filePath("song");
        // With the MP3 filter, the typed "song" becomes song.mp3.
        driver.saveFilter = "MP3 File (*.mp3 )";
        QSignalSpy finished(&w, &QuavoroSnifferWindow::downloadFinished);
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadPlay"), Qt::LeftButton);
        QVERIFY2(driver.boxTexts.isEmpty(), qPrintable(driver.boxTexts.join(" | ")));
        // Download and Play offers the Project folder, not the sniffer folder.
        QCOMPARE(driver.saveDirectories,
                 QStringList{QDir(GetDefaultFilePath("Project")).absolutePath()});
        QCOMPARE(finished.count(), 1);
        // The signal's first argument is the converted file's full path.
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
        // Only the start of this box is fixed; the rest is the network's own text.
        QTest::newRow("connection cut mid-body")
            << QByteArray("/cut") << QStringList{failed + "Network error: "};
        // A compressed body is refused, whole or cut, whatever its framing.
        const QString gzip = failed + "The server sent the file encoded as \"gzip\", though "
                                      "it was asked for the file as it is.";
        // The row tag is the path without its slash (p + 1).
        for (const char* p : {"/gzip", "/gzip-cut-closed", "/gzip-cut-length-as-sent",
                              "/gzip-cut-length-larger", "/gzip-cut-chunked", "/gzip-one-byte"})
            QTest::newRow(p + 1) << QByteArray(p) << QStringList{gzip};
        QTest::newRow("cancel on a stall")
            << QByteArray("/stall") << QStringList{"Download canceled."};
        // The test reads the tag: "escape" rows press Escape, the others click Cancel.
        QTest::newRow("escape on a stall")
            << QByteArray("/stall") << QStringList{"Download canceled."};
    }
    void failedDownloads() {
        QFETCH(QByteArray, path);
        QFETCH(QStringList, boxes);
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        // The listed size 200000 makes the media name Sniffer_0_200000, which is checked below.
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
        // Rows other than /stall return at once. /stall waits for the request, then cancels.
        driver.onDownload = [&](CYouTubeDownloadDlg* d) {
            stateWhileRunning = w.item(0).m_nDownloadState;
            if (path != "/stall")
                return true;
            // Cancel once the server has answered with its first kilobyte and gone quiet.
            if (m_server->requests.isEmpty())
                return false;
            sinceCancel.start();
            cancelDownload(d, escape);
            return true;
        };
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        // A cancel on a stall ends within a second rather than waiting for the server.
        if (path == "/stall")
            QVERIFY2(sinceCancel.isValid() && sinceCancel.elapsed() < 1000,
                     qPrintable(QString::number(sinceCancel.elapsed())));
        // The network's own words for a cut connection vary: its box starts as expected.
        QCOMPARE(driver.boxTexts.size(), boxes.size());
        // For /cut, the box must begin with the fixed part and carry more than two characters
        // beyond it.
        for (int i = 0; i < boxes.size(); ++i)
            QVERIFY2(path == "/cut" ? driver.boxTexts[i].startsWith(boxes[i]) &&
                                          driver.boxTexts[i].size() > boxes[i].size() + 2
                                    : driver.boxTexts[i] == boxes[i],
                     qPrintable(driver.boxTexts[i]));
        // Failure rows show exactly one box, in plain text, so "<b>Gone</b>" appears as typed.
        if (path != "/stall")
            QCOMPARE(formats, QList<Qt::TextFormat>{Qt::PlainText});
        // The entry showed state 1 while its download ran, and it is back at 0 afterwards.
        QCOMPARE(stateWhileRunning, 1);
        QCOMPARE(w.item(0).m_nDownloadState, 0);
        const QString base = QString("Sniffer_0_200000");
        // Only the .txt remains: a failed download leaves no media file and no .bat.
        QCOMPARE(snifferFiles(), QStringList{base + ".txt"});
        QVERIFY(!QFileInfo::exists(dir.filePath("out.wav")));
        QVERIFY(w.findChild<QPushButton*>("pbDownloadPlay")->isEnabled());
    }

    // A download must be the sniffed file: where the sniffed answer told its size (a 200's
    // length, a 206's total), an answer of another length fails, says so, and nothing is
    // converted; a file already under the destination's name stays as it was.
    void downloadLengthChecked_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("sniffed"); // the sniffed answer's header block
        QTest::addColumn<qint64>("listedSize");
        QTest::addColumn<QString>("failure"); // the box's text; empty for a success
        const QByteArray whole = QByteArray::number(m_flv.size());
        const QByteArray sniffed200 =
            "HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\nContent-Length: " + whole;
        // For a 206, the total after the slash in Content-Range is the file's size, not the
        // piece's length of 262144.
        const QByteArray sniffed206 =
            "HTTP/1.1 206 Partial Content\r\nContent-Type: video/x-flv\r\nContent-Length: "
            "262144\r\nContent-Range: bytes 0-262143/" +
            whole;
        const QString mismatch = "Download failed.\n\nThe server sent %1 bytes, but the sniffed "
                                 "file has " +
                                 whole + " bytes: the download is not that file.";
        const QString half = QString::number(m_flv.size() / 2);
        // Each row's path is also the name sniffFetch reports, so the listed URL points at it.
        QTest::newRow("HTTP/1.0 closed without a length, short")
            << QByteArray("/half-closed.flv") << sniffed200 << qint64(m_flv.size())
            << mismatch.arg(half);
        QTest::newRow("a length shorter than sniffed")
            << QByteArray("/half-length.flv") << sniffed200 << qint64(m_flv.size())
            << mismatch.arg(half);
        QTest::newRow("chunked, cut after a size line")
            << QByteArray("/chunk-cut.flv") << sniffed200 << qint64(m_flv.size())
            << "Download failed.\n\nNetwork error: Connection closed before the chunked "
               "answer's end, after 0 bytes.";
        // The page announces 38 bytes, so 38 is the number the mismatch reports.
        QTest::newRow("a small page where an FLV was sniffed")
            << QByteArray("/page.flv") << sniffed200 << qint64(m_flv.size()) << mismatch.arg(38);
        QTest::newRow("206-sniffed, short") << QByteArray("/half-closed.flv") << sniffed206
                                            << qint64(m_flv.size()) << mismatch.arg(half);
        QTest::newRow("the sniffed length")
            << QByteArray("/clip.flv") << sniffed200 << qint64(m_flv.size()) << QString();
        QTest::newRow("206-sniffed, downloaded whole")
            << QByteArray("/clip.flv") << sniffed206 << qint64(m_flv.size()) << QString();
        // A file beyond 2 GiB: the download must match all of its size.
        const QString shortOf = "Download failed.\n\nThe server sent " + whole +
                                " bytes, but the sniffed file has %1 bytes: the download is "
                                "not that file.";
        // 5000000000 is above 2^32 = 4294967296. Held in 32 bits it would read 705032704, so the
        // box must show the whole number.
        QTest::newRow("sniffed as 5000000000 bytes, downloaded short")
            << QByteArray("/clip.flv")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\nContent-Length: "
                          "5000000000")
            << qint64(5000000000) << shortOf.arg(5000000000);
        // 2500000000 is above 2^31 - 1 = 2147483647 and would turn negative as a signed 32-bit
        // value.
        QTest::newRow("206-sniffed with the total 2500000000, downloaded short")
            << QByteArray("/clip.flv")
            << QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Type: video/x-flv\r\n"
                          "Content-Length: 262144\r\nContent-Range: bytes 0-262143/2500000000")
            << qint64(2500000000) << shortOf.arg(2500000000);
        // Its total unknown, a piece tells nothing of the file's length.
        QTest::newRow("206-sniffed without a total, downloaded whole")
            << QByteArray("/clip.flv")
            << QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Type: video/x-flv\r\n"
                          "Content-Length: 262144\r\nContent-Range: bytes 0-262143/*")
            << qint64(262144) << QString();
    }
    void downloadLengthChecked() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, sniffed);
        QFETCH(qint64, listedSize);
        QFETCH(QString, failure);
        // The sniffed queue is cleared first, so reports from an earlier row cannot add entries.
        ClearSniffedQueue();
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        sniffFetch(w, m_server->port(), path, sniffed);
        QCOMPARE(w.itemCount(), 1);
        QCOMPARE(w.item(0).m_csURL, m_server->url(path));
        // The listed size comes from the sniffed head, as the rows describe.
        QCOMPARE(qint64(w.item(0).m_lSizeBytes), listedSize);
        const QString base = QString("Sniffer_0_%1").arg(listedSize);
        // Files already under the destination's names.
        const QString wav = dir.filePath("out.wav");
        const QString media = snifferFolder() + "/" + base + ".flv";
        // Both destinations already hold "old", so a failure can be checked to leave them
        // untouched.
        for (const QString& f : {wav, media}) {
            QFile old(f);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        ModalDriver driver;
        driver.saveName = dir.filePath("out");
        driver.answer = QMessageBox::Yes; // replace out.wav
        QSignalSpy finished(&w, &QuavoroSnifferWindow::downloadFinished);
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadPlay"), Qt::LeftButton);
        // The first box is always the save dialog's replace question, answered Yes.
        QCOMPARE(driver.boxTexts.value(0), QString("out.wav already exists.\nDo you want to "
                                                   "replace it?"));
        if (!failure.isEmpty()) {
            // One more box follows, with the failure. Nothing is played and the state goes back to
            // 0.
            QCOMPARE(driver.boxTexts.mid(1), QStringList{failure});
            QCOMPARE(finished.count(), 0);
            QCOMPARE(w.item(0).m_nDownloadState, 0);
            QCOMPARE(readAll(wav), QByteArray("old"));
            QCOMPARE(readAll(media), QByteArray("old"));
            // The old .flv is kept and the .txt is written, but no .bat appears.
            QCOMPARE(snifferFiles(), QStringList({base + ".flv", base + ".txt"}));
            return;
        }
        QCOMPARE(driver.boxTexts.size(), 1);
        QCOMPARE(finished.count(), 1);
        // On success the media file holds the download and the WAV is about 10 s long.
        QCOMPARE(w.item(0).m_nDownloadState, 2);
        QCOMPARE(readAll(media), m_flv);
        const testaudio::Audio a = testaudio::ReadWav(wav.toStdString());
        // The MP3 encoder's padding makes it a little longer than the 10 s made.
        QVERIFY2(std::abs(double(a.frames()) / a.rate - 10.0) < 0.2,
                 qPrintable(QString::number(double(a.frames()) / a.rate)));
    }

    // A download that converts into nothing: the box says so, and a WAV that was there
    // before stays as it was.
    void failedConversionIsNotPlayed_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("existing");
        QTest::newRow("junk") << QByteArray("/junk.flv") << false;
        QTest::newRow("junk over an existing WAV") << QByteArray("/junk.flv") << true;
        QTest::newRow("HTML page over an existing WAV") << QByteArray("/html-page.flv") << true;
    }
    void failedConversionIsNotPlayed() {
        QFETCH(QByteArray, path);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString wav = dir.filePath("out.wav");
        // This is a 0.2 s mono tone at 44100 Hz, written only in rows where a WAV already exists.
        const std::vector<float> tone = testaudio::Tone(330, 0.2, 44100);
        if (existing)
            QVERIFY(testaudio::WriteWav(wav.toStdString(), 44100, 1, tone));
        const QByteArray before = existing ? readAll(wav) : QByteArray();
        QuavoroSnifferWindow w;
        // The page is over 150000 bytes and begins like HTML, under an .flv name.
        const QByteArray page =
            "<!DOCTYPE html>\n<html><body>" + QByteArray(150000, 'p') + "</body></html>\n";
        m_server->serveFile("/html-page.flv", page);
        // The listed size matches what the route serves (150003 is "FLV" plus 150000 junk bytes).
        // The length check passes, so the conversion is what fails.
        listEntry(w, path, "x-flv\r\n", path == "/html-page.flv" ? page.size() : 150003);
        ModalDriver driver;
        driver.saveName = wav;
        driver.answer = QMessageBox::Yes; // replace the file that is there
        QSignalSpy finished(&w, &QuavoroSnifferWindow::downloadFinished);
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadPlay"), Qt::LeftButton);
        QCOMPARE(finished.count(), 0);
        // The save dialog's own question comes first where a file is there.
        QCOMPARE(driver.boxTexts.size(), existing ? 2 : 1);
        const QString box = driver.boxTexts.last();
        QVERIFY2(box.startsWith("The converted file was not created:\n\n" + wav), qPrintable(box));
        QCOMPARE(box.contains("\n\nThe file that was there is unchanged.\n\n"), existing);
        // The download succeeded, so its state is 2 even though nothing was converted.
        QCOMPARE(w.item(0).m_nDownloadState, 2); // the download itself went well
        if (existing)
            QCOMPARE(readAll(wav), before);
        else
            QVERIFY(!QFileInfo::exists(wav));
        // Nothing of the failed conversion is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 existing ? QStringList{"out.wav"} : QStringList());
        // No WAV path is handed over after a failed conversion.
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
        // The folder is removed here, because init() removes only files.
        QDir().rmdir(snifferFolder() + QString("/Sniffer_0_%1.flv").arg(m_flv.size()));
        QCOMPARE(driver.boxTexts.size(), 1);
        QVERIFY2(driver.boxTexts[0].startsWith(
                     "Download failed.\n\nThe downloaded file could not be written"),
                 qPrintable(driver.boxTexts[0]));
        // The failed write leaves the entry's state at 0.
        QCOMPARE(w.item(0).m_nDownloadState, 0);
    }

    void typeNeverLeavesTheFolder() {
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        // The type holds path parts. It is stored as given, but it must not steer the media file's
        // name out of the folder.
        listEntry(w, "/clip.flv", "../../x\r\n", m_flv.size());
        QCOMPARE(w.item(0).m_csType, QString("../../x"));
        ModalDriver driver;
        driver.saveName = dir.filePath("out.wav");
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        const QString base = QString("Sniffer_0_%1").arg(m_flv.size());
        // The media file gets .bin inside the sniffer folder, and the conversion still works from
        // it.
        QCOMPARE(snifferFiles(), QStringList({base + ".bat", base + ".bin", base + ".txt"}));
        QVERIFY(QFileInfo(dir.filePath("out.wav")).size() > 0);
    }

    // An entry that leaves the list while its download runs is not mistaken for another.
    void entryHeldByNumber() {
        QTemporaryDir dir;
        QuavoroSnifferWindow w;
        // /missing answers 404, so the download fails and its error box comes up while the dialog
        // still runs.
        listEntry(w, "/missing", "x-flv\r\n", 150000);
        // There are 25 entries in all, with the first listed one numbered 1.
        for (int i = 0; i < 24; ++i)
            w.Append("http://other.example/" + QByteArray::number(i), "",
                     QByteArray::number(160000 + i), "mp4");
        ModalDriver driver;
        driver.saveName = dir.filePath("out.wav");
        // Row 24 is the oldest entry, the one numbered 1.
        w.SetCurSel(24); // the oldest entry, number 1
        // While the download's dialog still runs (its error box is up), a new entry pushes
        // number 1 out.
        driver.onBox = [&](QMessageBox* box) {
            if (box->text().startsWith("Download failed."))
                w.Append("http://other.example/new", "", "170000", "mp4");
        };
        QTest::mouseClick(w.findChild<QPushButton*>("pbDownloadOnly"), Qt::LeftButton);
        // Number 1 is gone from the list.
        QCOMPARE(w.FindByNumber(1), -1);
        // After the failure, no remaining entry was marked with the vanished entry's state.
        for (int i = 0; i < w.itemCount(); ++i)
            QCOMPARE(w.item(i).m_nDownloadState, 0);
    }
};

// This makes the application object the widgets need and runs every slot above in its order.
QTEST_MAIN(TestSnifferDownload)
#include "tst_snifferdownload.moc"
