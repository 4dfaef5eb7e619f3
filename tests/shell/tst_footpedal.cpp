// The foot-pedal monitor and the reader program "pedalprobe".
#include "app/hidmonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {
// Builds the probe path from QUAVORO_BUNDLE_DIR; with the variable unset the result is
// "/pedalprobe" at the root.
QString probePath() {
    return qEnvironmentVariable("QUAVORO_BUNDLE_DIR") + QStringLiteral("/pedalprobe");
}

// A stand-in reader: a shell script of ours.
QString writeScript(const QTemporaryDir& dir, const QByteArray& body) {
    // The name holds a space, so these tests also cover a reader path that must not be split into
    // words.
    const QString path = dir.path() + QStringLiteral("/fake reader");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    f.close();
    // Owner-only read, write and execute bits; without the execute bit the monitor could not start
    // the script.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Collects the first argument of each buttonPressed emission in order, so a whole sequence can be
// compared at once.
QList<int> buttons(const QSignalSpy& spy) {
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toInt();
    return out;
}

// Writes one zero-initialised input_event, its time fields left zero, to a pipe or uinput
// descriptor. A failed or short write fails the test through QVERIFY, which returns only from this
// helper.
void writeEvent(int fd, int type, int code, int value) {
    input_event ev{};
    ev.type = quint16(type);
    ev.code = quint16(code);
    ev.value = value;
    QVERIFY(::write(fd, &ev, sizeof ev) == ssize_t(sizeof ev));
}
} // namespace

class FootPedalTest : public QObject {
    Q_OBJECT
private slots:
    // Only the first byte counts: "0" gives -1, each listed nonzero digit gives the digit halved
    // and rounded down (so "3" gives 1 and "9" gives 4), and a line not starting with a digit
    // gives -1.
    void linesToButtons_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("button");
        QTest::newRow("0") << QByteArray("0") << -1;
        QTest::newRow("1") << QByteArray("1") << 0;
        QTest::newRow("2") << QByteArray("2") << 1;
        QTest::newRow("3") << QByteArray("3") << 1;
        QTest::newRow("4") << QByteArray("4") << 2;
        QTest::newRow("5") << QByteArray("5") << 2;
        QTest::newRow("9") << QByteArray("9") << 4;
        QTest::newRow("12: first character only") << QByteArray("12") << 0;
        QTest::newRow("letter") << QByteArray("a1") << -1;
        QTest::newRow("blank") << QByteArray(" 1") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void linesToButtons() {
        QFETCH(QByteArray, line);
        QFETCH(int, button);
        QCOMPARE(HidMonitor::buttonForLine(line), button);
    }

    void everyLineOfOneWriteInOrder() {
        QTemporaryDir dir;
        // Several changes in one write, then a line whose end comes later.
        const QString reader = writeScript(
            dir, "printf '1\\n0\\n2\\n4\\nx\\n3'\nread go\nprintf '\\n'\nexec cat >/dev/null\n");
        HidMonitor monitor(nullptr, reader);
        QSignalSpy spy(&monitor, &HidMonitor::buttonPressed);
        QTRY_COMPARE(buttons(spy), (QList<int>{0, 1, 2}));
        // The partial "3" waits for its line end.
        QTest::qWait(0);
        QCOMPARE(buttons(spy), (QList<int>{0, 1, 2}));
        // Writes to the reader's standard input; the script's read consumes it before printing the
        // newline, and exec cat then keeps the script alive on its input.
        monitor.process()->write("go\n");
        QTRY_COMPARE(buttons(spy), (QList<int>{0, 1, 2, 1}));
    }

    void readerEndsWithTheMonitor() {
        QTemporaryDir dir;
        // A reader that ignores the end of its input and SIGTERM.
        const QString reader =
            writeScript(dir, "trap '' TERM\necho ready\nwhile :; do sleep 1; done\n");
        // pid is kept outside the block so it can be checked after the monitor's destructor has
        // run.
        qint64 pid = 0;
        {
            HidMonitor monitor(nullptr, reader);
            QVERIFY(monitor.process()->waitForStarted(5000));
            pid = monitor.process()->processId();
            QVERIFY(pid > 0);
        }
        // Signal 0 only probes for the process. -1 means it no longer exists, which also requires
        // it to have been reaped, since a zombie still answers signal 0.
        QCOMPARE(::kill(pid_t(pid), 0), -1);
    }

