// Loop model: pending slot, guard, labels, deletion, shifts after cuts and
// insertions, look-ups and their tolerances, navigation, repeat counts, clamping and
// the loading path of saved loops.
#include "waveview/wavedisplayloops.h"

#include <QtTest>

namespace {
using Span = QPair<double, double>;

// Adds a start with neutral settings (pitch 0, tempo 10000, VR 0, empty EQ, repeat -1, delay 0);
// the result is the slot used, or -1 when refused, and pnLoop receives the completed loop's
// number, or -1 when the edge leaves a loop pending.
int AddStart(CWaveDisplayLoops& m, double t, const QString& label = QString(),
             int* pnLoop = nullptr) {
    return m.AddStartLoop(label, t, 0, 10000, 0, QString(), -1, 0, pnLoop);
}
int AddEnd(CWaveDisplayLoops& m, double t, const QString& label = QString(),
           int* pnLoop = nullptr) {
    return m.AddEndLoop(label, t, 0, 10000, 0, QString(), -1, 0, pnLoop);
}
// Returns the number of the completed loop; n starts at -1, so a refused pair yields -1.
int AddLoop(CWaveDisplayLoops& m, double s, double e, const QString& label = QString()) {
    AddStart(m, s, label);
    int n = -1;
    AddEnd(m, e, label, &n);
    return n;
}
// GetLoopCount counts only complete loops, so a pending slot never appears in the list.
QList<Span> Spans(const CWaveDisplayLoops& m) {
    QList<Span> list;
    for (int i = 0; i < m.GetLoopCount(); ++i)
        list << Span(m.GetLoopPointer(i)->m_dStart, m.GetLoopPointer(i)->m_dEnd);
    return list;
}
} // namespace

class TestLoopModel : public QObject {
    Q_OBJECT

private slots:
    void endThenStartCompletes() {
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        int n = 99;
        // An end may come first: it takes pending slot 0, the call returns that slot, and n is set
        // to -1 because nothing is complete yet.
        QCOMPARE(AddEnd(m, 5.0, QString(), &n), 0);
        QCOMPARE(n, -1);
        QCOMPARE(m.GetLoopCount(), 0);
        QVERIFY(!m.IsLastLoopComplete());
        QCOMPARE(m.GetEndPosition(0), 5.0);
        QCOMPARE(m.GetStartPosition(0), -1.0);
        QVERIFY(m.GetLoopPointer(0) == nullptr); // pending loops are not handed out
        QCOMPARE(AddStart(m, 2.0, QString(), &n), 0);
        QCOMPARE(n, 0);
        QCOMPARE(m.GetLoopCount(), 1);
        QCOMPARE(Spans(m), QList<Span>({Span(2.0, 5.0)}));
        // A loop completed with an empty label gets the next automatic number.
        QCOMPARE(m.GetLoopLabel(0), QString("L1"));
        AddLoop(m, 10, 12);
        QCOMPARE(m.GetLoopLabel(1), QString("L2"));
    }

