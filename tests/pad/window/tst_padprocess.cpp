// The real ScorellaQt from the bundle, started as Quavoro starts it: no
// arguments, offscreen, with QUAVORO_PAD_SOCKET naming a server of the test.

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Starts the bundled ScorellaQt executable as a child QProcess and checks, through its standard
// error and a QLocalServer the test owns, how the pad connects on its link and when it ends.
// initTestCase works out the program path once from QUAVORO_BUNDLE_DIR. start sets the offscreen
// platform and the socket variable, collects standard error into the caller's buffer, and waits
// for the launch. Each test then listens where the pad will look, or on purpose leaves no server
// there, waits for the matching standard error text, and either kills the pad or lets it end by
// itself.
class TestPadProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void connectsOnceWritingNothing();
    void endsWhenTheLinkCloses();
    void runsWithoutServer();
    void fallbackAddress();
    void startsWithoutFont();

private:
    // Starts the pad; its standard error is gathered in *pErr.
    void start(QProcess& pad, const QString& program, const QString& socketPath, QByteArray* pErr);
    // Full path of the executable, set by initTestCase and used by every test.
    QString m_csProgram;
};

void TestPadProcess::initTestCase() {
    const QString bundle = qEnvironmentVariable("QUAVORO_BUNDLE_DIR");
    // Fails the whole run at once if the bundle folder is not given or holds no ScorellaQt.
    QVERIFY2(!bundle.isEmpty(), "QUAVORO_BUNDLE_DIR is not set");
    m_csProgram = bundle + "/ScorellaQt";
    QVERIFY2(QFile::exists(m_csProgram), qPrintable(m_csProgram));
}

void TestPadProcess::start(QProcess& pad, const QString& program, const QString& socketPath,
                           QByteArray* pErr) {
    // Starts from the test's own environment, so the pad keeps every other variable it would
    // normally get.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // An empty path removes the variable entirely rather than setting it empty; fallbackAddress
    // relies on this.
    if (socketPath.isEmpty())
        env.remove("QUAVORO_PAD_SOCKET");
    else
        env.insert("QUAVORO_PAD_SOCKET", socketPath);
    pad.setProcessEnvironment(env);
    // pad is the context object, so the connection ends when pad is destroyed. Every chunk is
    // appended as it arrives, so pErr must stay alive as long as pad.
    connect(&pad, &QProcess::readyReadStandardError, &pad,
            [&pad, pErr] { *pErr += pad.readAllStandardError(); });
    pad.start(program, QStringList());
    QVERIFY(pad.waitForStarted(30000));
}

