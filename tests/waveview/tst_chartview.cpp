// Waveform view state: zoom and page windows, the play line, the highlighted section,
// click regions, nearest objects and their distances, the pointer's shape, and the
// forwarding of mouse input.
#include "chartfixture.h"

#include "base/messageevent.h"

#include <QApplication>
#include <QtTest>

#include <cmath>

namespace {
// Both channels stay at zero for the given length in milliseconds.
PeakSong Silence(int nMilliseconds) {
    return MakeSong(
        nMilliseconds, [](int) { return 0.0; }, [](int) { return 0.0; });
}
using Window = QPair<double, double>;
// Returns the bottom axis's current range, in milliseconds.
Window TimeWindow(const ChartFixture& f) {
    return Window(f.bottom->m_dMin, f.bottom->m_dMax);
}
} // namespace

class TestChartView : public QObject {
    Q_OBJECT

private slots:
    void zoomWindows_data() {
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<double>("play"); // seconds
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("useCentre");
        QTest::addColumn<double>("centre");
        QTest::addColumn<Window>("window"); // milliseconds
        // Zoom is the window length in seconds, so 10.0 gives a 10000 ms window. Here the play
        // position at 0 s ends up 1000 ms inside the window.
        QTest::newRow("page 10 s at 0")
            << false << 0.0 << 10.0 << false << 0.0 << Window(-1000, 9000);
        // At 95 s the window runs from 93000 to 103000, so the play position sits 2000 ms in and
        // the window reaches past the 100 s song's end.
        QTest::newRow("page 10 s at 95")
            << false << 95.0 << 10.0 << false << 0.0 << Window(93000, 103000);
        QTest::newRow("page whole song")
            << false << 40.0 << -1.0 << false << 0.0 << Window(0, 100000);
        // Zoom -1 shows the whole 100 s song. In scroll mode that 100000 ms window is centred on
        // the play line at 40 s, so it runs from -10000 to 90000.
        QTest::newRow("scroll whole song")
            << true << 40.0 << -1.0 << false << 0.0 << Window(-10000, 90000);
        QTest::newRow("scroll 10 s")
            << true << 40.0 << 10.0 << false << 0.0 << Window(35000, 45000);
        // With useCentre set, both modes centre on the given time: 50 s ± 10 s gives 40000 to
        // 60000.
        QTest::newRow("page centred")
            << false << 0.0 << 20.0 << true << 50.0 << Window(40000, 60000);
        QTest::newRow("scroll centred")
            << true << 0.0 << 20.0 << true << 50.0 << Window(40000, 60000);
    }
    void zoomWindows() {
        QFETCH(bool, scroll);
        QFETCH(double, play);
        QFETCH(double, zoom);
        QFETCH(bool, useCentre);
        QFETCH(double, centre);
        QFETCH(Window, window);
        ChartFixture f;
        f.Open(Silence(100000));
        f.chart->SetPlayPosition(play, CCC_PLAYPOS_REFRESH);
        f.chart->SetWaveDisplayMode(scroll ? CCC_WAVEDISPLAY_SCROLL : CCC_WAVEDISPLAY_PAGE);
        f.chart->SetZoom(zoom, useCentre, centre);
        // GetZoom returns the value passed in, -1 included.
        QCOMPARE(f.chart->GetZoom(), zoom);
        QCOMPARE(TimeWindow(f), window);
        // The zoom is what a resize returns to.
        QCOMPARE(Window(f.bottom->m_dUnzoomMin, f.bottom->m_dUnzoomMax), window);
    }

    void zoomDrawsOnce() {
        ChartFixture f;
        f.Open(Silence(100000));
        const int n0 = f.chart->GetDrawCount();
        f.chart->SetZoom(10.0, false, 0.0);
        QCOMPARE(f.chart->GetDrawCount(), n0 + 1);
        // SetZoom triggers exactly one drawing.
        QCOMPARE(f.bottom->m_nZoomChangeCount, 0); // both series saw the change
    }