    // An edge offered to a table holding [8, 12], optionally after a pending edge.
    void refusals_data() {
        // Each row starts from the single loop [8, 12] and offers one start or end; the rows show
        // that both edges of a loop count as inside it, that a pending edge fixes which side the
        // other edge may take, and that a completed loop must stay more than 0.1 s clear of any
        // other: an end at 7.9 beside a loop starting at 8 is refused, one at 7.89 is accepted.
        QTest::addColumn<double>("pendingEnd");   // -1: none
        QTest::addColumn<double>("pendingStart"); // -1: none
        QTest::addColumn<bool>("isStart");
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("start inside") << -1.0 << -1.0 << true << 10.0 << false;
        QTest::newRow("start on loop start") << -1.0 << -1.0 << true << 8.0 << false;
        QTest::newRow("start on loop end") << -1.0 << -1.0 << true << 12.0 << false;
        QTest::newRow("end inside") << -1.0 << -1.0 << false << 10.0 << false;
        // A lone start 0.05 s after the loop is accepted, and the next row shows the same start
        // refused once an end completes it, so the guard is applied when a loop is completed.
        QTest::newRow("pending start close to a loop") << -1.0 << -1.0 << true << 12.05 << true;
        QTest::newRow("completing end inside guard") << -1.0 << 12.05 << false << 20.0 << false;
        QTest::newRow("start equal to pending end") << 30.0 << -1.0 << true << 30.0 << false;
        QTest::newRow("start after pending end") << 30.0 << -1.0 << true << 31.0 << false;
        QTest::newRow("start before pending end") << 30.0 << -1.0 << true << 20.0 << true;
        // With a pending end at 30, a start at 5 would make [5, 30], which holds all of [8, 12].
        QTest::newRow("spanning a loop") << 30.0 << -1.0 << true << 5.0 << false;
        QTest::newRow("end equal to pending start") << -1.0 << 20.0 << false << 20.0 << false;
        QTest::newRow("end 0.1 s from a loop") << -1.0 << 1.0 << false << 7.9 << false;
        QTest::newRow("end 0.11 s from a loop") << -1.0 << 1.0 << false << 7.89 << true;
    }
    void refusals() {
        QFETCH(double, pendingEnd);
        QFETCH(double, pendingStart);
        QFETCH(bool, isStart);
        QFETCH(double, t);
        QFETCH(bool, accepted);
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        QCOMPARE(AddLoop(m, 8, 12), 0);
        // Any pending edge lands in slot 1, after the complete loop.
        if (pendingEnd >= 0)
            QCOMPARE(AddEnd(m, pendingEnd), 1);
        if (pendingStart >= 0)
            QCOMPARE(AddStart(m, pendingStart), 1);
        const int r = isStart ? AddStart(m, t) : AddEnd(m, t);
        QCOMPARE(r != -1, accepted);
        // An accepted edge only adds a complete loop when it finishes a pending one; a lone
        // accepted start stays pending.
        QCOMPARE(m.GetLoopCount(), accepted && (pendingEnd >= 0 || pendingStart >= 0) ? 2 : 1);
    }

    void clampsToTheSong_data() {
        QTest::addColumn<bool>("isStart");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("stored");
        // A start is held at least 0.1 s before the song's end (250 becomes 199.9) and an end at
        // least 0.1 s after 0 (0.05 becomes 0.1); otherwise both are clamped into [0, duration].
        QTest::newRow("start past end") << true << 250.0 << 199.9;
        QTest::newRow("start negative") << true << -4.0 << 0.0;
        QTest::newRow("end near 0") << false << 0.05 << 0.1;
        QTest::newRow("end past end") << false << 1000.0 << 200.0;
    }
    void clampsToTheSong() {
        QFETCH(bool, isStart);
        QFETCH(double, t);
        QFETCH(double, stored);
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        QCOMPARE(isStart ? AddStart(m, t) : AddEnd(m, t), 0);
        QCOMPARE(isStart ? m.GetStartPosition(0) : m.GetEndPosition(0), stored);
    }

    void secondStartReplacesFirst() {
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        m.AddStartLoop("first", 3.0, 100, 9000, 1, "eq1", 2, 1, nullptr);
        // A second start while one is pending replaces it, so the slot moves to 4.0 and still no
        // loop is complete.
        m.AddStartLoop("", 4.0, -200, 12000, 2, "eq2", 5, 3, nullptr);
        QCOMPARE(m.GetLoopCount(), 0);
        QCOMPARE(m.GetStartPosition(0), 4.0);
        int n = -1;
        m.AddEndLoop("", 9.0, 300, 11000, 7, "eq3", 4, 2, &n);
        QCOMPARE(n, 0);
        const CWaveDisplayLoop* loop = m.GetLoopPointer(0);
        // The completing call's values win.
        QCOMPARE(loop->m_nPitch, 300);
        QCOMPARE(loop->m_nTempo, 11000);
        QCOMPARE(loop->m_nVR, 7);
        QCOMPARE(loop->m_csEQ, QString("eq3"));
        QCOMPARE(loop->m_nRepeatCount, 4);
        QCOMPARE(loop->m_nDelay, 2);
        // The label "first" went with the replaced start, and the completing call's empty label
        // yields the automatic one.
        QCOMPARE(loop->m_csLabel, QString("L1"));
    }

