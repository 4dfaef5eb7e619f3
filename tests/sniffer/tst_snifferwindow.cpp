// The sniffer window and the hand-off into it, without capture (no interface named).
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

#include "sniffer/packetbuilder.h"
#include "sniffer/packetpairing.h"
#include "sniffer/quavorosnifferwindow.h"
#include "sniffer/sniffedmedia.h"
#include "sniffer/videosniffer.h"

namespace {

// One report as handed to Append: URL, length and type as raw bytes, each possibly with a trailing
// CR LF.
struct Rec {
    QByteArray url, length, type;
};

QPushButton* button(QuavoroSnifferWindow& w, const char* name) {
    return w.findChild<QPushButton*>(name);
}
QTableWidget* table(QuavoroSnifferWindow& w) {
    return w.findChild<QTableWidget*>("snifferQueueTable");
}
// Gives a distinct URL for each index; for example, url(3) ends in "clip3.flv".
QByteArray url(int i) {
    return "http://media.example/clip" + QByteArray::number(i) + ".flv";
}
void append(QuavoroSnifferWindow& w, const Rec& r) {
    // Every record gets the same request head, so only the URL, length and type vary between
    // records.
    w.Append(r.url, "GET /x HTTP/1.1\r\nHost: media.example\r\n\r\n", r.length, r.type);
}
QColor iconColour(QTableWidget* t, int row) {
    // Samples the centre pixel of a 16x16 render of the row's column-0 icon, which the window
    // colours by download state.
    return t->item(row, 0)->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

// A capture's pairing that hands its reports to the window's queue, as a capture thread
// does, fed with built packets of one computer (192.168.1.10) and one server.
class Capture {
public:
    Capture() {
        m_pairing.setLocalAddress(ip_address{{192, 168, 1, 10}});
        m_pairing.setReportFunc([](const std::string& u, const std::string& h, const std::string& l,
                                   const std::string& t,
                                   bool known) { VideoSnifferCallback(u, h, l, t, known); });
    }
    // One fetch: the request, then the answer (head and body in one packet).
    void fetch(quint16 port, const QByteArray& path, const QByteArray& payload) {
        // Request and answer use the same port, so the pairing matches them as one connection.
        request(port, path);
        answer(port, payload);
    }
    // The request of the connection from this computer's port, and a packet of its answer.
    void request(quint16 port, const QByteArray& path) {
        PacketSpec c = connection(port);
        // The request head names the host media.example, which becomes part of the reported URL.
        c.payload = "GET " + path + " HTTP/1.1\r\nHost: media.example\r\n\r\n";
        feed(ethernetPacket(c));
    }
    void answer(quint16 port, const QByteArray& payload) {
        // The answer comes from the same connection spec passed through mirrored, with the given
        // payload.
        feed(ethernetPacket(mirrored(connection(port), payload)));
    }

private:
    // Connections differ only in their source port; every other field keeps PacketSpec's default.
    static PacketSpec connection(quint16 port) {
        PacketSpec c;
        c.srcPort = port;
        return c;
    }
    void feed(const QByteArray& frame) {
        // Each frame is fed as an Ethernet frame with its full length.
        m_pairing.processPacket(CPacketPairing::LinkEthernet,
                                reinterpret_cast<const uint8_t*>(frame.constData()),
                                std::size_t(frame.size()), 1000);
    }
    // The pairing keeps its state between feeds, which lets a later answer be matched to an
    // earlier request.
    CPacketPairing m_pairing;
};

// A 206 answer of one piece of a file of `total` bytes.
QByteArray rangedAnswer(qint64 from, qint64 length, qint64 total, const QByteArray& type) {
    // Example: from 0, length 262144, total 1572864 gives "Content-Range: bytes 0-262143/1572864".
    // The body is always 16 'v' bytes, whatever the length says.
    return "HTTP/1.1 206 Partial Content\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(length) + "\r\nContent-Range: bytes " +
           QByteArray::number(from) + "-" + QByteArray::number(from + length - 1) + "/" +
           QByteArray::number(total) + "\r\n\r\n" + QByteArray(16, 'v');
}

void tick(QuavoroSnifferWindow& w) {
    // Calls the window's checkUrlQueue slot directly and synchronously, so a test decides exactly
    // when queued records are taken into the list.
    QVERIFY(QMetaObject::invokeMethod(&w, "checkUrlQueue", Qt::DirectConnection));
}

} // namespace

// Lets QFETCH carry a list of records.
Q_DECLARE_METATYPE(QList<Rec>)

class TestSnifferWindow : public QObject {
    Q_OBJECT

private slots:
    // A nonexistent interface, so no window in these tests starts a capture.
    void initTestCase() { qputenv("QUAVORO_SNIFF_INTERFACES", "quavoro-test-none"); }
    void init() {
        // Before each test, numbering restarts at 1 and the shared queue is emptied, so nothing
        // carries over from the previous test.
        g_nrsvdURLNumber = 0;
        ClearSniffedQueue();
    }

