// The loop passes' plan (where the read goes back to a loop's start, how often) and the
// marks that turn the output's frame into the source frame heard and the passes heard.
#include "engine/looppasses.h"

#include <QtTest>

#include <cstdint>

namespace {

PassLoop Loop(int64_t start, int64_t end, int passes, int64_t pause = 0) {
    PassLoop l;
    l.startFrame = start;
    l.endFrame = end;
    l.passesLeft = passes;
    l.pauseFrames = pause;
    return l;
}

PassMark Mark(int64_t out, int64_t src, int64_t end, int64_t start, int64_t pause, bool ended,
              double time = 2.0) {
    PassMark m;
    m.factors.time = time;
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

    // Where the factors change on a read from frame 0: at the start of each loop with
    // factors of its own and at the frame after its end, wherever its passes stand; a
    // loop without own factors sounds at the song's.
    void planFactors() {
        const StretchFactors song{1.0, 1.0}, slow{1.0, 1.25}, high{1.189, 1.0};
        PassLoop a = Loop(100, 200, 2), b = Loop(400, 500, 0), c = Loop(600, 700, -1);
        a.ownFactors = true;
        a.factors = slow;
        b.ownFactors = true;
        b.factors = high;
        c.factors = high; // not its own
        PassPlan plan;
        plan.Reset({c, b, a}, song);
        QList<int> edges;
        for (int64_t at = 0; edges.size() < 10;) {
            const int64_t edge = plan.NextFactorsEdge(at);
            if (edge == INT64_MAX)
                break;
            edges.push_back(int(edge));
            at = edge + 1;
        }
        QCOMPARE(edges, (QList<int>{100, 200, 400, 500}));
        QVERIFY(plan.NextFactorsEdge(100) == 100);
        QVERIFY(plan.FactorsAt(99) == song);
        QVERIFY(plan.FactorsAt(100) == slow);
        QVERIFY(plan.FactorsAt(199) == slow);
        QVERIFY(plan.FactorsAt(200) == song);
        QVERIFY(plan.FactorsAt(450) == high);
        QVERIFY(plan.FactorsAt(650) == song);
        // Passes taken do not move the edges.
        plan.Take(plan.NextJump(0));
        plan.Take(plan.NextJump(0));
        QCOMPARE(plan.NextJump(0)->startFrame, int64_t(600));
        QCOMPARE(plan.NextFactorsEdge(150), int64_t(200));
        QVERIFY(plan.FactorsAt(150) == slow);
    }

    // The heard position and factors through a change of factors: from the change on,
    // the output plays the source at the new time factor.
    void heardThroughAChangeOfFactors() {
        PassMarks marks;
        marks.Clear(0, {1.0, 1.0});
        PassMark change;
        change.outFrame = 1000;
        change.srcFrame = 1000;
        change.factors = {1.189, 1.25};
        marks.Push(change);
        QCOMPARE(marks.SourceFrameAt(999), 999.0);
        QVERIFY(marks.FactorsAt(999) == (StretchFactors{1.0, 1.0}));
        QCOMPARE(marks.SourceFrameAt(1000), 1000.0);
        QCOMPARE(marks.SourceFrameAt(1250), 1200.0);
        QVERIFY(marks.FactorsAt(1250) == (StretchFactors{1.189, 1.25}));
        marks.Clear(70, {1.0, 0.5});
        QCOMPARE(marks.SourceFrameAt(10), 90.0);
        QVERIFY(marks.FactorsAt(10) == (StretchFactors{1.0, 0.5}));
    }

    // Output frame to source frame through a splice (time factor 2: each source frame
    // lasts two output frames) and through a pause, where the loop's end is held.
    void heardPosition() {
        PassMarks marks;
        marks.Clear(50, {1.0, 2.0});
        QCOMPARE(marks.SourceFrameAt(0), 50.0);
        QCOMPARE(marks.SourceFrameAt(100), 100.0);
        // At output 300 the read went back from 200 to 100 (a splice); at 500 a pause of
        // 100 frames began at 200; from 600 the pass after it plays from 100.
        marks.Push(Mark(300, 100, 200, 100, 0, true));
        marks.Push(Mark(500, 200, 200, 100, 100, true));
        marks.Push(Mark(600, 100, 200, 100, 0, false));
        QCOMPARE(marks.SourceFrameAt(299), 199.5);
        QCOMPARE(marks.SourceFrameAt(300), 100.0);
        QCOMPARE(marks.SourceFrameAt(400), 150.0);
        QCOMPARE(marks.PauseLeft(499), int64_t(0));
        QCOMPARE(marks.SourceFrameAt(520), 200.0);
        QCOMPARE(marks.PauseLeft(520), int64_t(80));
        QCOMPARE(marks.SourceFrameAt(599), 200.0);
        QCOMPARE(marks.SourceFrameAt(620), 110.0);
        QCOMPARE(marks.PauseLeft(620), int64_t(0));
        marks.Clear(7);
        QCOMPARE(marks.SourceFrameAt(10), 17.0);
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
