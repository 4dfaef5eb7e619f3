// The pad link on Quavoro's side: the per-instance server, the messages a pad receives
// and sends, and starting, bringing forward and losing the pad program (a stand-in
// beside this test binary that logs what it receives).
#include "app/quavoro3dlg.h"
#include "mainwindow/boxanswerer.h"
#include "padwire/padwire.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A pad played by the test: connects to the window's server.
struct RawPad {
    QLocalSocket socket;
    QByteArray received;
    bool connectTo(CQuavoro3Dlg& w) {
        socket.connectToServer(w.padServerPath());
        if (!socket.waitForConnected(5000))
            return false;
        return QTest::qWaitFor([&] { return w.m_pScSocket != nullptr; }, 5000);
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    // Everything that arrives until `want` bytes are there.
    QByteArray take(int want, int ms = 5000) {
        (void)QTest::qWaitFor(
            [&] {
                received += socket.readAll();
                return received.size() >= want;
            },
            ms);
        received += socket.readAll();
        const QByteArray out = received;
        received.clear();
        return out;
    }
};

} // namespace

class TstPadLink : public QObject {
    Q_OBJECT

    // Presses the pad button with a stand-in pad that never links: the server listens
    // and the test plays the pad over a socket of its own.
    static void listenWithoutPad(CQuavoro3Dlg& w) {
        qunsetenv("FAKE_PAD_LOG");
        w.on_scorellaButton_clicked();
    }

private slots:
    void serverIsPrivatePerInstance() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        // A file left at this instance's own address can only be a leftover.
        const QString path = w.padServerPath();
        QVERIFY(path.endsWith("/quavorqt-" + QString::number(QCoreApplication::applicationPid())));
        {
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        // Another instance's server, and the old shared name, are not touched.
        QLocalServer other;
        QVERIFY(other.listen(PadDefaultServerPath()));
        listenWithoutPad(w);
        QVERIFY(w.m_pScServer && w.m_pScServer->isListening());
        QCOMPARE(w.m_pScServer->fullServerName(), path);
        QVERIFY(other.isListening());
        QLocalSocket probe;
        probe.connectToServer(PadDefaultServerPath());
        QVERIFY(probe.waitForConnected(2000));
        // Only the user may connect.
        const QFile::Permissions perms = QFileInfo(path).permissions();
        QVERIFY(!(perms &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    }

    void connectingSendsTheStoredListOnly() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        boxes.titles.clear(); // start-up's own (tools not found here)
        listenWithoutPad(w);
        {
            RawPad pad;
            QVERIFY(pad.connectTo(w));
            // An empty list sends nothing: the first bytes to come are the undo's answer.
            pad.send(PadFrame("scorella2qv command:undo"));
            const QByteArray answer = PadFrame("qv2scorella state:nothingtoundo");
            QCOMPARE(pad.take(answer.size()), answer);
        }
        w.m_slScData = {"scorella_pagecount 3", "scorella_text e|--0--| Arial 12",
                        "scorella_textblock_begin 1 2 3 4\n\nscorella_textblock_end"};
        RawPad pad;
        QVERIFY(pad.connectTo(w));
        const QByteArray expected =
            PadFrame("qv2scorella scorella_pagecount 3|scorella_text e\\|--0--\\| Arial "
                     "12|scorella_textblock_begin 1 2 3 4\n\nscorella_textblock_end\n");
        QCOMPARE(pad.take(expected.size()), expected);
        QVERIFY(boxes.titles.isEmpty());
    }

    void reportsInChunksAndTogether() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        listenWithoutPad(w);
        RawPad pad;
        QVERIFY(pad.connectTo(w));
        const QByteArray report = PadFrame(
            "scorella2qv scorella_pagecount 2\nscorella_textblock_begin 1 2 3 4\nfirst\n\nlast\n"
            "scorella_textblock_end\nscorella_bitmap 19 10 20 0\n");
        const QStringList expected{
            "scorella_pagecount 2",
            "scorella_textblock_begin 1 2 3 4\nfirst\n\nlast\nscorella_textblock_end",
            "scorella_bitmap 19 10 20 0"};
        // A report split over three reads is taken whole, once.
        pad.send(report.left(20));
        QTest::qWait(20);
        pad.send(report.mid(20, 30));
        QTest::qWait(20);
        QCOMPARE(w.m_slScData, QStringList());
        pad.send(report.mid(50));
        QTRY_COMPARE(w.m_slScData, expected);
        // Two messages in one write: both are handled, in order.
        pad.send(PadFrame("scorella2qv scorella_a 1\n") + PadFrame("scorella2qv scorella_b 2\n"));
        QTRY_COMPARE(w.m_slScData, QStringList{"scorella_b 2"});
        QVERIFY(!w.m_bProjectSaved);
    }