    void freshWindow() {
        QuavoroSnifferWindow w;
        // The window opens with an empty three-column table and all four buttons disabled.
        QCOMPARE(w.windowTitle(), QString("Gleanwire - Recently Sniffed Media"));
        QVERIFY(g_videoSniffers.empty());
        QCOMPARE(table(w)->rowCount(), 0);
        QCOMPARE(table(w)->columnCount(), 3);
        QCOMPARE(table(w)->horizontalHeaderItem(0)->text(), QString("Time Sniffered"));
        for (const char* b : {"pbPreview", "pbRemove", "pbDownloadPlay", "pbDownloadOnly"})
            QVERIFY2(!button(w, b)->isEnabled(), b);
        QCOMPARE(button(w, "pbDownloadPlay")->text(), QString("Download && Play"));
    }

    void acceptance_data() {
        QTest::addColumn<QList<Rec>>("records");
        QTest::addColumn<QStringList>("listed"); // newest first: "number url size type"
        // 100000 bytes is the smallest size listed; 99999 is dropped. The kept entry gets number 1
        // because the dropped record used none.
        QTest::newRow("99999 dropped, 100000 listed")
            << QList<Rec>{{url(1), "99999\r\n", "x-flv\r\n"}, {url(2), "100000\r\n", "x-flv\r\n"}}
            << QStringList{"1 " + url(2) + " 100000 flv"};
        // An empty length, one with letters, one too large for 64 bits, and a negative one are all
        // dropped.
        QTest::newRow("lengths that are not numbers")
            << QList<Rec>{{url(1), "", "mp4"},
                          {url(2), "12ab\r\n", "mp4"},
                          {url(3), "99999999999999999999\r\n", "mp4"},
                          {url(4), "-200000\r\n", "mp4"}}
            << QStringList{};
        // Sizes are 64-bit: beyond 2 GiB, and apart by 2^32, they are told apart.
        QTest::newRow("beyond 2 GiB")
            << QList<Rec>{{url(1), "3000000000\r\n", "mp4"},
                          {url(2), "5000000000\r\n", "mp4"},
                          {url(3), "705032704\r\n", "mp4"}}
            << QStringList{"3 " + url(3) + " 705032704 mp4", "2 " + url(2) + " 5000000000 mp4",
                           "1 " + url(1) + " 3000000000 mp4"};
        QTest::newRow("same size beyond 4 GiB, other URL dropped")
            << QList<Rec>{{url(1), "5000000000\r\n", "mp4"}, {url(2), "5000000000\r\n", "mp4"}}
            << QStringList{"1 " + url(1) + " 5000000000 mp4"};
        // The second record of url(1) is dropped without using a number, so url(2) gets number 2,
        // and the first size stays.
        QTest::newRow("same URL once, no number used")
            << QList<Rec>{{url(1), "200000\r\n", "mp4\r\n"},
                          {url(1), "300000\r\n", "mp4\r\n"},
                          {url(2), "400000\r\n", "mp4\r\n"}}
            << QStringList{"2 " + url(2) + " 400000 mp4", "1 " + url(1) + " 200000 mp4"};
        // A different URL with an equal size counts as the same file. The type keeps its case,
        // "MP3".
        QTest::newRow("same size, other URL dropped")
            << QList<Rec>{{url(1), "200000\r\n", "MP3"}, {url(2), "200000\r\n", "MP3"}}
            << QStringList{"1 " + url(1) + " 200000 MP3"};
        // Sizes 100001 to 100026 make all 26 records distinct. The list keeps 25, so number 1
        // leaves and numbers 26 down to 2 remain.
        QList<Rec> many;
        for (int i = 1; i <= 26; ++i)
            many.append({url(i), QByteArray::number(100000 + i) + "\r\n", "x-flv\r\n"});
        QStringList last25;
        for (int i = 26; i >= 2; --i)
            last25 << QString("%1 %2 %3 flv").arg(i).arg(QString(url(i))).arg(100000 + i);
        QTest::newRow("26th pushes out the oldest") << many << last25;
    }