    void labelNumbers() {
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        AddLoop(m, 1, 2);
        AddLoop(m, 3, 4);
        AddLoop(m, 5, 6);
        // Deleting L2 does not free its number: the next automatic label is L4.
        m.DeleteLoop(1);
        AddLoop(m, 7, 8);
        AddLoop(m, 9, 10, "Solo"); // a label of its own leaves the number
        AddLoop(m, 11, 12);
        QStringList labels;
        for (int i = 0; i < m.GetLoopCount(); ++i)
            labels << m.GetLoopLabel(i);
        QCOMPARE(labels, QStringList({"L1", "L3", "L4", "Solo", "L5"}));
        // ClearLoops restarts the numbering, so the next automatic label is L1 again.
        m.ClearLoops();
        AddLoop(m, 1, 2);
        QCOMPARE(m.GetLoopLabel(0), QString("L1"));
        // Out-of-range indexes give an empty label instead of failing.
        QCOMPARE(m.GetLoopLabel(1), QString());
        QCOMPARE(m.GetLoopLabel(-1), QString());
    }

    void fullTable() {
        CWaveDisplayLoops m;
        m.SetAudioDuration(10000.0);
        // Each pair completes a loop whose number equals its index, filling all g_nWDLMaxLoop
        // slots.
        for (int i = 0; i < g_nWDLMaxLoop; ++i)
            QCOMPARE(AddLoop(m, i * 10.0, i * 10.0 + 5.0), i);
        QVERIFY(m.IsLastLoopComplete());
        // With every slot holding a complete loop there is no room for a pending edge, so the next
        // three additions, including LoadLoop, are refused.
        QCOMPARE(m.GetSlotCount(), g_nWDLMaxLoop);
        QCOMPARE(AddStart(m, 5000.0), -1);
        QCOMPARE(AddEnd(m, 5000.0), -1);
        QCOMPARE(m.LoadLoop("x", 5000.0, 5001.0, 0, 10000, 0, "", -1, 0), -1);
        // The test relies on g_nWDLMaxLoop being 300, so index 299 is the last loop.
        QVERIFY(m.DeleteLoop(299));
        QCOMPARE(m.GetLoopCount(), 299);
        QVERIFY(!m.IsLastLoopComplete());
        // The freed slot can now take a pending start, which reports slot 299.
        QCOMPARE(AddStart(m, 5000.0), 299);
        QCOMPARE(m.GetLoopCount(), 299); // pending, not complete
    }

    void deletion() {
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        AddLoop(m, 1, 2);
        AddLoop(m, 3, 4);
        AddLoop(m, 5, 6);
        AddStart(m, 50.0);
        // Later loops move down one slot, and the pending edge follows them.
        QVERIFY(m.DeleteLoop(0));
        QCOMPARE(Spans(m), QList<Span>({Span(3, 4), Span(5, 6)}));
        QCOMPARE(m.GetStartPosition(2), 50.0); // pending start moved down and survives
        // -1 and 300 lie outside the table and are refused without change.
        QVERIFY(!m.DeleteLoop(-1));
        QVERIFY(!m.DeleteLoop(300));
        QVERIFY(m.DeleteLoop(m.GetLoopCount())); // discards only the pending loop
        QCOMPARE(m.GetStartPosition(2), -1.0);
        QCOMPARE(m.GetLoopCount(), 2);

        CWaveDisplayLoops one;
        one.SetAudioDuration(200.0);
        AddLoop(one, 1, 2);
        AddStart(one, 50.0);
        QVERIFY(one.DeleteLoop(0));
        QCOMPARE(one.GetLoopCount(), 0);
        QCOMPARE(one.GetStartPosition(0), -1.0); // the only loop took the pending one along
    }