    void malformedMessagesChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no prefix") << PadFrame("hello scorella_x 1\n");
        QTest::newRow("prefix later") << PadFrame("x scorella2qv scorella_x 1\n");
        QTest::newRow("other direction") << PadFrame("qv2scorella scorella_x 1\n");
        QTest::newRow("not UTF-8") << QByteArray("scorella2qv scorella_\xff\n\0", 24);
    }
    void malformedMessagesChangeNothing() {
        QFETCH(QByteArray, bytes);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        listenWithoutPad(w);
        w.m_slScData = {"scorella_kept 1"};
        RawPad pad;
        QVERIFY(pad.connectTo(w));
        pad.take(PadListMessage(w.m_slScData).toUtf8().size() + 1);
        pad.send(bytes);
        // The undo's answer after it shows when the bad bytes have been read.
        pad.send(PadFrame("scorella2qv command:undo"));
        const QByteArray answer = PadFrame("qv2scorella state:nothingtoundo");
        QCOMPARE(pad.take(answer.size()), answer);
        QCOMPARE(w.m_slScData, QStringList{"scorella_kept 1"});
        QVERIFY(w.m_bProjectSaved);
    }

    void padUndoWithNothingToUndo() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        boxes.titles.clear();
        listenWithoutPad(w);
        RawPad pad;
        QVERIFY(pad.connectTo(w));
        pad.send(PadFrame("scorella2qv command:undo"));
        const QByteArray expected = PadFrame("qv2scorella state:nothingtoundo");
        QCOMPARE(pad.take(expected.size()), expected);
        pad.send(PadFrame("scorella2qv command:redo"));
        const QByteArray redo = PadFrame("qv2scorella state:nothingtoredo");
        QCOMPARE(pad.take(redo.size()), redo);
        QVERIFY(boxes.titles.isEmpty()); // Quavoro itself shows nothing
    }

    void startActivateLoseAndRestartThePad() {
        if (!QFile::exists("/usr/bin/python3"))
            QSKIP("the stand-in pad needs /usr/bin/python3");
        QTemporaryDir dir;
        const QString log = dir.filePath("pad.log");
        qputenv("FAKE_PAD_LOG", log.toUtf8());
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        w.m_slScData = {"scorella_bitmap 19 10 20 0"};
        const QByteArray list = PadFrame("qv2scorella scorella_bitmap 19 10 20 0\n");
        w.on_scorellaButton_clicked();
        QVERIFY(w.m_pScProcess);
        QTRY_VERIFY_WITH_TIMEOUT(w.m_pScSocket != nullptr, 10000);
        QTRY_COMPARE(fileBytes(log), list);
        // A second press brings the running pad forward and starts nothing.
        QProcess* first = w.m_pScProcess;
        w.on_scorellaButton_clicked();
        QCOMPARE(w.m_pScProcess, first);
        QTRY_COMPARE(fileBytes(log), list + PadFrame("qv2scorella state:activate"));
        // The pad goes: the link goes, the notes stay.
        QSignalSpy finished(first, &QProcess::finished);
        first->kill();
        QVERIFY(finished.wait(10000));
        QVERIFY(!w.m_pScSocket);
        QVERIFY(!w.m_pScProcess);
        QCOMPARE(w.m_slScData, QStringList{"scorella_bitmap 19 10 20 0"});
        // The next press starts a new pad on the same server, which gets the notes.
        QFile::remove(log);
        w.on_scorellaButton_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(w.m_pScSocket != nullptr, 10000);
        QTRY_COMPARE(fileBytes(log), list);
        qunsetenv("FAKE_PAD_LOG");
    }
};

QTEST_MAIN(TstPadLink)
#include "tst_padlink.moc"