    void acceptance() {
        QFETCH(QList<Rec>, records);
        QFETCH(QStringList, listed);
        QuavoroSnifferWindow w;
        for (const Rec& r : records)
            append(w, r);
        QStringList got;
        // Walks items from the last to the first, so the strings come out newest first, like the
        // expected list.
        for (int i = w.itemCount() - 1; i >= 0; --i) {
            const SniffedItem& it = w.item(i);
            got << QString("%1 %2 %3 %4")
                       .arg(it.m_nNumber)
                       .arg(QString::fromLatin1(it.m_csURL))
                       .arg(it.m_lSizeBytes)
                       .arg(it.m_csType);
        }
        QCOMPARE(got, listed);
        // The table shows every listed item and no more.
        QCOMPARE(table(w)->rowCount(), listed.size());
    }

    void typeCleaning_data() {
        QTest::addColumn<QByteArray>("reported");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("extension");
        // A trailing CR LF and an "x-" prefix are removed, and the case is kept.
        QTest::newRow("x-flv CR LF") << QByteArray("x-flv\r\n") << QByteArray("flv") << "flv";
        QTest::newRow("mp4 CR LF") << QByteArray("mp4\r\n") << QByteArray("mp4") << "mp4";
        QTest::newRow("x-flv") << QByteArray("x-flv") << QByteArray("flv") << "flv";
        QTest::newRow("MP3") << QByteArray("MP3") << QByteArray("MP3") << "MP3";
        // A type made only of CR LF, an empty type, one with path characters, one with parameters,
        // or one over 16 characters keeps its cleaned text but gets the extension "bin".
        QTest::newRow("only CR LF") << QByteArray("\r\n") << QByteArray("\r\n") << "bin";
        QTest::newRow("empty") << QByteArray() << QByteArray() << "bin";
        QTest::newRow("path") << QByteArray("../../x\r\n") << QByteArray("../../x") << "bin";
        QTest::newRow("parameters")
            << QByteArray("mp4; codecs=avc1\r\n") << QByteArray("mp4; codecs=avc1") << "bin";
        QTest::newRow("17 characters")
            << QByteArray("abcdefghijklmnopq") << QByteArray("abcdefghijklmnopq") << "bin";
        // 16 characters is the longest type still used as an extension.
        QTest::newRow("16 characters") << QByteArray("abcdefghijklmnop")
                                       << QByteArray("abcdefghijklmnop") << "abcdefghijklmnop";
    }
    void typeCleaning() {
        QFETCH(QByteArray, reported);
        QFETCH(QByteArray, type);
        QFETCH(QString, extension);
        QCOMPARE(CleanSniffedType(reported), type);
        // The extension is derived from the cleaned type, not from the reported bytes.
        QCOMPARE(SniffedTypeExtension(QString::fromLatin1(CleanSniffedType(reported))), extension);
    }

    void oneEntryShown() {
        QuavoroSnifferWindow w;
        append(w, {url(1), "100000\r\n", "x-flv\r\n"});
        QTableWidget* t = table(w);
        QCOMPARE(t->rowCount(), 1);
        // Column 0 shows the entry's number, a dot and a time as hh:mm:ss.
        QVERIFY(QRegularExpression("^1\\. \\d\\d:\\d\\d:\\d\\d$")
                    .match(t->item(0, 0)->text())
                    .hasMatch());
        QCOMPARE(t->item(0, 1)->text(), QString("flv"));
        // 100000 / 1048576 = 0.095, shown as "0.10 MB".
        QCOMPARE(t->item(0, 2)->text(), QString("0.10 MB"));
        QCOMPARE(iconColour(t, 0), QColor(Qt::red));
        QCOMPARE(w.GetCurSel(), 0);
        QVERIFY(button(w, "pbDownloadPlay")->isEnabled());
        QVERIFY(button(w, "pbDownloadOnly")->isEnabled());
        QVERIFY(button(w, "pbRemove")->isEnabled());
        // Preview stays disabled even when an entry is selected, while the other three buttons are
        // enabled.
        QVERIFY(!button(w, "pbPreview")->isEnabled());

        append(w, {url(2), "1048576\r\n", "mp4\r\n"});
        append(w, {url(3), "1572864\r\n", "mp4\r\n"});
        // 1048576 bytes shows as "1.00 MB" and 1572864 as "1.50 MB". Rows are newest first, so
        // url(3) is in row 0.
        QCOMPARE(t->item(1, 2)->text(), QString("1.00 MB"));
        QCOMPARE(t->item(0, 2)->text(), QString("1.50 MB"));
        w.SetDownloadState(w.FindByNumber(2), 1);
        w.SetDownloadState(w.FindByNumber(1), 2);
        w.RefreshList(); // a rebuild keeps the colours
        // Row 0 (number 3, state never set) is red, row 1 (number 2, state 1) is yellow, and row 2
        // (number 1, state 2) is green.
        QCOMPARE(iconColour(t, 0), QColor(Qt::red));
        QCOMPARE(iconColour(t, 1), QColor(Qt::yellow));
        QCOMPARE(iconColour(t, 2), QColor(Qt::green));
    }