    void missingReaderIsReportedOnce() {
        HidMonitor monitor(nullptr, QStringLiteral("/no/such/pedalprobe"));
        QSignalSpy stopped(&monitor, &HidMonitor::readerStopped);
        // QTRY_COMPARE waits and then demands exactly one readerStopped for the failed start,
        // together with a non-empty reason.
        QTRY_COMPARE(stopped.count(), 1);
        QVERIFY(!monitor.stopReason().isEmpty());
    }

    void probeRefusesWithoutADevice_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("missing path") << "/no/such/event0";
        QTest::newRow("not an id") << "pedal please";
        QTest::newRow("unknown id") << "ffff:fffe";
    }
    // Each row names a device the probe cannot use. The test expects exit code 1, exactly one line
    // on standard error starting with "pedalprobe: ", and nothing on standard output.
    void probeRefusesWithoutADevice() {
        QFETCH(QString, device);
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUAVORO_PEDAL_DEVICE"), device);
        probe.setProcessEnvironment(env);
        probe.start(probePath(), {});
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitCode(), 1);
        const QByteArray err = probe.readAllStandardError();
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(err.startsWith("pedalprobe: "));
        QVERIFY(probe.readAllStandardOutput().isEmpty());
    }

    void probeReportsChangesAndEndsWithItsInput() {
        // A recorded event stream in a pipe stands in for the device.
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.path() + QStringLiteral("/events"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // On Linux, opening a FIFO read-write does not block waiting for the other end, and the
        // test's own write end means the probe never reads end of file from it.
        const int fd = ::open(fifo.constData(), O_RDWR);
        QVERIFY(fd >= 0);
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUAVORO_PEDAL_DEVICE"), QFile::decodeName(fifo));
        probe.setProcessEnvironment(env);
        probe.start(probePath(), {});
        QVERIFY(probe.waitForStarted(5000));
        // The expected output is the set of held keys as a bit mask after each change, with A as
        // 1, B as 2 and C as 4: A down gives 1, B down 3, A up 2, C down 6, B up 4 and C up 0. The
        // value-2 repeat and the SYN_REPORT add no line.
        writeEvent(fd, EV_KEY, KEY_A, 1);
        writeEvent(fd, EV_SYN, SYN_REPORT, 0);
        writeEvent(fd, EV_KEY, KEY_B, 1);
        writeEvent(fd, EV_KEY, KEY_B, 2); // autorepeat: no change
        writeEvent(fd, EV_KEY, KEY_A, 0);
        writeEvent(fd, EV_KEY, KEY_C, 1);
        writeEvent(fd, EV_KEY, KEY_B, 0);
        writeEvent(fd, EV_KEY, KEY_C, 0);
        QByteArray out;
        // Output may arrive in pieces, so each retry appends to out until six lines are there.
        QTRY_VERIFY((out += probe.readAllStandardOutput()).count('\n') >= 6);
        QCOMPARE(out, QByteArray("1\n3\n2\n6\n4\n0\n"));
        // The probe is expected to end when its standard input closes, not the FIFO, with exit
        // code 0.
        probe.closeWriteChannel();
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        ::close(fd);
    }

    void probeEndsWithItsParent() {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.path() + QStringLiteral("/events"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const int fd = ::open(fifo.constData(), O_RDWR); // input that never ends
        QVERIFY(fd >= 0);
        // A parent shell starts the reader, tells its pid, and ends on our word.
        QProcess parent;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUAVORO_PEDAL_DEVICE"), QFile::decodeName(fifo));
        parent.setProcessEnvironment(env);
        // Inside sh -c, $0 is the probe path and $1 the FIFO. The probe runs in the background
        // with QUAVORO_PEDAL_PARENT set to the shell's pid and the FIFO as its standard input, $!
        // prints its pid, and read holds the shell until the test writes a line.
        parent.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("QUAVORO_PEDAL_PARENT=$$ \"$0\" <\"$1\" & echo $!; read x"),
                      probePath(), QFile::decodeName(fifo)});
        QVERIFY(parent.waitForStarted(5000));
        QByteArray line;
        QTRY_VERIFY((line += parent.readAllStandardOutput()).endsWith('\n'));
        const pid_t probe = pid_t(line.trimmed().toLongLong());
        QVERIFY(probe > 0);
        // The probe is alive while its named parent runs. Its standard input is the FIFO that
        // never ends, so only the parent ending can stop it below.
        QCOMPARE(::kill(probe, 0), 0);
        // Also when the parent ends before the reader is up: it then ends at once.
        parent.write("\n");
        QVERIFY(parent.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(::kill(probe, 0) != 0, 10000);
        ::close(fd);
    }

    void probeEndsWhenItsParentIsNotTheOneNamed() {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.path() + QStringLiteral("/events"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const int fd = ::open(fifo.constData(), O_RDWR);
        QVERIFY(fd >= 0);
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUAVORO_PEDAL_DEVICE"), QFile::decodeName(fifo));
        // Pid 1 is named as the parent while the real parent is this test, and the probe's
        // standard input stays open; the test expects it to exit on its own with code 0.
        env.insert(QStringLiteral("QUAVORO_PEDAL_PARENT"), QStringLiteral("1"));
        probe.setProcessEnvironment(env);
        probe.start(probePath(), {});
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitCode(), 0);
        ::close(fd);
    }

    void probeReadsAVirtualPedal() {
        const int ui = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK);
        if (ui < 0)
            QSKIP("no writable /dev/uinput on this machine: a virtual input device cannot be made");
        // Only key events and the three buttons BTN_0, BTN_1 and BTN_2 are enabled on the virtual
        // device.
        ioctl(ui, UI_SET_EVBIT, EV_KEY);
        for (int key : {BTN_0, BTN_1, BTN_2})
            ioctl(ui, UI_SET_KEYBIT, key);
        uinput_setup setup{};
        setup.id.bustype = BUS_USB;
        setup.id.vendor = 0x1d6b;
        setup.id.product = 0x7e57;
        std::strcpy(setup.name, "Quavoro Test Foot Switch");
        QVERIFY(ioctl(ui, UI_DEV_SETUP, &setup) == 0);
        QVERIFY(ioctl(ui, UI_DEV_CREATE) == 0);
        // The device node appears once the kernel (and udev) made it.
        QString node;
        // Scans the event nodes for one whose EVIOCGID ids match the vendor and product set above,
        // closing each descriptor it opened. QDir::System is needed because device nodes are not
        // regular files.
        auto findNode = [&node] {
            for (const QFileInfo& f :
                 QDir(QStringLiteral("/dev/input"))
                     .entryInfoList({QStringLiteral("event*")}, QDir::System)) {
                const int fd = ::open(QFile::encodeName(f.filePath()).constData(), O_RDONLY);
                input_id id{};
                const bool match = fd >= 0 && ioctl(fd, EVIOCGID, &id) == 0 &&
                                   id.vendor == 0x1d6b && id.product == 0x7e57;
                if (fd >= 0)
                    ::close(fd);
                if (match) {
                    node = f.filePath();
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(findNode(), 10000);
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The same vendor and product pair, written as hex "vendor:product", selects the device by
        // id instead of by path.
        env.insert(QStringLiteral("QUAVORO_PEDAL_DEVICE"), QStringLiteral("1d6b:7e57"));
        probe.setProcessEnvironment(env);
        probe.start(probePath(), {});
        QVERIFY(probe.waitForStarted(5000));
        // Events count once the reader holds the device open.
        auto holdsNode = [&] {
            const QString fds = QStringLiteral("/proc/%1/fd").arg(probe.processId());
            for (const QFileInfo& f : QDir(fds).entryInfoList(QDir::System | QDir::Files))
                if (f.symLinkTarget() == node)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(holdsNode(), 10000);
        QByteArray out;
        // Each key change is followed by SYN_REPORT.
        auto emitKey = [&](int code, int value) {
            writeEvent(ui, EV_KEY, code, value);
            writeEvent(ui, EV_SYN, SYN_REPORT, 0);
        };
        emitKey(BTN_1, 1);
        emitKey(BTN_1, 0);
        emitKey(BTN_2, 1);
        emitKey(BTN_2, 0);
        QTRY_VERIFY((out += probe.readAllStandardOutput()).count('\n') >= 4);
        // BTN_1 counts as 2 and BTN_2 as 4 in the printed mask, and each release returns it to 0.
        QCOMPARE(out, QByteArray("2\n0\n4\n0\n"));
        probe.closeWriteChannel();
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitCode(), 0);
        ioctl(ui, UI_DEV_DESTROY);
        ::close(ui);
    }
};

QTEST_MAIN(FootPedalTest)
#include "tst_footpedal.moc"