    void moveEdges_data() {
        QTest::addColumn<int>("edge");
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("start to 19.9") << 0 << 19.9 << false;
        QTest::newRow("start to 19.95") << 0 << 19.95 << false;
        QTest::newRow("start to 19.85") << 0 << 19.85 << true;
        QTest::newRow("end to 10.1") << 1 << 10.1 << false;
        QTest::newRow("end to 10.15") << 1 << 10.15 << true;
        QTest::newRow("start negative") << 0 << -0.5 << false;
        QTest::newRow("start near other loop") << 0 << 4.95 << false;
        QTest::newRow("start 0.15 from other loop") << 0 << 5.05 << true;
        // Unlike AddEndLoop, moving an edge does not clamp to the song: the row expects 500 to be
        // stored as given.
        QTest::newRow("end past the song") << 1 << 500.0 << true;
        QTest::newRow("end over the next loop") << 1 << 40.0 << false;
        QTest::newRow("bad edge") << 2 << 15.0 << false;
    }
    // The moved loop is [10, 20] (index 1), with [1, 4.9] before it; a start must stay more than
    // 0.1 s from the loop's end (19.85 accepted, 19.9 refused), an end more than 0.1 s from its
    // start, and both more than 0.1 s from the neighbour (4.95 refused, 5.05 accepted).
    void moveEdges() {
        QFETCH(int, edge);
        QFETCH(double, t);
        QFETCH(bool, accepted);
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        AddLoop(m, 1, 4.9);
        AddLoop(m, 10, 20);
        if (QByteArray(QTest::currentDataTag()) == "end over the next loop")
            AddLoop(m, 30, 35);
        QCOMPARE(m.SetLoopPosition(1, edge, t), accepted);
        const CWaveDisplayLoop* loop = m.GetLoopPointer(1);
        // A refused move leaves both edges at their old values.
        QCOMPARE(loop->m_dStart, accepted && edge == 0 ? t : 10.0);
        QCOMPARE(loop->m_dEnd, accepted && edge == 1 ? t : 20.0);
        // The pointer overload finds the loop by address: a pointer into the table works, while a
        // loop object outside it or an index past the count is refused.
        QVERIFY(m.SetLoopPosition(loop, 0, 9.0));
        CWaveDisplayLoop stranger;
        QVERIFY(!m.SetLoopPosition(&stranger, 0, 9.5));
        QVERIFY(!m.SetLoopPosition(5, 0, 9.5));
    }

    void cut_data() {
        QTest::addColumn<QList<Span>>("before");
        QTest::addColumn<QList<Span>>("after");
        QTest::addColumn<bool>("changed");
        // Cutting 10 to 20 keeps loops before the cut, deletes those that overlap only part of it,
        // such as [6, 12] and [15, 18], and shifts later loops back by 10 ([22, 30] becomes [12,
        // 20]).
        QTest::newRow("mixed") << QList<Span>{{2, 4}, {6, 12}, {15, 18}, {22, 30}}
                               << QList<Span>{{2, 4}, {12, 20}} << true;
        // A loop holding the whole cut shrinks by the cut's length: [5, 25] becomes [5, 15].
        QTest::newRow("containing the cut") << QList<Span>{{5, 25}} << QList<Span>{{5, 15}} << true;
        // A start exactly on the cut's end counts as touching the cut, so [20, 30] is deleted
        // rather than shifted.
        QTest::newRow("start on the cut's end") << QList<Span>{{20, 30}} << QList<Span>{} << true;
        QTest::newRow("before the cut") << QList<Span>{{1, 9}} << QList<Span>{{1, 9}} << false;
    }
    void cut() {
        QFETCH(QList<Span>, before);
        QFETCH(QList<Span>, after);
        QFETCH(bool, changed);
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        for (const Span& s : before)
            QVERIFY(AddLoop(m, s.first, s.second) >= 0);
        // The result is true only when some loop was deleted or moved.
        QCOMPARE(m.ResetLoopsDelete(10.0, 20.0), changed);
        QCOMPARE(Spans(m), after);
    }