    void newEntryBecomesCurrent() {
        QuavoroSnifferWindow w;
        for (int i = 1; i <= 5; ++i)
            append(w, {url(i), QByteArray::number(200000 + i), "mp4"});
        w.SetCurSel(3);
        append(w, {url(6), "300000", "mp4"});
        // Whatever row was selected, a new entry becomes the current one in row 0.
        QCOMPARE(w.GetCurSel(), 0);
        QVERIFY(table(w)->item(0, 0)->text().startsWith("6. "));
    }

    void removeRowZero() {
        QuavoroSnifferWindow w;
        for (int i = 1; i <= 5; ++i)
            append(w, {url(i), QByteArray::number(200000 + i), "mp4"});
        QCOMPARE(w.GetCurSel(), 0);
        // Row 0 holds number 5, the newest entry, which the click removes.
        QTest::mouseClick(button(w, "pbRemove"), Qt::LeftButton);
        QCOMPARE(w.itemCount(), 4);
        QVERIFY(w.FindByNumber(5) < 0);
        QStringList rows;
        for (int r = 0; r < table(w)->rowCount(); ++r)
            rows << table(w)->item(r, 0)->text().section('.', 0, 0);
        QCOMPARE(rows, QStringList({"4", "3", "2", "1"}));
        // The selection stays on row 0, now holding number 4.
        QCOMPARE(w.GetCurSel(), 0);
        // Removed, then reported again: listed anew under the next number.
        append(w, {url(5), "200005", "mp4"});
        // Numbers are not reused: a removed entry reported again gets 6, not 5.
        QCOMPARE(w.item(w.itemCount() - 1).m_nNumber, 6);
        while (w.itemCount() > 0)
            QTest::mouseClick(button(w, "pbRemove"), Qt::LeftButton);
        QCOMPARE(table(w)->rowCount(), 0);
        for (const char* b : {"pbPreview", "pbRemove", "pbDownloadPlay", "pbDownloadOnly"})
            QVERIFY2(!button(w, b)->isEnabled(), b);
    }

