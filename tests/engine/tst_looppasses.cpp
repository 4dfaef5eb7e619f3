// The loop passes' plan (where the read goes back to a loop's start, how often) and the
// marks that turn the output's frame into the source frame heard and the passes heard.
#include "engine/looppasses.h"

#include <QtTest>

namespace {

PassLoop Loop(int64_t start, int64_t end, int passes, int64_t pause = 0) {
    PassLoop l;
    l.startFrame = start;
    l.endFrame = end;
    l.passesLeft = passes;
    l.pauseFrames = pause;
    return l;
}

PassMark Mark(int64_t out, int64_t src, int64_t end, int64_t start, int64_t pause, bool ended) {
    PassMark m;
    m.outFrame = out;
    m.srcFrame = src;
    m.endFrame = end;
    m.startFrame = start;
    m.pauseFrames = pause;
    m.passEnded = ended;
    return m;
}

} // namespace

class TestLoopPasses : public QObject {
    Q_OBJECT

private slots:
    // Reading from frame 0 through three loops, taking each jump as the read would: the
    // ends it goes back from, in order.
    void planJumps_data() {
        QTest::addColumn<int>("firstPasses");
        QTest::addColumn<int>("secondPasses");
        QTest::addColumn<QList<int>>("jumps"); // the loop ends gone back from, in order
        QTest::newRow("none left") << 0 << 0 << QList<int>{};
        QTest::newRow("two, one") << 2 << 1 << QList<int>{200, 200, 500};
        QTest::newRow("first done") << 0 << 2 << QList<int>{500, 500};
        QTest::newRow("endless") << -1 << 1 << QList<int>{200, 200, 200, 200, 200, 200};
    }
    void planJumps() {
        QFETCH(int, firstPasses);
        QFETCH(int, secondPasses);
        QFETCH(QList<int>, jumps);
        PassPlan plan;
        // Given out of order, and one without a length that is left out.
        plan.Reset({Loop(400, 500, secondPasses), Loop(100, 200, firstPasses), Loop(700, 700, 5)});
        QList<int> made;
        int64_t at = 0;
        while (made.size() < 6) {
            const PassLoop* jump = plan.NextJump(at);
            if (!jump)
                break;
            made.push_back(int(jump->endFrame));
            plan.Take(jump);
            at = jump->startFrame;
        }
        QCOMPARE(made, jumps);
    }

    // A read that starts at or after a loop's end does not go back in it.
    void planLooksAhead() {
        PassPlan plan;
        plan.Reset({Loop(100, 200, 3)});
        QVERIFY(plan.NextJump(199) != nullptr);
        QVERIFY(plan.NextJump(200) == nullptr);
        QVERIFY(plan.NextJump(0) != nullptr);
        plan.Reset({});
        QVERIFY(plan.Empty());
        QVERIFY(plan.NextJump(0) == nullptr);
    }

    // Output frame to source frame through a splice (time factor 2: each source frame
    // lasts two output frames) and through a pause, where the loop's end is held.
    void heardPosition() {
        PassMarks marks;
        marks.Clear(50);
        QCOMPARE(marks.SourceFrameAt(0, 2.0), 50.0);
        QCOMPARE(marks.SourceFrameAt(100, 2.0), 100.0);
        // At output 300 the read went back from 200 to 100 (a splice); at 500 a pause of
        // 100 frames began at 200; from 600 the pass after it plays from 100.
        marks.Push(Mark(300, 100, 200, 100, 0, true));
        marks.Push(Mark(500, 200, 200, 100, 100, true));
        marks.Push(Mark(600, 100, 200, 100, 0, false));
        QCOMPARE(marks.SourceFrameAt(299, 2.0), 199.5);
        QCOMPARE(marks.SourceFrameAt(300, 2.0), 100.0);
        QCOMPARE(marks.SourceFrameAt(400, 2.0), 150.0);
        QCOMPARE(marks.PauseLeft(499), int64_t(0));
        QCOMPARE(marks.SourceFrameAt(520, 2.0), 200.0);
        QCOMPARE(marks.PauseLeft(520), int64_t(80));
        QCOMPARE(marks.SourceFrameAt(599, 2.0), 200.0);
        QCOMPARE(marks.SourceFrameAt(620, 2.0), 110.0);
        QCOMPARE(marks.PauseLeft(620), int64_t(0));
        marks.Clear(7);
        QCOMPARE(marks.SourceFrameAt(10, 1.0), 17.0);
    }

    // The passes heard to end, each once, in order; a pass after a pause begins without
    // ending one; nothing before it is heard.
    void endedPasses() {
        PassMarks marks;
        marks.Clear(0);
        marks.Push(Mark(300, 100, 200, 100, 0, true));
        marks.Push(Mark(500, 200, 200, 100, 100, true));
        marks.Push(Mark(600, 100, 200, 100, 0, false));
        PassMark m;
        QVERIFY(!marks.TakeEndedPass(299, &m));
        QVERIFY(marks.TakeEndedPass(700, &m));
        QCOMPARE(m.outFrame, int64_t(300));
        QCOMPARE(m.pauseFrames, int64_t(0));
        QVERIFY(marks.TakeEndedPass(700, &m));
        QCOMPARE(m.outFrame, int64_t(500));
        QCOMPARE(m.pauseFrames, int64_t(100));
        QCOMPARE(m.endFrame, int64_t(200));
        QCOMPARE(m.startFrame, int64_t(100));
        QVERIFY(!marks.TakeEndedPass(700, &m));
        // A new playback forgets what the last one had not heard.
        marks.Push(Mark(900, 100, 200, 100, 0, true));
        marks.Clear(0);
        QVERIFY(!marks.TakeEndedPass(1000, &m));
    }
};

QTEST_GUILESS_MAIN(TestLoopPasses)
#include "tst_looppasses.moc"
