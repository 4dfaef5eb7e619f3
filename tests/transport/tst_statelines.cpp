// The window's play-state lines ("*** Playing ***" and the others) on standard output,
// each one there as soon as its report was handled: scripts watch a running program for
// them through a pipe. Standard output goes to a file for the test; only the lines that
// stand alone count, so a line written through the logging (or with any prefix) does
// not.
#include "transportfixture.h"

#include "base/messageevent.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

using namespace transporttest;

namespace {

// Standard output into a file while the object lives.
class StdoutCapture {
public:
    explicit StdoutCapture(const QString& path) : m_path(path) {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        m_ok = m_saved >= 0 && fd >= 0 && ::dup2(fd, STDOUT_FILENO) >= 0;
        if (fd >= 0)
            ::close(fd);
    }
    ~StdoutCapture() {
        std::fflush(stdout);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
        }
    }
    bool ok() const { return m_ok; }

    // The state lines that reached the file so far: what a reader of the pipe has seen,
    // without flushing anything on the writer's behalf.
    QStringList stateLines() const {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("*** "))
                lines << QString::fromUtf8(line);
        return lines;
    }

private:
    QString m_path;
    int m_saved = -1;
    bool m_ok = false;
};

void sendPlayState(CQuavoro3Dlg& w, int state) {
    MessageEvent e(QEvent::Type(PlayStateEventType), reinterpret_cast<const char*>(&state),
                   int(sizeof state));
    QCoreApplication::sendEvent(&w, &e);
}

// The lines without stalls (the output waits for the first block, and a loaded machine
// may starve it for a moment) and without a line repeated at once.
QStringList withoutStalls(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        if (l != QLatin1String("*** Stalled ***") && (out.isEmpty() || out.last() != l))
            out << l;
    return out;
}

} // namespace

class TestStateLines : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_csSong; // 1 s

private slots:
    void initTestCase() {
        g_argc = 0;
        g_argv = nullptr;
        QVERIFY(m_dir.isValid());
        m_csSong = m_dir.filePath("song.wav");
        QVERIFY(WriteSteps(m_csSong, {440}, 1.0));
    }

    void eachStateHasItsLine_data();
    void eachStateHasItsLine();
    void playedSongWritesItsLines();
};

void TestStateLines::eachStateHasItsLine_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("playing") << 1 << QStringList{"*** Playing ***"};
    QTest::newRow("stalled") << 2 << QStringList{"*** Stalled ***"};
    QTest::newRow("paused") << 3 << QStringList{"*** Paused ***"};
    QTest::newRow("stopped") << 0 << QStringList{"*** Stopped ***"};
    QTest::newRow("unknown state") << 4 << QStringList{};
}

// Each report writes its line by the time its handling returns.
void TestStateLines::eachStateHasItsLine() {
    QFETCH(int, state);
    QFETCH(QStringList, lines);
    Session s;
    CQuavoro3Dlg& w = s.w();
    QStringList written;
    {
        StdoutCapture out(m_dir.filePath("state.txt"));
        QVERIFY(out.ok());
        sendPlayState(w, state);
        written = out.stateLines();
    }
    QCOMPARE(written, lines);
}

// The engine's own reports of a song played to its end.
void TestStateLines::playedSongWritesItsLines() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    // The test's own reports go to standard output too: none is made while it is taken.
    bool playing = false, ended = false;
    QStringList written;
    {
        StdoutCapture out(m_dir.filePath("played.txt"));
        QVERIFY(out.ok());
        w.on_playButton_clicked();
        playing = SpinUntil(
            [&] { return out.stateLines().contains(QLatin1String("*** Playing ***")); }, 10000);
        ended = PlayedToTheEnd(w, 20000);
        written = out.stateLines();
    }
    QVERIFY2(playing && ended, qPrintable(written.join(", ")));
    QCOMPARE(withoutStalls(written), QStringList({"*** Playing ***", "*** Stopped ***"}));
}

QTEST_MAIN(TestStateLines)
#include "tst_statelines.moc"