    void closeOnlyHides() {
        // Created on the heap and watched through a QPointer, so that a deletion on close would
        // show as a null guard once events are processed.
        auto* w = new QuavoroSnifferWindow;
        QPointer<QuavoroSnifferWindow> guard(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(guard);
        // The queue keeps draining while hidden.
        VideoSnifferCallback("media.example/hidden.flv", "GET /hidden.flv \r\n\r\n", "150000\r\n",
                             "x-flv\r\n");
        // The window's own timer drains the queue, so the test waits rather than ticking by hand.
        QTRY_COMPARE(w->itemCount(), 1);
        w->show();
        QCOMPARE(table(*w)->rowCount(), 1);
        delete w;
    }

    void queueDrainsOnePerTickInOrder() {
        QuavoroSnifferWindow w;
        for (int i = 1; i <= 3; ++i)
            VideoSnifferCallback("media.example/q" + std::to_string(i) + ".flv", "GET / \r\n\r\n",
                                 std::to_string(100000 + i) + "\r\n", "x-flv\r\n");
        // The first wait sees exactly one entry, the first record, which shows that records join
        // one per tick and in the order reported.
        QTRY_COMPARE(w.itemCount(), 1);
        QCOMPARE(w.item(0).m_csURL, QByteArray("http://media.example/q1.flv"));
        QTRY_COMPARE(w.itemCount(), 3);
        QCOMPARE(w.item(2).m_csURL, QByteArray("http://media.example/q3.flv"));
        QCOMPARE(w.item(2).m_nNumber, 3);
    }

    // A video player fetches a listed file in ranges: repeats of its URL, of its size, or
    // under 100000 bytes. A new file fetched among them is listed at the next tick, however
    // many come before and after it, while ticks go on faster than two records a second.
    void newFileListedAmongRepeats() {
        QuavoroSnifferWindow w;
        const auto tick = [&w] {
            QVERIFY(QMetaObject::invokeMethod(&w, "checkUrlQueue", Qt::DirectConnection));
        };
        const std::string header = "GET /v.flv HTTP/1.1\r\nHost: media.example\r\n\r\n";
        VideoSnifferCallback("media.example/v.flv", header, "5000000\r\n", "x-flv\r\n");
        tick();
        QCOMPARE(w.itemCount(), 1);
        // Three kinds of repeat: i % 3 == 0 repeats the listed URL; 1 changes the query but keeps
        // the listed size; 2 gives a new URL under 100000 bytes.
        const auto repeat = [&](int i) {
            switch (i % 3) {
            case 0:
                VideoSnifferCallback("media.example/v.flv", header, "5000000\r\n", "x-flv\r\n");
                break;
            case 1:
                VideoSnifferCallback("media.example/v.flv?range=" + std::to_string(i), header,
                                     "5000000\r\n", "x-flv\r\n");
                break;
            default:
                VideoSnifferCallback("media.example/v" + std::to_string(i) + ".flv", header,
                                     "65536\r\n", "x-flv\r\n");
            }
        };
        // 120 repeats, the new file, 300 repeats; a tick after every ten records reported.
        int reported = 0, ticks = 0, listedAtTick = -1, newAtTick = -1;
        // The new file is the 121st record. Twelve ticks have run by then, so newAtTick is 12, and
        // the tick after the 130th record (tick 12) must list it.
        for (int i = 0; i < 421; ++i) {
            if (i == 120) {
                VideoSnifferCallback("media.example/new.flv", header, "200000\r\n", "x-flv\r\n");
                newAtTick = ticks;
            } else {
                repeat(i);
            }
            if (++reported % 10 == 0) {
                const int before = w.itemCount();
                tick();
                ++ticks;
                // No tick lists more than one entry.
                QVERIFY(w.itemCount() - before <= 1);
                if (listedAtTick < 0 && w.FindByURL("http://media.example/new.flv") >= 0)
                    listedAtTick = ticks - 1;
            }
        }
        tick();
        QCOMPARE(listedAtTick, newAtTick);
        QCOMPARE(w.itemCount(), 2);
        UrlData left;
        // After the final tick, no record is left in the queue.
        QVERIFY(!TakeSniffedRecord(&left));

        // New files queued together still join one per tick, in order.
        for (int i = 0; i < 3; ++i) {
            // A repeat before each new file shows that repeats do not hold back queued files.
            repeat(0);
            VideoSnifferCallback("media.example/n" + std::to_string(i) + ".flv", header,
                                 std::to_string(300000 + i) + "\r\n", "mp4\r\n");
        }
        for (int i = 0; i < 3; ++i) {
            tick();
            // Each tick lists exactly the next new file, in the order reported, at item index 2 +
            // i.
            QCOMPARE(w.itemCount(), 3 + i);
            QCOMPARE(w.item(2 + i).m_csURL,
                     "http://media.example/n" + QByteArray::number(i) + ".flv");
        }
        repeat(0);
        // A lone repeat adds nothing at the next tick.
        tick();
        QCOMPARE(w.itemCount(), 5);
        QVERIFY(!TakeSniffedRecord(&left));
    }

    // Two players fetch their videos in pieces of 262144 bytes: each is listed once, with
    // its whole size from the pieces' ranges.
    void rangedVideosListedWithTheirFileSizes() {
        QuavoroSnifferWindow w;
        Capture capture;
        // one.mp4 comes in 6 pieces of 262144 bytes (1572864 bytes). two.mp4 comes in 12 pieces:
        // 11 full ones and a last one of 3000000 - 2883584 = 116416 bytes.
        const qint64 piece = 262144, first = 1572864, second = 3000000;
        // Each piece gets its own source port, so each is a separate connection to the pairing.
        quint16 port = 50000;
        for (qint64 at = 0; at < second; at += piece) {
            if (at < first)
                capture.fetch(port++, "/one.mp4", rangedAnswer(at, piece, first, "video/mp4"));
            capture.fetch(port++, "/two.mp4",
                          rangedAnswer(at, std::min(piece, second - at), second, "video/mp4"));
        }
        for (int i = 0; i < 4; ++i)
            tick(w);
        // All 18 answers collapse into one entry per file.
        QCOMPARE(w.itemCount(), 2);
        QCOMPARE(w.item(0).m_csURL, QByteArray("http://media.example/one.mp4"));
        // The size comes from the total in Content-Range, not from the 262144-byte length of a
        // piece.
        QCOMPARE(w.item(0).m_lSizeBytes, qint32(first));
        QCOMPARE(w.item(1).m_csURL, QByteArray("http://media.example/two.mp4"));
        QCOMPARE(w.item(1).m_lSizeBytes, qint32(second));
        QVERIFY(w.item(0).m_bFileSizeKnown && w.item(1).m_bFileSizeKnown);
        QCOMPARE(table(w)->item(1, 2)->text(), QString("1.50 MB"));
        // one.mp4 is the older entry, so it shows in row 1. 3000000 / 1048576 = 2.861 shows as
        // "2.86 MB" in row 0.
        QCOMPARE(table(w)->item(0, 2)->text(), QString("2.86 MB"));
    }

    // A file near or beyond 2 GiB, fetched whole or in ranges, is listed with its size:
    // the entry, the size shown and what a download must match.
    void largeFilesListedWithTheirSizes_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("shown");
        const QList<QPair<qint64, QString>> files{
            {1900000000, "1811.98 MB"}, {2500000000, "2384.19 MB"}, {5000000000, "4768.37 MB"}};
        for (const auto& f : files) {
            const QByteArray n = QByteArray::number(f.first);
            // Each size gets two rows: a whole 200 answer with Content-Length, and a 206 piece
            // whose Content-Range carries the total.
            QTest::addRow("200 of %lld", f.first)
                << "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " + n +
                       "\r\n\r\n" + QByteArray(16, 'v')
                << f.first << f.second;
            QTest::addRow("206 with the total %lld", f.first)
                << rangedAnswer(1048576, 262144, f.first, "video/mp4") << f.first << f.second;
        }
    }
    void largeFilesListedWithTheirSizes() {
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(QString, shown);
        QuavoroSnifferWindow w;
        Capture capture;
        capture.fetch(50000, "/big.mp4", head);
        // The same file fetched again under another URL is a repeat of its size.
        capture.fetch(50001, "/big.mp4?again", head);
        tick(w);
        tick(w);
        // Two ticks but one entry, because the second fetch repeats the first one's size.
        QCOMPARE(w.itemCount(), 1);
        QCOMPARE(w.item(0).m_csURL, QByteArray("http://media.example/big.mp4"));
        QCOMPARE(qint64(w.item(0).m_lSizeBytes), size);
        QVERIFY(w.item(0).m_bFileSizeKnown);
        QCOMPARE(table(w)->item(0, 2)->text(), shown);
        UrlData left;
        // The repeat never took a place in the queue.
        QVERIFY(!TakeSniffedRecord(&left));
    }