    void paging_data() {
        QTest::addColumn<double>("play");
        QTest::addColumn<int>("placement");
        QTest::addColumn<Window>("window");
        // The window starts at 0 to 10000. A play position at 10 s sits on its edge, so the page
        // moves to put it 30 ms from the left: 9970 to 19970.
        QTest::newRow("near left past the end")
            << 10.0 << int(CCC_PLAYPOS_NEARLEFT) << Window(9970, 19970);
        QTest::newRow("inside") << 5.0 << int(CCC_PLAYPOS_NEARLEFT) << Window(0, 10000);
        // A refresh placement keeps the window, even for 50 s far outside it.
        QTest::newRow("refresh never moves")
            << 50.0 << int(CCC_PLAYPOS_REFRESH) << Window(0, 10000);
        QTest::newRow("left") << 30.0 << int(CCC_PLAYPOS_LEFT) << Window(30000, 40000);
        QTest::newRow("centre") << 30.0 << int(CCC_PLAYPOS_CENTER) << Window(25000, 35000);
        // Near-right leaves the play position 30 ms before the right edge: 30030 - 30000.
        QTest::newRow("near right") << 30.0 << int(CCC_PLAYPOS_NEARRIGHT) << Window(20030, 30030);
        QTest::newRow("right") << 30.0 << int(CCC_PLAYPOS_RIGHT) << Window(20000, 30000);
        // 0.00005 s is 0.05 ms, so centring it in a 10000 ms window gives -4999.95 to 5000.05.
        // This is why the check below compares within 1e-6 rather than for equality.
        QTest::newRow("0.1 ms inside the start")
            << 0.00005 << int(CCC_PLAYPOS_CENTER) << Window(-4999.95, 5000.05);
    }
    void paging() {
        QFETCH(double, play);
        QFETCH(int, placement);
        QFETCH(Window, window);
        ChartFixture f;
        f.Open(Silence(100000));
        f.chart->SetZoom(10.0, true, 5.0); // 0 s to 10 s
        QCOMPARE(TimeWindow(f), Window(0, 10000));
        f.chart->SetPlayPosition(play, placement);
        QVERIFY(std::abs(f.bottom->m_dMin - window.first) < 1e-6);
        QVERIFY(std::abs(f.bottom->m_dMax - window.second) < 1e-6);
        // The play position reads back in milliseconds.
        QCOMPARE(f.chart->GetPlayPosition(), play * 1000.0);
        // Paging writes the current range only.
        QCOMPARE(f.bottom->m_dUnzoomMin, 0.0);
    }

    // In scroll mode the window is centred on the play position whatever placement is passed. For
    // example, 43 s gives 38000 to 48000.
    void scrollModeCentres() {
        ChartFixture f;
        f.Open(Silence(100000));
        f.chart->SetZoom(10.0, true, 5.0);
        f.chart->SetWaveDisplayMode(CCC_WAVEDISPLAY_SCROLL);
        for (int placement : {0, 1, 5}) {
            f.chart->SetPlayPosition(42.0 + placement, placement);
            QCOMPARE(TimeWindow(f), Window(37000.0 + placement * 1000, 47000.0 + placement * 1000));
        }
    }

    // The percentages apply to the 10000 ms window. Right by 10 % moves it +1000 to 1000 to 11000,
    // and left by 30 % moves it -3000 to -2000 to 8000. UndoPanZoom then returns to the zoomed
    // range of 0 to 10000.
    void scrollByPercentage() {
        ChartFixture f;
        f.Open(Silence(100000));
        f.chart->SetZoom(10.0, true, 5.0);
        f.chart->ScrollRightByPercentage(10);
        QCOMPARE(TimeWindow(f), Window(1000, 11000));
        f.chart->ScrollLeftByPercentage(30);
        QCOMPARE(TimeWindow(f), Window(-2000, 8000));
        f.chart->UndoPanZoom();
        QCOMPARE(TimeWindow(f), Window(0, 10000));
    }

