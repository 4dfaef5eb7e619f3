// The sniffer on the loopback interface, end to end: a file fetched over plain HTTP
// shows up in the window of the main program. Needs capture rights (root or
// CAP_NET_RAW), python3 and curl; skipped with the reason otherwise.
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "app/globals.h"
#include "app/quavoro3dlg.h"
#include "common/boxcloser.h"
#include "sniffer/quavorosnifferwindow.h"
#include "sniffer/videosniffer.h"

namespace {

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

quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// An FLV header followed by bytes that never spell a response line.
QByteArray makeFlv(int size) {
    QByteArray d("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13);
    QRandomGenerator rng(7);
    while (d.size() < size)
        d.append(char('a' + rng.bounded(26)));
    return d;
}

void clickSceneButton(CQuavoro3Dlg& w, const char* name) {
    QObject* b = w.qmlObject(name);
    QVERIFY2(b, name);
    QVERIFY(QMetaObject::invokeMethod(b, "clicked"));
}

} // namespace

class TestSnifferLive : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        g_argc = 0;
        g_argv = nullptr;
    }

    void refusedWithoutInterfacesAsksAgain() {
        qputenv("QUAVORO_SNIFF_INTERFACES", "quavoro-test-none");
        BoxCloser boxes; // also answers start-up's notes on missing tools
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        const int before = boxes.texts.size();
        clickSceneButton(w, "snifferButton");
        QTRY_COMPARE(boxes.texts.size(), before + 1);
        QVERIFY(boxes.texts.last().contains("setcap cap_net_raw"));
        QVERIFY(!w.m_pSnifferWindow);
        clickSceneButton(w, "snifferButton");
        QTRY_COMPARE(boxes.texts.size(), before + 2);
        QVERIFY(!w.m_pSnifferWindow);
    }

    void fetchedFileIsListed() {
        const QString reason = liveSkipReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        qputenv("QUAVORO_SNIFF_INTERFACES", "lo");

        QTemporaryDir dir;
        const QByteArray flv = makeFlv(200 * 1024);
        QFile f(dir.filePath("clip.flv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(flv);
        f.close();

        const quint16 port = freePort();
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("python3", {"-m", "http.server", QString::number(port), "--bind",
                                 "127.0.0.1", "--directory", dir.path()});
        QVERIFY(server.waitForStarted());
        auto cleanup = qScopeGuard([&] {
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

        BoxCloser boxes;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        clickSceneButton(w, "snifferButton");
        QTRY_VERIFY(w.m_pSnifferWindow && w.m_pSnifferWindow->isVisible());
        QuavoroSnifferWindow* sw = w.m_pSnifferWindow;
        QVERIFY(!g_videoSniffers.empty());
        QVERIFY(g_videoSniffers.front()->isCapturing());

        const QString url = QString("http://127.0.0.1:%1/clip.flv").arg(port);
        QProcess curl;
        curl.start("curl", {"-s", "-o", dir.filePath("fetched.flv"), url});
        QVERIFY(curl.waitForFinished(20000));
        QCOMPARE(curl.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(sw->itemCount(), 1, 3000);
        const SniffedItem& it = sw->item(0);
        QCOMPARE(QString::fromLatin1(it.m_csURL), url);
        QCOMPARE(it.m_csType, QString("flv"));
        QCOMPARE(it.m_lSizeBytes, qint32(flv.size()));
        QVERIFY(it.m_sHeader.startsWith("GET /clip.flv HTTP/1.1\r\n"));
        auto* t = sw->findChild<QTableWidget*>("snifferQueueTable");
        QCOMPARE(t->item(0, 1)->text(), QString("flv"));
        QCOMPARE(t->item(0, 2)->text(), QString("0.20 MB"));

        // Closing hides; the button shows the same window again.
        sw->close();
        QVERIFY(!sw->isVisible());
        clickSceneButton(w, "snifferButton");
        QTRY_VERIFY(sw->isVisible());
        QCOMPARE(w.m_pSnifferWindow, sw);
        CVideoSniffer::stopAll();
    }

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