    // Two players fetch FLVs whose header and body come in packets of their own, while a
    // page loads beside them: every FLV is listed.
    void splitFlvsListedAmongOtherAnswers() {
        QuavoroSnifferWindow w;
        Capture capture;
        quint16 pagePort = 30000;
        // Each page answer sends its CSS head and its body in two separate packets, between the
        // FLV packets.
        const auto page = [&](int answers) {
            for (int k = 0; k < answers; ++k, ++pagePort) {
                capture.request(pagePort, "/style" + QByteArray::number(pagePort) + ".css");
                capture.answer(pagePort, "HTTP/1.1 200 OK\r\nContent-Length: 300\r\n"
                                         "Content-Type: text/css\r\n\r\n");
                capture.answer(pagePort, "body { }");
            }
        };
        // Only the head of an FLV answer; its body follows later in a packet of its own.
        const auto flvHead = [](int size) {
            return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(size) +
                   "\r\nContent-Type: video/x-flv\r\n\r\n";
        };
        QStringList expected;
        for (int i = 0; i < 3; ++i) {
            const quint16 a = quint16(50000 + 2 * i), b = quint16(a + 1);
            const QByteArray nameA = "/a" + QByteArray::number(i) + ".flv";
            const QByteArray nameB = "/b" + QByteArray::number(i) + ".flv";
            capture.request(a, nameA);
            capture.request(b, nameB);
            capture.answer(a, flvHead(200000 + i));
            page(2);
            // In each round, b's head arrives after a's, but b's body arrives before a's.
            capture.answer(b, flvHead(300000 + i));
            page(3);
            capture.answer(b, "FLV\x01\x05");
            page(1);
            capture.answer(a, "FLV\x01\x05");
            // The expected order puts b before a, matching the order in which their FLV bodies
            // arrive.
            expected << "http://media.example" + nameB << "http://media.example" + nameA;
        }
        // Eight ticks are enough for the six FLVs when each tick lists at most one.
        for (int i = 0; i < 8; ++i)
            tick(w);
        QStringList listed;
        for (int i = 0; i < w.itemCount(); ++i)
            listed << QString::fromLatin1(w.item(i).m_csURL);
        QCOMPARE(listed, expected);
    }