    void insert_data() {
        QTest::addColumn<Span>("before");
        QTest::addColumn<Span>("after");
        QTest::addColumn<bool>("changed");
        // Inserting 5 s at 10 lengthens a loop that starts at or contains the point, only moving
        // its end, shifts loops after it by 5, and leaves a loop ending exactly at the point
        // alone, returning false.
        QTest::newRow("starting at p") << Span(10, 12) << Span(10, 17) << true;
        QTest::newRow("containing p") << Span(9, 11) << Span(9, 16) << true;
        QTest::newRow("after p") << Span(12, 14) << Span(17, 19) << true;
        QTest::newRow("ending at p") << Span(8, 10) << Span(8, 10) << false;
    }
    void insert() {
        QFETCH(Span, before);
        QFETCH(Span, after);
        QFETCH(bool, changed);
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        AddLoop(m, before.first, before.second);
        QCOMPARE(m.ResetLoopsInsert(10.0, 5.0), changed);
        QCOMPARE(Spans(m), QList<Span>({after}));
    }

    void lookUpTolerances_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("byNumber");
        QTest::addColumn<int>("byValues");
        // For the loop [8, 12], GetLoopNumberByPosition also matches positions 0.5 ms outside the
        // loop but not 2 ms, while GetLoopValuesByPosition matches only the closed range [8, 12].
        QTest::newRow("inside") << 10.0 << 0 << 0;
        QTest::newRow("on start") << 8.0 << 0 << 0;
        QTest::newRow("on end") << 12.0 << 0 << 0;
        QTest::newRow("0.5 ms before") << 7.9995 << 0 << -1;
        QTest::newRow("0.5 ms after") << 12.0005 << 0 << -1;
        QTest::newRow("2 ms before") << 7.998 << -1 << -1;
        QTest::newRow("between") << 15.0 << -1 << -1;
    }
    void lookUpTolerances() {
        QFETCH(double, t);
        QFETCH(int, byNumber);
        QFETCH(int, byValues);
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        m.AddStartLoop("", 8.0, 150, 8000, 4, "eq", 2, 1, nullptr);
        m.AddEndLoop("", 12.0, 150, 8000, 4, "eq", 2, 1, nullptr);
        QCOMPARE(m.GetLoopNumberByPosition(t), byNumber);
        // The -7 and "untouched" sentinels show that a miss leaves the outputs alone, except the
        // index, which is set to -1.
        int pitch = -7, tempo = -7, vr = -7, index = -7;
        QString eq = "untouched";
        QCOMPARE(m.GetLoopValuesByPosition(t, &pitch, &tempo, &vr, eq, &index), byValues == 0);
        QCOMPARE(index, byValues);
        QCOMPARE(pitch, byValues == 0 ? 150 : -7);
        QCOMPARE(tempo, byValues == 0 ? 8000 : -7);
        QCOMPARE(vr, byValues == 0 ? 4 : -7);
        QCOMPARE(eq, QString(byValues == 0 ? "eq" : "untouched"));
    }

    void valuesByNumber() {
        CWaveDisplayLoops m;
        m.SetAudioDuration(200.0);
        m.AddStartLoop("", 8.0, 150, 8000, 4, "eq", 2, 3, nullptr);
        m.AddEndLoop("", 12.0, 150, 8000, 4, "eq", 2, 3, nullptr);
        double s = -7, e = -7;
        int pitch = -7, tempo = -7, vr = -7;
        QString eq;
        // A missing loop number gives -1 and writes none of the outputs.
        QCOMPARE(m.GetLoopValuesByNumber(1, &s, &e, &pitch, &tempo, &vr, eq), -1);
        QCOMPARE(s, -7.0);
        QCOMPARE(m.GetLoopValuesByNumber(0, &s, &e, &pitch, &tempo, &vr, eq), 0);
        QCOMPARE(s, 8.0);
        QCOMPARE(e, 12.0);
        QCOMPARE(pitch, 150);
        QCOMPARE(tempo, 8000);
        QCOMPARE(vr, 4);
        QCOMPARE(eq, QString("eq"));
        QCOMPARE(m.GetDelay(0), 3);
        // GetDelay gives 0 for a loop that does not exist.
        QCOMPARE(m.GetDelay(1), 0);
    }

    void navigation_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        // Loops [8, 12] and [20, 25] in a 100 s song.
        QTest::newRow("any inside") << "any" << 9.0 << 11.998;
        QTest::newRow("any outside") << "any" << 15.0 << -1.0;
        QTest::newRow("any past song") << "any" << 100.0 << -1.0;
        // A start only 0.05 s ahead is skipped while one 0.07 s ahead is found; "prev" likewise
        // skips a start 0.5 ms behind and finds none at or before the first start.
        QTest::newRow("next skips 0.05 s ahead") << "next" << 19.95 << -1.0;
        QTest::newRow("next") << "next" << 13.0 << 20.0;
        QTest::newRow("next from start") << "next" << 0.0 << 8.0;
        QTest::newRow("next 0.07 ahead") << "next" << 7.93 << 8.0;
        QTest::newRow("prev skips 0.5 ms behind") << "prev" << 20.0005 << 8.0;
        QTest::newRow("prev") << "prev" << 30.0 << 20.0;
        QTest::newRow("prev none") << "prev" << 8.0 << -1.0;
        // A position past the song's end is not refused: the last start before it is returned.
        QTest::newRow("prev past song") << "prev" << 500.0 << 20.0;
    }
    void navigation() {
        QFETCH(QString, op);
        QFETCH(double, t);
        QFETCH(double, expected);
        CWaveDisplayLoops m;
        m.SetAudioDuration(100.0);
        AddLoop(m, 20, 25);
        AddLoop(m, 8, 12);
        double r = 0;
        if (op == "any")
            r = m.GetNextLoopPositionAny(t);
        else if (op == "next")
            r = m.GetNextLoopPositionStart(t);
        else
            r = m.GetPrevLoopPositionStart(t);
        QCOMPARE(r, expected);
    }

    void repeatCounts_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("passesToMax"); // -1: never
        // A loop reaches its maximum after count + 1 passes (0 needs one, 2 needs three), and -1
        // never reaches it.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("2") << 2 << 3;
        QTest::newRow("-1") << -1 << -1;
    }
    void repeatCounts() {
        QFETCH(int, count);
        QFETCH(int, passesToMax);
        CWaveDisplayLoops m;
        m.SetAudioDuration(100.0);
        m.AddStartLoop("", 1.0, 0, 10000, 0, "", count, 0, nullptr);
        m.AddEndLoop("", 2.0, 0, 10000, 0, "", count, 0, nullptr);
        for (int pass = 1; pass <= 5; ++pass) {
            m.IncrementLoopRepeatCount(0);
            QCOMPARE(m.IsLoopRepeatAtMax(0), passesToMax != -1 && pass >= passesToMax);
        }
        // With a count of -1 the increments are not recorded, so m_nRepeatsDone stays 0.
        QCOMPARE(m.GetLoopPointer(0)->m_nRepeatsDone, count == -1 ? 0 : 5);
        m.ResetLoopRepeatCount(0);
        QVERIFY(!m.IsLoopRepeatAtMax(0));
        m.IncrementLoopRepeatCount(0);
        m.ResetAllLoopRepeatCounts();
        QCOMPARE(m.GetLoopPointer(0)->m_nRepeatsDone, 0);
        // An index with no loop reports false.
        QVERIFY(!m.IsLoopRepeatAtMax(7));
    }

    void valuesAreClamped_data() {
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("tempo");
        QTest::addColumn<int>("vr");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QList<int>>("stored");
        // Pitch is kept in [-2400, 2400], tempo in [1000, 40000] (0 also becomes 1000), VR in [0,
        // 255], repeat count at -1 or above and delay at 0 or above; the "too high" row shows no
        // upper limit on repeat or delay up to 7 and 9.
        QTest::newRow("in range") << -2400 << 40000 << 255 << -1 << 0
                                  << QList<int>{-2400, 40000, 255, -1, 0};
        QTest::newRow("tempo 0") << 0 << 0 << 0 << 0 << 0 << QList<int>{0, 1000, 0, 0, 0};
        QTest::newRow("too high") << 2401 << 40001 << 256 << 7 << 9
                                  << QList<int>{2400, 40000, 255, 7, 9};
        QTest::newRow("too low") << -2401 << 999 << -1 << -5 << -3
                                 << QList<int>{-2400, 1000, 0, -1, 0};
    }
    void valuesAreClamped() {
        QFETCH(int, pitch);
        QFETCH(int, tempo);
        QFETCH(int, vr);
        QFETCH(int, repeat);
        QFETCH(int, delay);
        QFETCH(QList<int>, stored);
        auto values = [](const CWaveDisplayLoop* l) {
            return QList<int>{l->m_nPitch, l->m_nTempo, l->m_nVR, l->m_nRepeatCount, l->m_nDelay};
        };
        CWaveDisplayLoops m;
        m.SetAudioDuration(100.0);
        m.AddStartLoop("", 1.0, pitch, tempo, vr, "", repeat, delay, nullptr);
        m.AddEndLoop("", 2.0, pitch, tempo, vr, "", repeat, delay, nullptr);
        QCOMPARE(values(m.GetLoopPointer(0)), stored);
        // LoadLoop applies the same limits to a loop read back from a file.
        QCOMPARE(m.LoadLoop("x", 5.0, 6.0, pitch, tempo, vr, "", repeat, delay), 1);
        QCOMPARE(values(m.GetLoopPointer(1)), stored);
        // Setting neutral values first makes the second call's clamping visible; only pitch, tempo
        // and VR are set here, so only those three are compared.
        m.SetLoopParameters(0, 0, 10000, 0, "");
        m.SetLoopParameters(0, pitch, tempo, vr, "");
        QCOMPARE(values(m.GetLoopPointer(0)).mid(0, 3), stored.mid(0, 3));
        m.SetLoopParameters(300, 0, 10000, 0, ""); // out of the table: ignored
        // A negative index is ignored as well.
        m.SetLoopParameters(-1, 0, 10000, 0, "");
    }

    void loadKeepsLoopsCloserThanTheGuard() {
        CWaveDisplayLoops m;
        m.SetAudioDuration(100.0);
        QCOMPARE(m.LoadLoop("A", 2.0, 10.0, 0, 10000, 0, "", -1, 0), 0);
        // LoadLoop skips the 0.1 s guard, keeping B 0.02 s after A, but still refuses overlaps,
        // zero-length loops, a negative start and a NaN end.
        QCOMPARE(m.LoadLoop("B", 10.02, 20.0, 0, 10000, 0, "", -1, 0), 1);
        QCOMPARE(m.LoadLoop("C", 20.0, 30.0, 0, 10000, 0, "", -1, 0), 2); // touching
        QCOMPARE(m.LoadLoop("D", 5.0, 7.0, 0, 10000, 0, "", -1, 0), -1);  // overlap
        QCOMPARE(m.LoadLoop("E", 40.0, 40.0, 0, 10000, 0, "", -1, 0), -1);
        QCOMPARE(m.LoadLoop("F", -1.0, 1.0, 0, 10000, 0, "", -1, 0), -1);
        QCOMPARE(m.LoadLoop("G", 1.0, std::nan(""), 0, 10000, 0, "", -1, 0), -1);
        QCOMPARE(m.GetLoopCount(), 3);
        // A label given to LoadLoop is stored as given.
        QCOMPARE(m.GetLoopLabel(1), QString("B"));
        // The rule-checked path would have refused the second loop.
        CWaveDisplayLoops strict;
        strict.SetAudioDuration(100.0);
        AddLoop(strict, 2.0, 10.0);
        QCOMPARE(AddLoop(strict, 10.02, 20.0), -1);
        // Labels from the file do not advance the automatic numbering.
        AddLoop(m, 50, 60);
        QCOMPARE(m.GetLoopLabel(3), QString("L1"));
    }

    void loadMovesThePendingLoopUp() {
        CWaveDisplayLoops m;
        m.SetAudioDuration(100.0);
        AddStart(m, 50.0);
        // A loaded loop takes slot 0 and the pending start moves up to slot 1, where the next end
        // completes it as loop 1.
        QCOMPARE(m.LoadLoop("A", 2.0, 10.0, 0, 10000, 0, "", -1, 0), 0);
        QCOMPARE(m.GetStartPosition(1), 50.0);
        int n = -1;
        AddEnd(m, 60.0, QString(), &n);
        QCOMPARE(n, 1);
        QCOMPARE(Spans(m), QList<Span>({Span(2, 10), Span(50, 60)}));
    }
};

QTEST_GUILESS_MAIN(TestLoopModel)
#include "tst_loopmodel.moc"