// A server at RuntimeLocation/padtest counts connections and keeps every byte the pad sends. The
// pad must connect exactly once, log both link messages, and send nothing at all, up to and
// including its death.
void TestPadProcess::connectsOnceWritingNothing() {
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/padtest";
    // Deletes a socket left over from an earlier run, since listen can fail while it is there.
    QLocalServer::removeServer(path);
    QLocalServer server;
    QVERIFY(server.listen(path));
    int nConnections = 0;
    QList<QLocalSocket*> peers;
    QByteArray received;
    connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = server.nextPendingConnection()) {
            ++nConnections;
            peers << s;
            connect(s, &QLocalSocket::readyRead, [s, &received] { received += s->readAll(); });
        }
    });
    QProcess pad;
    QByteArray err;
    start(pad, m_csProgram, path, &err);
    QTRY_VERIFY_WITH_TIMEOUT(nConnections == 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(err.contains("connected to QV"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(err.contains("link to"), 30000);
    QCOMPARE(pad.state(), QProcess::Running);
    // Whatever the pad wrote before it ends reaches the server before the hang-up.
    pad.kill();
    QVERIFY(pad.waitForFinished(30000));
    // Waiting for the peer to drop and then reading once more picks up any bytes that arrived just
    // before the hang-up.
    QTRY_VERIFY_WITH_TIMEOUT(peers.first()->state() == QLocalSocket::UnconnectedState, 30000);
    received += peers.first()->readAll();
    QCOMPARE(received, QByteArray());
    QCOMPARE(nConnections, 1);
    QVERIFY(!server.hasPendingConnections());
}

// Quavoro gone with the whole page: the pad does not stay behind, waiting for input
// that can reach nobody; it ends by itself.
void TestPadProcess::endsWhenTheLinkCloses() {
    QTemporaryDir dir;
    QLocalServer server;
    // A name inside a temporary folder keeps this server apart from any other run.
    QVERIFY(server.listen(dir.filePath("quavorqt-test")));
    QProcess pad;
    QByteArray err;
    start(pad, m_csProgram, server.fullServerName(), &err);
    QVERIFY(server.waitForNewConnection(30000));
    QLocalSocket* peer = server.nextPendingConnection();
    QVERIFY(peer);
    QTRY_VERIFY_WITH_TIMEOUT(err.contains("connected to QV"), 30000);
    // Closing Quavoro's end is the event under test: the pad must then exit normally with code 0
    // and log that the link closed.
    peer->disconnectFromServer();
    QVERIFY(pad.waitForFinished(30000));
    QCOMPARE(pad.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pad.exitCode(), 0);
    QVERIFY(err.contains("link to QV closed"));
}

// No server listens at RuntimeLocation/nobody. The pad must keep running, name the path it tried
// in its standard error, and never claim a connection.
void TestPadProcess::runsWithoutServer() {
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/nobody";
    QProcess pad;
    QByteArray err;
    start(pad, m_csProgram, path, &err);
    QTRY_VERIFY_WITH_TIMEOUT(err.contains("link to"), 30000);
    QVERIFY(err.contains(path.toUtf8()));
    QVERIFY(!err.contains("connected to QV"));
    QCOMPARE(pad.state(), QProcess::Running);
    // Still running: it dies by the signal, not by an exit of its own.
    pad.kill();
    QVERIFY(pad.waitForFinished(30000));
    QCOMPARE(pad.exitStatus(), QProcess::CrashExit);
}

void TestPadProcess::fallbackAddress() {
    // Without QUAVORO_PAD_SOCKET the pad tries "quavorqt" in the private runtime folder.
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/quavorqt";
    // Clears a leftover socket at the fallback name before listening there.
    QLocalServer::removeServer(path);
    QLocalServer server;
    QVERIFY(server.listen(path));
    QProcess pad;
    QByteArray err;
    // The empty socket path makes start remove QUAVORO_PAD_SOCKET, so only the fallback address
    // can make the connection.
    start(pad, m_csProgram, QString(), &err);
    QVERIFY(server.waitForNewConnection(30000));
    QTRY_VERIFY_WITH_TIMEOUT(err.contains("connected to QV"), 30000);
    pad.kill();
    QVERIFY(pad.waitForFinished(30000));
}

void TestPadProcess::startsWithoutFont() {
    // Only the executable is copied into an empty temporary folder, so no Musica.ttf sits beside
    // it. The pad must still reach its link attempt and keep running after logging "add font :
    // -1".
    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    const QString program = copy.filePath("ScorellaQt");
    QVERIFY(QFile::copy(m_csProgram, program));
    QVERIFY(!QFile::exists(copy.filePath("Musica.ttf")));
    QProcess pad;
    QByteArray err;
    start(pad, program, copy.filePath("nobody"), &err);
    QTRY_VERIFY_WITH_TIMEOUT(err.contains("link to"), 30000);
    QVERIFY2(err.contains("add font : -1"), err.constData());
    QCOMPARE(pad.state(), QProcess::Running);
    pad.kill();
    QVERIFY(pad.waitForFinished(30000));
}

// The test itself shows no widgets; it needs only an event loop for the server and process
// signals.
QTEST_GUILESS_MAIN(TestPadProcess)
#include "tst_padprocess.moc"