    // A new FLV, then 400 one-KiB ranged answers of a listed video, all before the next
    // tick: the repeats take no place in the queue, and the FLV is listed at that tick.
    void newFlvListedAmongRangedRepeats() {
        QuavoroSnifferWindow w;
        Capture capture;
        const qint64 video = 5000000;
        // The first 262144 bytes of a 5000000-byte video, listed at the first tick.
        capture.fetch(40000, "/v.mp4", rangedAnswer(0, 262144, video, "video/mp4"));
        tick(w);
        QCOMPARE(w.itemCount(), 1);
        capture.fetch(40001, "/new.flv",
                      "HTTP/1.1 200 OK\r\nContent-Length: 372289\r\nContent-Type: "
                      "video/x-flv\r\n\r\nFLV\x01\x05");
        // 400 ranged answers of the listed video, each on its own port and each naming its total
        // size, queued after the new FLV and before the next tick.
        for (int i = 0; i < 400; ++i)
            capture.fetch(quint16(41000 + i), "/v.mp4",
                          rangedAnswer(262144 + 1024 * i, 1024, video, "video/mp4"));
        tick(w);
        QCOMPARE(w.itemCount(), 2);
        QCOMPARE(w.item(1).m_csURL, QByteArray("http://media.example/new.flv"));
        // The FLV's size is the 372289 bytes its Content-Length gives.
        QCOMPARE(w.item(1).m_lSizeBytes, 372289);
        UrlData left;
        QVERIFY(!TakeSniffedRecord(&left));
    }

    // What a repeat is, as the queue tells it: a listed or queued file's URL or size. A
    // record the window would never list (under 100000 bytes) is no file to repeat.
    void repeatsTakeNoPlaceInTheQueue() {
        QuavoroSnifferWindow w;
        // An empty request head is enough for the queue and list checks.
        VideoSnifferCallback("media.example/listed.flv", "", "300000\r\n", "x-flv\r\n");
        tick(w);
        QCOMPARE(w.itemCount(), 1);
        const std::pair<std::string, std::string> records[] = {
            {"media.example/listed.flv", "1024\r\n"},   // a listed URL
            {"media.example/other.flv", "300000\r\n"},  // a listed size
            {"media.example/queued.flv", "400000\r\n"}, // new: queued
            {"media.example/queued.flv", "2048\r\n"},   // a queued URL
            {"media.example/third.flv", "400000\r\n"},  // a queued size
            {"media.example/small.flv", "5000\r\n"},    // new, never listed
            {"media.example/small2.flv", "5000\r\n"},   // new, never listed
            {"media.example/small.flv", "500000\r\n"},  // new: a small one is no file
        };
        for (const auto& r : records)
            VideoSnifferCallback(r.first, "", r.second, "x-flv\r\n");
        QStringList queued;
        UrlData d;
        while (TakeSniffedRecord(&d))
            queued << QString::fromStdString(d.url + " " + d.contentLength).trimmed();
        QCOMPARE(queued, QStringList({"http://media.example/queued.flv 400000",
                                      "http://media.example/small.flv 5000",
                                      "http://media.example/small2.flv 5000",
                                      "http://media.example/small.flv 500000"}));
        // Removed from the list, the file is new again.
        QTest::mouseClick(button(w, "pbRemove"), Qt::LeftButton);
        VideoSnifferCallback("media.example/listed.flv", "", "300000\r\n", "x-flv\r\n");
        // Once the entry is removed, the same record is queued again.
        QVERIFY(TakeSniffedRecord(&d));
        QCOMPARE(d.url, std::string("http://media.example/listed.flv"));
    }

    // Beyond 4 GiB too, a record of a listed file's size takes no place in the queue, and
    // one of another size does.
    void largeRepeatsTakeNoPlaceInTheQueue() {
        QuavoroSnifferWindow w;
        VideoSnifferCallback("media.example/big.mp4", "", "5000000000\r\n", "mp4\r\n");
        tick(w);
        QCOMPARE(w.itemCount(), 1);
        // A different URL with the listed size, beyond 4 GiB, is a repeat and is not queued.
        VideoSnifferCallback("media.example/big.mp4?r=1", "", "5000000000\r\n", "mp4\r\n");
        // 705032704 is 5000000000 minus 2^32; it differs in 64 bits, so it is queued.
        VideoSnifferCallback("media.example/other.mp4", "", "705032704\r\n", "mp4\r\n");
        UrlData d;
        QVERIFY(TakeSniffedRecord(&d));
        QCOMPARE(d.url, std::string("http://media.example/other.mp4"));
        QCOMPARE(qint64(d.sizeBytes), qint64(705032704));
        QVERIFY(!TakeSniffedRecord(&d));
    }

