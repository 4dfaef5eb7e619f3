#pragma once
// The tests' one wait: runs the event loop until a condition holds, checking it every
// few milliseconds (finer than QTest::qWaitFor's 10 ms, for tests that read a play
// position), so a test waits on what it needs and never on a fixed time.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

// True as soon as cond() holds; false when it still does not after ms milliseconds.
template <typename F> bool SpinUntil(F cond, int ms) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(2);
    }
    return true;
}
