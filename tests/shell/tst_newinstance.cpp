// "Create New Instance" starts the program again, detached, while this one works on.
// The program started here is this test itself: run with QUAVORO_TEST_CHILD set, it
// acts as the second instance (a window of its own, a mark file while it runs).
#include "app/quavoro3dlg.h"
#include "base/globals.h"
#include "modalcloser.h"

#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QtTest>

#include <signal.h>

namespace {
int runAsSecondInstance(int argc, char** argv, const QString& mark) {
    QApplication app(argc, argv);
    g_argc = 0;
    g_argv = nullptr;
    ModalCloser closer;
    CQuavoro3Dlg w;
    QTimer poll;
    // Up: say so with the pid; end when the first instance takes the mark away.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!w.isVisible())
            return;
        if (!QFile::exists(mark + QStringLiteral(".seen"))) {
            QFile f(mark);
            if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                f.write(QByteArray::number(QCoreApplication::applicationPid()));
                f.close();
                QFile(mark + QStringLiteral(".seen")).open(QIODevice::WriteOnly);
            }
        } else if (!QFile::exists(mark)) {
            QCoreApplication::exit(0);
        }
    });
    poll.start(20);
    // Never left behind by a test that failed half-way.
    QTimer::singleShot(120000, [] { QCoreApplication::exit(1); });
    return app.exec();
}
} // namespace

class NewInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceRunsBesideTheFirst() {
        g_argc = 0;
        g_argv = nullptr;
        ModalCloser closer;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        const QString recent = QDir::homePath() + QStringLiteral("/Quavoro 3/recent.lst");
        QFile::remove(recent + QStringLiteral(".before"));
        QVERIFY(QFile::copy(recent, recent + QStringLiteral(".before")));

        const QString mark = QDir::homePath() + QStringLiteral("/second-instance");
        struct RemoveMark {
            QString path;
            ~RemoveMark() { QFile::remove(path); }
        } removeMark{mark};
        qputenv("QUAVORO_TEST_CHILD", QFile::encodeName(mark));
        QAction* item = nullptr;
        for (QAction* top : w.appMenuBar()->actions())
            if (top->text() == QLatin1String("File"))
                item = top->menu()->actions().value(0);
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Create New Instance"));
        item->trigger();
        qunsetenv("QUAVORO_TEST_CHILD");

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark + QStringLiteral(".seen")), 60000);
        QFile f(mark);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const qint64 pid = f.readAll().toLongLong();
        f.close();
        QVERIFY(pid > 0 && pid != QCoreApplication::applicationPid());
        QCOMPARE(::kill(pid_t(pid), 0), 0);

        // This instance goes on working while the other runs.
        QVERIFY(w.isVisible());
        closer.boxTexts.clear();
        w.on_undoButton_clicked(false);
        QTRY_COMPARE(closer.boxTexts, QStringList{QStringLiteral("Nothing to Undo.")});
        QCOMPARE(::kill(pid_t(pid), 0), 0);
        QFile a(recent), b(recent + QStringLiteral(".before"));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());

        // Let the second one end.
        QVERIFY(QFile::remove(mark));
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, 30000);
    }
};

int main(int argc, char** argv) {
    const QString child = qEnvironmentVariable("QUAVORO_TEST_CHILD");
    if (!child.isEmpty())
        return runAsSecondInstance(argc, argv, child);
    QApplication app(argc, argv);
    NewInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_newinstance.moc"