    void highlight() {
        ChartFixture f;
        f.Open(Silence(100000));
        double s = -7, e = -7;
        QVERIFY(!f.chart->GetHighlightPositions(&s, &e));
        // The edges are passed in reverse order and read back sorted: 2 s, then 5 s.
        f.chart->SetHighlightPoints(5, 2);
        QVERIFY(f.chart->GetHighlightPositions(&s, &e));
        QCOMPARE(s, 2.0);
        QCOMPARE(e, 5.0);
        // (-1, -1) clears the highlight. Both the time query and the screen-point query then
        // return false.
        f.chart->SetHighlightPoints(-1, -1);
        QVERIFY(!f.chart->GetHighlightPositions(&s, &e));
        int xs = 0, xe = 0;
        QVERIFY(!f.chart->GetHighlightScreenPoints(&xs, &xe));
    }

    // Sub-item 0 drags the start edge and 1 the end edge, starting from a highlight of 2 s to 5 s.
    // Each row fixes the returned value and the resulting pair. Dragging past the other edge
    // reorders the pair, as in (5, 7) and (1, 2). Times beyond the 100 s song or below zero leave
    // it at (2, 5).
    void highlightEdgeDrag_data() {
        QTest::addColumn<int>("sub");
        QTest::addColumn<double>("t");
        QTest::addColumn<Window>("after");
        QTest::addColumn<int>("result");
        QTest::newRow("start past the end") << 0 << 7.0 << Window(5, 7) << 1;
        QTest::newRow("end inward") << 1 << 4.0 << Window(2, 4) << 1;
        QTest::newRow("start onto the end") << 0 << 5.0 << Window(5, 5) << 1;
        QTest::newRow("end before the start") << 1 << 1.0 << Window(1, 2) << 0;
        QTest::newRow("start inward") << 0 << 3.0 << Window(3, 5) << 0;
        QTest::newRow("past the song") << 0 << 101.0 << Window(2, 5) << 0;
        QTest::newRow("negative") << 1 << -1.0 << Window(2, 5) << 1;
    }
    void highlightEdgeDrag() {
        QFETCH(int, sub);
        QFETCH(double, t);
        QFETCH(Window, after);
        QFETCH(int, result);
        ChartFixture f;
        f.Open(Silence(100000));
        f.chart->SetHighlightPoints(2, 5);
        QCOMPARE(f.chart->SetHighlightPosition(-1, sub, t), result);
        double s = 0, e = 0;
        f.chart->GetHighlightPositions(&s, &e);
        QCOMPARE(Window(s, e), after);
    }

    // Horizontally, columns up to 20 px in from either plot edge count as LEFT or RIGHT, and 21 px
    // in counts as MIDDLE. Vertically, the row just above the plot is the marker strip, the plot's
    // bottom row is the time-position band, and the row above that is still the wave display.
    // Points outside the plot or the 400-row widget have no vertical region but keep their side.
    void clickRegions() {
        ChartFixture f(1000, 400);
        f.Open(Silence(100000));
        const QRect p = f.Plot();
        struct Case {
            int x, y, v, h;
        } cases[] = {
            {p.left() + 20, p.top(), CCC_CHARTREGIONV_WAVEDISPLAY, CCC_CHARTREGIONH_LEFT},
            {p.left() + 21, p.top(), CCC_CHARTREGIONV_WAVEDISPLAY, CCC_CHARTREGIONH_MIDDLE},
            {p.right() - 20, p.top() + 5, CCC_CHARTREGIONV_WAVEDISPLAY, CCC_CHARTREGIONH_RIGHT},
            {p.right() - 21, p.top() + 5, CCC_CHARTREGIONV_WAVEDISPLAY, CCC_CHARTREGIONH_MIDDLE},
            {p.left() + 100, p.top() - 1, CCC_CHARTREGIONV_MARKER, CCC_CHARTREGIONH_MIDDLE},
            {p.left() + 100, p.bottom(), CCC_CHARTREGIONV_TIMEPOSITION, CCC_CHARTREGIONH_MIDDLE},
            {p.left() + 100, p.bottom() - 1, CCC_CHARTREGIONV_WAVEDISPLAY, CCC_CHARTREGIONH_MIDDLE},
            {p.left() - 1, p.top() + 5, CCC_CHARTREGIONV_NONE, CCC_CHARTREGIONH_LEFT},
            {p.right() + 1, p.top() + 5, CCC_CHARTREGIONV_NONE, CCC_CHARTREGIONH_RIGHT},
            {p.left() + 100, -1, CCC_CHARTREGIONV_NONE, CCC_CHARTREGIONH_MIDDLE},
            {p.left() + 100, 400, CCC_CHARTREGIONV_NONE, CCC_CHARTREGIONH_MIDDLE},
        };
        for (const Case& c : cases) {
            const SChartClickRegion* r = f.chart->GetChartClickRegion(c.x, c.y);
            QCOMPARE(r->nV, c.v);
            QCOMPARE(r->nH, c.h);
        }
    }