    void queueIsCapped() {
        // Ten records over the cap; even a 1-byte record is queued.
        for (std::size_t i = 0; i < kMaxQueuedRecords + 10; ++i)
            VideoSnifferCallback("h/" + std::to_string(i), "", "1", "");
        UrlData first;
        QVERIFY(TakeSniffedRecord(&first));
        // The oldest ten were dropped, so the first record taken is h/10.
        QCOMPARE(QByteArray::fromStdString(first.url), QByteArray("http://h/10"));
        std::size_t left = 1;
        UrlData d;
        while (TakeSniffedRecord(&d))
            ++left;
        // Counting the first record, exactly kMaxQueuedRecords are left.
        QCOMPARE(left, kMaxQueuedRecords);
    }

    void urlBytesKeptAsCaptured() {
        QuavoroSnifferWindow w;
        // The bytes 0xE9 and 0xFF are not valid UTF-8; URL and header must come back byte for
        // byte.
        const QByteArray odd("http://media.example/\xe9t\xff.flv");
        w.Append(odd, "GET /\xe9 \r\n\r\n", "150000", "flv");
        QCOMPARE(w.item(0).m_csURL, odd);
        QCOMPARE(w.item(0).m_sHeader, QByteArray("GET /\xe9 \r\n\r\n"));
    }

    void keptOnScreen_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("placed");
        const QRect screen(0, 0, 800, 600);
        QTest::newRow("inside") << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200);
        // A rect above the top is moved down by 25.
        QTest::newRow("above the top") << QRect(100, -25, 300, 200) << QRect(100, 0, 300, 200);
        // x moves from -40 to 0; 500 + 200 = 700 passes the bottom at 600, so y becomes 400.
        QTest::newRow("left and below") << QRect(-40, 500, 300, 200) << QRect(0, 400, 300, 200);
        // 700 + 300 = 1000 passes 800, so x becomes 500.
        QTest::newRow("right") << QRect(700, 10, 300, 200) << QRect(500, 10, 300, 200);
        // Larger than the screen: its top-left corner, and so its title and the column
        // headers, stay on the screen.
        QTest::newRow("taller") << QRect(100, -100, 300, 900) << QRect(100, 0, 300, 900);
        // Wider than the screen: x is clamped to the left edge at 0.
        QTest::newRow("wider") << QRect(-10, 50, 1000, 200) << QRect(0, 50, 1000, 200);
    }
    void keptOnScreen() {
        QFETCH(QRect, wanted);
        QFETCH(QRect, placed);
        QCOMPARE(KeepRectOnScreen(wanted, QRect(0, 0, 800, 600)), placed);
        // The same cases on a screen whose origin is at (1000, 30) must shift by the same offset.
        QCOMPARE(KeepRectOnScreen(wanted.translated(1000, 30), QRect(1000, 30, 800, 600)),
                 placed.translated(1000, 30));
    }

    // Reopened over a main window at the screen's top, a taller sniffer window is moved
    // down onto the screen; where it fits it is centred over the main window.
    void reopenedOverTheMainWindowOnScreen() {
        QWidget main;
        const QRect screen = main.screen()->availableGeometry();
        // The main window sits at the top of the available area and is 400x200.
        main.setGeometry(screen.left() + 100, screen.top(), 400, 200);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QuavoroSnifferWindow w;
        // Centred over the main window, a 360-high window would start at top + 100 - 180 = top -
        // 80, above the screen.
        w.resize(300, 360);
        // Showing it a second time after close must place it the same way.
        for (int round = 0; round < 2; ++round) {
            w.ShowCentredOver(&main);
            QVERIFY(w.isVisible());
            QCOMPARE(w.size(), QSize(300, 360));
            // Horizontally it is still centred: main.x() + 400 / 2 - 300 / 2.
            QCOMPARE(w.geometry().x(), main.x() + 200 - 150);
            QVERIFY2(w.frameGeometry().top() >= screen.top(),
                     qPrintable(QString::number(w.frameGeometry().top())));
            QVERIFY(screen.contains(w.frameGeometry()));
            w.close();
        }
        // 200 lower, the centred y is main.y() + 100 - 180 = top + 120, which fits, so the window
        // is centred on both axes.
        main.move(screen.left() + 100, screen.top() + 200);
        w.ShowCentredOver(&main);
        QCOMPARE(w.geometry().topLeft(), QPoint(main.x() + 200 - 150, main.y() + 100 - 180));
    }
};

QTEST_MAIN(TestSnifferWindow)
#include "tst_snifferwindow.moc"