    void nearestObjectDistances_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("y");    // absolute row
        QTest::addColumn<int>("type"); // -1: nothing
        QTest::addColumn<int>("sub");
        // Loop [20 s, 40 s], marker at 60 s; the strip above the plot ends at row 29
        // of the image top plus the axis room.
        QTest::newRow("loop start 2 px") << 2 << 31 << int(CCC_NEAREST_LOOP) << 0;
        QTest::newRow("loop start at y 30") << 2 << 30 << -1 << 0;
        // 3 px away is already beyond the hit distance.
        QTest::newRow("loop start 3 px") << 3 << 40 << -1 << 0;
    }
    void nearestObjectDistances() {
        QFETCH(int, dx);
        QFETCH(int, y);
        QFETCH(int, type);
        QFETCH(int, sub);
        ChartFixture f(1000, 400);
        f.Open(Silence(100000));
        f.chart->AddStartLoop("", 20.0, 0, 10000, 0, "", -1, 0, nullptr);
        f.chart->AddEndLoop("", 40.0, 0, 10000, 0, "", -1, 0, nullptr);
        // Rows 30, 31 and 40 must all lie above the plot, in the strip, for these rows to test the
        // strip's distances.
        QVERIFY(f.Plot().top() > 41);
        SChartNearestObject* hit = f.chart->GetNearestObjectAt(QPoint(f.XOf(20.0) + dx, y));
        if (type < 0) {
            QVERIFY(hit == nullptr);
            // A miss also clears the stored nearest-object pointer.
            QVERIFY(f.chart->GetNearestObjectPointer() == nullptr);
        } else {
            QVERIFY(hit);
            QCOMPARE(hit->nType, type);
            QCOMPARE(hit->nIndex, 0);
            QCOMPARE(hit->nSubItem, sub);
        }
    }

    // Loops are numbered by slot: the completed loop from 20 s to 40 s is index 0 and the pending
    // end at 70 s is index 1. Markers are numbered by the order they were added, so 60 s is 0 and
    // 40 s is 1. The highlight reports index -1, with sub-item 0 for its start and 1 for its end.
    void nearestObjectKinds() {
        ChartFixture f(1000, 400);
        f.Open(Silence(100000));
        f.chart->AddStartLoop("", 20.0, 0, 10000, 0, "", -1, 0, nullptr);
        f.chart->AddEndLoop("", 40.0, 0, 10000, 0, "", -1, 0, nullptr);
        f.chart->AddEndLoop("", 70.0, 0, 10000, 0, "", -1, 0, nullptr); // pending
        f.chart->AddMarker("", 60.0);
        f.chart->AddMarker("", 40.0); // under the loop's end flag
        f.chart->SetHighlightPoints(80, 90);
        f.chart->RefreshCtrl(false);
        const int strip = f.Plot().top() - 3;
        const int inPlot = f.Plot().top() + 30;
        struct Case {
            double t;
            int dx, y, type, index, sub;
        } cases[] = {
            {40.0, 1, strip, CCC_NEAREST_LOOP, 0, 1},    // the loop edge wins
            {40.0, 1, 10, CCC_NEAREST_MARKER, 1, 0},     // above the loop flags
            {60.0, -2, strip, CCC_NEAREST_MARKER, 0, 0}, // marker 2 px away
            {60.0, 3, strip, -1, 0, 0},                  // 3 px: not hit
            {70.0, 0, strip, CCC_NEAREST_LOOP, 1, 1},    // pending loop's end
            {80.0, 2, inPlot, CCC_NEAREST_HIGHLIGHT, -1, 0},
            {90.0, -1, inPlot, CCC_NEAREST_HIGHLIGHT, -1, 1},
            {60.0, 0, inPlot, -1, 0, 0}, // markers are not looked at in the plot
            {80.0, 0, strip, -1, 0, 0},  // nor the highlight in the strip
        };
        for (const Case& c : cases) {
            SChartNearestObject* hit = f.chart->GetNearestObjectAt(QPoint(f.XOf(c.t) + c.dx, c.y));
            if (c.type < 0) {
                QVERIFY(!hit);
                continue;
            }
            QVERIFY2(hit, qPrintable(QString("no hit at %1 s").arg(c.t)));
            QCOMPARE(hit->nType, c.type);
            QCOMPARE(hit->nIndex, c.index);
            QCOMPARE(hit->nSubItem, c.sub);
        }
    }

    // The marker at 30 s is index 0. After zooming to a 10 s window centred on 2 s (-3 s to 7 s),
    // the marker at 1 s becomes index 1.
    void pointerBeforeTheSongKeepsTheRecord() {
        ChartFixture f(1000, 400);
        f.Open(Silence(100000));
        f.chart->AddMarker("", 30.0);
        f.chart->SetZoom(10.0, true, 2.0); // window -3 s to 7 s
        f.chart->AddMarker("", 1.0);
        SChartNearestObject* hit =
            f.chart->GetNearestObjectAt(QPoint(f.XOf(1.0), f.Plot().top() - 3));
        QVERIFY(hit);
        QCOMPARE(hit->nIndex, 1);
        // A point at -1 s, before the song starts, finds nothing but leaves the stored pointer as
        // it was.
        QVERIFY(!f.chart->GetNearestObjectAt(QPoint(f.XOf(-1.0), f.Plot().top() - 3)));
        QCOMPARE(f.chart->GetNearestObjectPointer(), hit); // kept
        QVERIFY(!f.chart->GetNearestObjectAt(QPoint(f.XOf(3.0), f.Plot().top() - 3)));
        // A miss at 3 s, inside the song, clears the stored pointer.
        QVERIFY(f.chart->GetNearestObjectPointer() == nullptr); // a miss clears it
    }

    void overrideCursorNeverSticks() {
        ChartFixture f(1000, 400);
        f.Open(Silence(100000));
        f.chart->AddMarker("", 50.0);
        const QPoint onFlag(f.XOf(50.0), f.Plot().top() - 3);
        // Twenty-five hits on the same flag must set the override cursor only once. A single
        // arrowCursorSlot() call then leaves no override at all.
        for (int i = 0; i < 25; ++i)
            QVERIFY(f.chart->GetNearestObjectAt(onFlag));
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
        // Another owner's override below ours must survive our removal.
        f.chart->arrowCursorSlot();
        QVERIFY(!QApplication::overrideCursor());
        // A wait cursor set by another owner lies below the chart's own override. After the
        // chart's removal, which runs on its timer once the pointer leaves the flag, the wait
        // cursor must still be the current override.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QVERIFY(f.chart->GetNearestObjectAt(onFlag));
        QVERIFY(!f.chart->GetNearestObjectAt(QPoint(f.XOf(20.0), f.Plot().top() - 3)));
        // QTRY_VERIFY polls while events are processed, so the timer gets a chance to fire before
        // the test gives up.
        QTRY_VERIFY(!f.chart->IsOverrideCursorSet()); // the 10 ms timer
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }

    // The marker at 25 s maps to its column. Marker index 1 does not exist, so the query returns
    // false. The end-only loop occupies slot 0, and its unset start edge lies left of the plot.
    void objectPixels() {
        ChartFixture f(1000, 400);
        f.Open(Silence(100000));
        f.chart->AddMarker("", 25.0);
        f.chart->AddEndLoop("", 30.0, 0, 10000, 0, "", -1, 0, nullptr);
        int x = -5, xs = -5, xe = -5;
        QVERIFY(f.chart->GetMarkerScreenPoint(0, &x));
        QCOMPARE(x, f.XOf(25.0));
        QVERIFY(!f.chart->GetMarkerScreenPoint(1, &x));
        QVERIFY(f.chart->GetLoopScreenPoints(0, &xs, &xe)); // the pending slot
        QCOMPARE(xe, f.XOf(30.0));
        QVERIFY(xs < f.Plot().left()); // an unset edge lies left of the plot
        QVERIFY(!f.chart->GetLoopScreenPoints(1, &xs, &xe));
    }

    void viewLoopOperations() {
        ChartFixture f;
        f.Open(Silence(200000));
        int n = -5;
        // An end with no start returns false and reports index -1. The start added next completes
        // the pair as loop 0, and a second start is then refused.
        QVERIFY(!f.chart->AddEndLoop("", 5.0, 0, 10000, 0, "", -1, 0, &n));
        QCOMPARE(n, -1);
        QVERIFY(f.chart->AddStartLoop("", 2.0, 0, 10000, 0, "", -1, 0, &n));
        QCOMPARE(n, 0);
        QVERIFY(!f.chart->AddStartLoop("", 3.0, 0, 10000, 0, "", -1, 0, &n)); // refused
        int pitch = 0, tempo = 0, vr = 0, index = 0;
        QString eq;
        // 100 s lies inside no loop, so the values update the master settings, as the index of -1
        // read back shows. Tempo 999 comes back as 1000 and VR 300 as 255, while pitch 300 is
        // kept.
        f.chart->UpdateLoopValuesAtPosition(100.0, 300, 999, 300, "Rock");
        f.chart->GetLoopValuesByPosition(100.0, &pitch, &tempo, &vr, eq, &index);
        QCOMPARE(index, -1);
        QCOMPARE(pitch, 300);
        QCOMPARE(tempo, 1000); // clamped: playback divides by the tempo
        QCOMPARE(vr, 255);
        QCOMPARE(eq, QString("Rock"));
        // After these setters, tempo 999 reads 1000, pitch 2401 leaves 300 and VR -1 reads 255.
        f.chart->SetMasterTempo(999);
        f.chart->SetMasterPitch(2401);
        f.chart->SetMasterVR(-1);
        QCOMPARE(f.chart->GetMasterTempo(), 1000);
        QCOMPARE(f.chart->GetMasterPitch(), 300);
        QCOMPARE(f.chart->GetMasterVR(), 255);
        double s = -1, e = -1;
        // Loop number -1 reads the master settings, with both times at 0.
        f.chart->GetLoopValuesByNumber(-1, &s, &e, &pitch, &tempo, &vr, eq);
        QCOMPARE(s, 0.0);
        QCOMPARE(e, 0.0);
        QCOMPARE(pitch, 300);
        // 5.0005 s lies within 1 ms of loop 0's end at 5 s, so that loop takes tempo 20000
        // unclamped.
        f.chart->UpdateLoopValuesAtPosition(5.0005, -100, 20000, 0, ""); // 1 ms tolerance
        QCOMPARE(f.chart->GetLoopPointer(0)->m_nTempo, 20000);
        QVERIFY(f.chart->GetLoopPointer(1) == nullptr);
        f.chart->SetHighlightPoints(1, 2);
        // Clearing with these flags removes every loop and resets the master EQ to "Reset" and the
        // tempo to 10000, but keeps the highlight.
        f.chart->ClearMarkersAndLoops(false, false, true);
        QCOMPARE(f.chart->GetLoopCount(), 0);
        QCOMPARE(f.chart->GetMasterEQ(), QString("Reset"));
        QCOMPARE(f.chart->GetMasterTempo(), 10000);
        QVERIFY(f.chart->GetHighlightPositions(&s, &e)); // selection kept
    }

    // EventLog records the message type of every forwarded mouse event, and each case fixes which
    // type a button and modifier combination sends. Control-left and right presses send the same
    // type, and a double click sends the same type as a left press. A shift-left press sends
    // nothing.
    void mouseForwarding() {
        EventLog receiver;
        ChartFixture f(1000, 400, &receiver);
        f.Open(Silence(100000));
        const QPoint pt(300, 150);
        using T = std::vector<int>;
        struct Case {
            const char* name;
            QEvent::Type type;
            Qt::MouseButton button;
            Qt::KeyboardModifiers modifiers;
            T sent;
        } cases[] = {
            {"left press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier, {3000}},
            {"left release", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoModifier, {3001}},
            {"shift press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier, {}},
            {"control press",
             QEvent::MouseButtonPress,
             Qt::LeftButton,
             Qt::ControlModifier,
             {3002}},
            {"control release",
             QEvent::MouseButtonRelease,
             Qt::LeftButton,
             Qt::ControlModifier,
             {3003}},
            {"right press", QEvent::MouseButtonPress, Qt::RightButton, Qt::ShiftModifier, {3002}},
            {"right release", QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoModifier, {3003}},
            {"move", QEvent::MouseMove, Qt::NoButton, Qt::NoModifier, {3004}},
            {"double click", QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::NoModifier, {3000}},
        };
        for (const Case& c : cases) {
            receiver.entries.clear();
            SendMouse(f.chart, c.type, pt, c.button, c.modifiers);
            QVERIFY2(receiver.Types() == c.sent, c.name);
            if (!c.sent.empty())
                QCOMPARE(receiver.entries[0].pos, QPointF(pt));
        }
        // While the receiver captures, presses and moves are silenced, releases not.
        receiver.setProperty("capturing", true);
        receiver.entries.clear();
        SendMouse(f.chart, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::NoModifier);
        SendMouse(f.chart, QEvent::MouseMove, pt, Qt::NoButton, Qt::NoModifier);
        SendMouse(f.chart, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(receiver.Types(), T({3001}));
        QCOMPARE(receiver.entries[0].button, Qt::LeftButton);
    }

    // In page mode, an Alt-left drag of 100 px to the left pans the time window later by the same
    // width, and nothing is forwarded. The amplitude range stays at -65536. In scroll mode the
    // same drag leaves the window alone, forwards only the move, and does not forward the Alt
    // press.
    void altDragPansInPageModeOnly() {
        EventLog receiver;
        ChartFixture f(1000, 400, &receiver);
        f.Open(Silence(100000));
        f.chart->SetZoom(10.0, true, 50.0); // 45 s to 55 s
        const QPoint a(500, 150), b(400, 150);
        SendMouse(f.chart, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::AltModifier);
        SendMouse(f.chart, QEvent::MouseMove, b, Qt::LeftButton, Qt::AltModifier);
        QVERIFY(receiver.entries.empty());
        QVERIFY(f.bottom->m_dMin > 45000.0); // dragged left: later times
        QCOMPARE(f.bottom->m_dMax - f.bottom->m_dMin, 10000.0);
        QCOMPARE(f.left->m_dMin, -65536.0); // the amplitude never pans
        SendMouse(f.chart, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(receiver.entries.empty()); // ends the pan, sends nothing

        f.chart->SetWaveDisplayMode(CCC_WAVEDISPLAY_SCROLL);
        f.chart->SetZoom(10.0, true, 50.0);
        SendMouse(f.chart, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::AltModifier);
        SendMouse(f.chart, QEvent::MouseMove, b, Qt::LeftButton, Qt::AltModifier);
        QCOMPARE(f.bottom->m_dMin, 45000.0);
        QCOMPARE(receiver.Types(), std::vector<int>({3004}));
    }

    // Moving the play line alone (page kept) redraws only the columns it left and
    // reached: the image must be the one a whole redraw makes, whatever lies under it.
    void playLineMovedAloneMatchesWholeRedraw() {
        // Both channels vary over time, so the pixels under the play line differ from column to
        // column. Any column restored wrongly then changes the image.
        ChartFixture f;
        f.Open(MakeSong(
            20000, [](int ms) { return 0.5 + 0.4 * std::sin(ms / 300.0); },
            [](int ms) { return 0.3 + 0.2 * std::cos(ms / 170.0); }));
        f.chart->SetHighlightPoints(4.0, 6.0);
        QVERIFY(f.chart->AddMarker(QString(), 8.0));
        // The times move both forward and back, for example 0.5 s to 0.05 s. They cross the
        // highlight from 4 s to 6 s, land on the marker at 8 s and reach 19.9 s of the 20 s song.
        for (double t : {0.5, 0.05, 1.0, 4.5, 5.9, 8.0, 12.25, 19.9}) {
            const int n0 = f.chart->GetDrawCount();
            f.chart->SetPlayPosition(t, CCC_PLAYPOS_NEARLEFT);
            QCOMPARE(f.chart->GetDrawCount(), n0); // no whole redraw while the page stays
            // copy() takes a deep copy, so the redraw below cannot change the snapshot it is
            // compared with.
            const QImage moved = f.Image().copy();
            f.chart->RefreshCtrl(false);
            QVERIFY2(moved == f.Image(), qPrintable(QString("play line at %1 s").arg(t)));
            QVERIFY(f.HasColourInColumn(f.XOf(t), 0xffffffff, f.Plot().top() + 2,
                                        f.Plot().bottom() - 2));
        }
    }

    // A peak array shown in place draws as its copied points do.
    void peaksInPlaceDrawAsCopiedPoints() {
        // The song is first drawn from copied points. The same arrays are then handed in place to
        // both series while refresh is held, so both change before a single redraw. The polyline
        // and the image must match the first drawing exactly.
        const PeakSong song = MakeSong(
            9000, [](int ms) { return 0.6 * std::fabs(std::sin(ms / 400.0)); },
            [](int ms) { return 0.2 + 0.1 * std::sin(ms / 90.0); });
        ChartFixture f;
        f.Open(song);
        const QImage copied = f.Image().copy();
        const std::vector<QPoint> line = f.leftSerie->GetLastPolyline();
        f.chart->EnableRefresh(false);
        f.leftSerie->SetPeaks(song.left.data(), unsigned(song.Count()), 2);
        f.rightSerie->SetPeaks(song.right.data(), unsigned(song.Count()), 2);
        f.chart->EnableRefresh(true);
        f.chart->RefreshCtrl(false);
        QCOMPARE(f.leftSerie->GetPointsCount(), unsigned(song.Count()));
        QVERIFY(f.leftSerie->GetLastPolyline() == line);
        QVERIFY(copied == f.Image());
        double lo = 0, hi = 0;
        QVERIFY(f.leftSerie->GetSerieXMinMax(lo, hi));
        // The last x of this 9000 ms song is 8999.
        QCOMPARE(hi, 8999.0);
        // A null array with a zero count leaves the series with no points.
        f.leftSerie->SetPeaks(nullptr, 0, 0);
        QCOMPARE(f.leftSerie->GetPointsCount(), 0u);
    }
};

QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"
