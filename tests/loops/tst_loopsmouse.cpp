// The mouse on the waveform of the main window, with a 30-second song open: clicks
// that make loops, drags that highlight, drags of markers, loop edges and highlight
// edges, the end of a gesture in every way it can end, and the events the window
// still handles during a gesture.
#include "base/messageevent.h"
#include "loopsfixture.h"
#include "mainwindow/boxanswerer.h"
#include "waveview/mousegrabber.h"

using namespace loopstest;

// Each test builds its own main window, opens the prepared song in it and drives the mouse through
// a Pointer, so no window state carries from one test to the next. Only the SongFixture member is
// shared, and initTestCase prepares it once.
class TestLoopsMouse : public QObject {
    Q_OBJECT

    SongFixture m_song;

    // Delegates to the fixture so every test loads the same prepared song. Callers wrap it in
    // QVERIFY, so a failed open stops the test before any pointer work.
    bool open(CQuavoro3Dlg& w) { return m_song.open(w); }

    // One pixel of the view in seconds, with the whole song shown.
    static double pixel(Pointer& p) { return p.time(p.x(10.0) + 1) - p.time(p.x(10.0)); }

    // A marker drag from `from` to `to`, left in progress.
    static void startMarkerDrag(CQuavoro3Dlg& w, Pointer& p, double from, double to) {
        // The marker is added at `from` first, so that hovering there finds it as the nearest
        // object.
        QVERIFY(w.mcChartCtrl->AddMarker(QString(), from));
        // The hover must come before the press. The window fills m_pcccNearestObject on a move,
        // and a press with a nearest object drags that object. Without the hover, a press in the
        // marker strip adds a new marker, as pressInTheStrips shows.
        p.moveTo({p.x(from), p.markerY()});
        QVERIFY(w.m_pcccNearestObject);
        p.press({p.x(from), p.markerY()});
        // A true "capturing" property shows that a grabber was started. The last move below is
        // never released, so each caller ends the gesture in its own way.
        QVERIFY(w.property("capturing").toBool());
        p.moveTo({p.x(to), p.markerY()});
    }

private slots:
    // Runs once before every test slot. The prepared fixture is what each test's open() loads
    // later.
    void initTestCase() { QVERIFY(m_song.prepare()); }

    void clickAndRightClickMakeALoop() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        // These slider values are set before the loop is closed. The new loop takes the current
        // pitch and tempo, which are checked below as 250 and 8000.
        w.pitchSlider->setProperty("value", 250.0);
        w.tempoSlider->setProperty("value", 8000.0);
        // Undo steps before any gesture. Every later count is compared against this base.
        const int steps = UndoSteps(w);

        const QPoint start(p.x(5.0), p.plotY());
        // A left click in the plot leaves only a pending start in slot 0 of the loop model. The
        // loop count stays 0 and no loop becomes current.
        p.click(start);
        QVERIFY(!w.property("capturing").toBool());
        QCOMPARE(view->GetLoopCount(), 0);
        // The pending start is the time under the release point.
        QCOMPARE(view->GetLoopModel().GetStartPosition(0), p.time(start.x()));
        QCOMPARE(w.m_nCurrentLoop, -1);
        QCOMPARE(UndoSteps(w), steps + 1 - 1); // a pending edge records nothing

        const QPoint end(p.x(10.0), p.plotY());
        // The right click closes the pending loop. Its start comes from the first click, its end
        // from this one, and it records exactly one undo step.
        p.click(end, Qt::RightButton);
        QCOMPARE(view->GetLoopCount(), 1);
        QCOMPARE(view->GetStartPosition(0), p.time(start.x()));
        QCOMPARE(view->GetEndPosition(0), p.time(end.x()));
        const CWaveDisplayLoop* loop = view->GetLoopPointer(0);
        QCOMPARE(loop->m_nPitch, 250);
        QCOMPARE(loop->m_nTempo, 8000);
        // The other fields of a new loop are set to these defaults: repeat count -1, delay 0, VR 0
        // and EQ "Reset".
        QCOMPARE(loop->m_nRepeatCount, -1);
        QCOMPARE(loop->m_nDelay, 0);
        QCOMPARE(loop->m_nVR, 0);
        QCOMPARE(loop->m_csEQ, QString("Reset"));
        // The freshly closed loop becomes the current one, at index 0.
        QCOMPARE(w.m_nCurrentLoop, 0);
        QCOMPARE(UndoSteps(w), steps + 1);

        // A right click in the plot with no start waiting only waits for a start.
        p.click({p.x(20.0), p.plotY()}, Qt::RightButton);
        QCOMPARE(view->GetLoopCount(), 1);
        QCOMPARE(UndoSteps(w), steps + 1);
        QCOMPARE(w.m_nCurrentLoop, 0);
    }

    // A vertical drag is still a click; a release outside the plot adds nothing.
    void clickOrNot_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("releaseY"); // 0: the plot's middle
        QTest::addColumn<bool>("loopStart");
        QTest::newRow("click") << 0 << 0 << true;
        QTest::newRow("two pixels") << 2 << 0 << true;
        QTest::newRow("vertical drag") << 0 << 40 << true;
        QTest::newRow("three pixels") << 3 << 0 << false;
        QTest::newRow("released above the plot") << 0 << -1 << false;
        QTest::newRow("released below the plot") << 0 << -2 << false;
    }
    void clickOrNot() {
        QFETCH(int, dx);
        QFETCH(int, releaseY);
        QFETCH(bool, loopStart);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        const QPoint press(p.x(12.0), p.plotY());
        // releaseY is a pixel offset from the plot's middle row. The two sentinels -1 and -2
        // instead pick the marker strip and the time strip.
        int y = p.plotY() + releaseY;
        if (releaseY == -1)
            y = p.markerY();
        else if (releaseY == -2)
            y = p.timeStripY();
        const QPoint release(press.x() + dx, y);
        p.press(press);
        // The move stays on the plot's row even in the vertical case, and only the release carries
        // the offset. So the horizontal distance from the press alone decides click or drag: two
        // pixels still count as a click, three do not.
        p.moveTo({press.x() + dx, p.plotY()});
        p.release(release);
        // A click leaves a pending start of zero or more in slot 0, while a drag or an off-plot
        // release leaves it below zero. No row makes a highlight, because a single move only fixes
        // the drag's anchor.
        QCOMPARE(w.mcChartCtrl->GetLoopModel().GetStartPosition(0) >= 0.0, loopStart);
        QCOMPARE(w.mcChartCtrl->GetHighlightPositions(nullptr, nullptr), false);
    }

    void dragHighlightsWithoutMakingALoop() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        const int steps = UndoSteps(w);
        const QPoint press(p.x(12.0), p.plotY());
        p.press(press);
        QVERIFY(w.property("capturing").toBool());
        QVERIFY(w.m_pMouseGrabber);
        // Kind 1 is the grabber that a press in the empty plot starts. A press on a marker gives
        // kind 3, on a loop flag kind 4, and on a highlight edge kind 5.
        QCOMPARE(w.m_pMouseGrabber->m_nKind, 1);
        p.moveTo({p.x(13.0), p.plotY()}); // fixes the anchor only
        QVERIFY(!view->GetHighlightPositions(nullptr, nullptr));
        p.moveTo({p.x(16.0), p.plotY()});
        double s = 0, e = 0;
        // The highlight runs from the press time to the pointer time, ordered so that start is at
        // most end. Moving to 8 s after 16 s therefore puts 8 s first and the press time of 12 s
        // last.
        QVERIFY(view->GetHighlightPositions(&s, &e));
        QCOMPARE(s, p.time(press.x()));
        QCOMPARE(e, p.time(p.x(16.0)));
        p.moveTo({p.x(8.0), p.plotY()}); // either direction
        QVERIFY(view->GetHighlightPositions(&s, &e));
        QCOMPARE(s, p.time(p.x(8.0)));
        QCOMPARE(e, p.time(press.x()));
        p.release({p.x(8.0), p.markerY()}); // kept wherever released
        QVERIFY(!w.property("capturing").toBool());
        QVERIFY(view->GetHighlightPositions(&s, &e));
        QCOMPARE(s, p.time(p.x(8.0)));
        // The drag only highlights. There is no pending loop start (-1 stays) and no undo step.
        QCOMPARE(view->GetLoopModel().GetStartPosition(0), -1.0);
        QCOMPARE(UndoSteps(w), steps);
        // The next event deletes the ended grabber.
        QEvent any(QEvent::User);
        // The grabber object outlives its release. It is removed only once the window handles
        // another event, and here a bare User event is enough.
        QCoreApplication::sendEvent(&w, &any);
        QVERIFY(!w.m_pMouseGrabber);
    }

    void dragOfAHighlightEdgeSwapsEdges() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        // A highlight from 10 to 14 s is set directly and redrawn, so that hovering at 10 s
        // reports it as the nearest object.
        view->SetHighlightPoints(10.0, 14.0);
        view->RefreshCtrl(true);
        const int steps = UndoSteps(w);
        p.moveTo({p.x(10.0), p.plotY()});
        QVERIFY(w.m_pcccNearestObject);
        QCOMPARE(w.m_pcccNearestObject->nType, int(CCC_NEAREST_HIGHLIGHT));
        p.press({p.x(10.0), p.plotY()});
        // Pressing on a highlight edge starts a grabber of kind 5, not kind 1.
        QCOMPARE(w.m_pMouseGrabber->m_nKind, 5);
        p.moveTo({p.x(12.0), p.plotY()});
        double s = 0, e = 0;
        QVERIFY(view->GetHighlightPositions(&s, &e));
        QCOMPARE(s, p.time(p.x(12.0)));
        QCOMPARE(e, 14.0);
        p.moveTo({p.x(17.0), p.plotY()}); // past the end edge: now the end edge
        QVERIFY(view->GetHighlightPositions(&s, &e));
        // Dragging the start edge past the end edge at 14 s swaps the roles. The fixed 14 s
        // becomes the start and the dragged edge becomes the end.
        QCOMPARE(s, 14.0);
        QCOMPARE(e, p.time(p.x(17.0)));
        p.release({p.x(17.0), p.plotY()});
        QVERIFY(!w.property("capturing").toBool());
        // Highlight edits never take an undo step.
        QCOMPARE(UndoSteps(w), steps);
    }

    // The undo step is taken at the release and holds the state after the drag.
    void markerDragRecordsOneStepAtTheRelease() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        QVERIFY(view->AddMarker(QString(), 5.0));
        const int steps = UndoSteps(w);
        p.moveTo({p.x(5.0), p.markerY()});
        QVERIFY(w.m_pcccNearestObject);
        QCOMPARE(w.m_pcccNearestObject->nType, int(CCC_NEAREST_MARKER));
        p.press({p.x(5.0), p.markerY()});
        QCOMPARE(w.m_pMouseGrabber->m_nKind, 3);
        QCOMPARE(UndoSteps(w), steps); // nothing at the press
        p.moveTo({p.x(9.0), p.markerY()});
        p.moveTo({p.x(12.0), p.markerY()});
        // The marker follows the pointer on every move, but no step is taken before the release.
        QCOMPARE(view->GetMarkerPosition(0), p.time(p.x(12.0)));
        QCOMPARE(UndoSteps(w), steps);
        p.release({p.x(12.0), p.markerY()});
        QVERIFY(!w.property("capturing").toBool());
        // Exactly one step is recorded at the release, however many moves came before it.
        QCOMPARE(UndoSteps(w), steps + 1);
        QString project, wav;
        // The undo step's project file is read back to prove it holds the marker at its dragged
        // time, written as marker "M1" with six decimals.
        QVERIFY(w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(project, wav));
        QFile f(project);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The whole file is the failure message, so a mismatch prints what was actually saved.
        QVERIFY2(bytes.contains("marker \"M1\" " + QByteArray::number(p.time(p.x(12.0)), 'f', 6)),
                 bytes.constData());

        // A press and release without a move leaves the marker and records nothing.
        p.moveTo({p.x(12.0), p.markerY()});
        const double before = view->GetMarkerPosition(0);
        // The click starts and ends a drag with no move. The position stays the same and the step
        // count remains at steps + 1.
        p.click({p.x(12.0), p.markerY()});
        QCOMPARE(view->GetMarkerPosition(0), before);
        QCOMPARE(UndoSteps(w), steps + 1);
    }

    void markerDragLimits_data() {
        QTest::addColumn<int>("toX"); // 0: left of the plot, 1: right of it
        QTest::addColumn<double>("expected");
        QTest::newRow("left of the start") << 0 << 0.0;
        // kSongSeconds is the end of the 30-second song, the upper clamp for a marker.
        QTest::newRow("past the end") << 1 << kSongSeconds;
    }
    void markerDragLimits() {
        QFETCH(int, toX);
        QFETCH(double, expected);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        // Five pixels past the plot's edge puts the pointer outside the shown time range.
        const int x = toX == 0 ? p.plot().left() - 5 : p.plot().right() + 5;
        // The drag starts at 15 s and makes its first move there, then goes off the plot. The
        // marker is clamped to 0 on the left and to the song's length on the right.
        startMarkerDrag(w, p, 15.0, 15.0);
        p.moveTo({x, p.markerY()});
        p.release({x, p.markerY()});
        QCOMPARE(w.mcChartCtrl->GetMarkerPosition(0), expected);
    }

    // Two markers never share a time: a drag onto another marker's time stops short.
    void markerDragOntoAnotherMarkersTime() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        // M1 stands at 0 s. The marker that startMarkerDrag adds at 2 s is read back below as
        // index 1.
        QVERIFY(view->AddMarker(QString(), 0.0));
        startMarkerDrag(w, p, 2.0, 1.0);
        // The position reached at 1 s is the reference. The next move aims at 0 s, M1's time, and
        // must leave the marker here.
        const double shortOf = view->GetMarkerPosition(1);
        p.moveTo({p.plot().left() - 5, p.markerY()}); // to 0, where M1 stands
        QCOMPARE(view->GetMarkerPosition(1), shortOf);
        p.release({p.plot().left() - 5, p.markerY()});
        QCOMPARE(view->GetMarkerPosition(0), 0.0);
        // After the release, M1 is still at 0 and the dragged marker stays strictly above it.
        QVERIFY(view->GetMarkerPosition(1) > 0.0);
    }

    void loopEdgeDrag() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        // Loop A spans 5–8 s and loop B 20–25 s, each with its own pitch and tempo. The returned
        // values are checked as the new loops' indices 0 and 1.
        QCOMPARE(view->LoadLoop("A", 5.0, 8.0, 300, 9000, 0, "Reset", -1, 0), 0);
        QCOMPARE(view->LoadLoop("B", 20.0, 25.0, 0, 10000, 0, "Reset", -1, 0), 1);
        SetPlayPosition(w, 10.0); // outside both loops: master values
        const int steps = UndoSteps(w);
        p.moveTo({p.x(8.0), p.loopFlagY()});
        QVERIFY(w.m_pcccNearestObject);
        QCOMPARE(w.m_pcccNearestObject->nType, int(CCC_NEAREST_LOOP));
        // Hovering at 8 s, A's end, reports sub-item 1. The press then grabs that edge with kind 4
        // and makes A current, without a step.
        QCOMPARE(w.m_pcccNearestObject->nSubItem, 1);
        p.press({p.x(8.0), p.loopFlagY()});
        QCOMPARE(w.m_pMouseGrabber->m_nKind, 4);
        QCOMPARE(w.m_nCurrentLoop, 0);
        QCOMPARE(UndoSteps(w), steps);
        // The end passes the play position: the loop's values reach the sliders,
        // written as the program's (nothing stored, no step).
        p.moveTo({p.x(12.0), p.loopFlagY()});
        // The end edge follows to 12 s, past the play position at 10 s, so playback now falls
        // inside A. The sliders take A's 300 and 9000, while the master pitch and tempo stay 0 and
        // 10000.
        QCOMPARE(view->GetEndPosition(0), p.time(p.x(12.0)));
        QCOMPARE(w.pitchSlider->property("value").toDouble(), 300.0);
        QCOMPARE(w.tempoSlider->property("value").toDouble(), 9000.0);
        QCOMPARE(w.m_nPlaybackLoop, 0);
        QCOMPARE(view->GetMasterPitch(), 0);
        QCOMPARE(view->GetMasterTempo(), 10000);
        // Into loop B: refused, the edge stays.
        p.moveTo({p.x(22.0), p.loopFlagY()});
        // An end at 22 s would reach into B's 20–25 s, so the edge keeps 12 s and no step is
        // taken.
        QCOMPARE(view->GetEndPosition(0), p.time(p.x(12.0)));
        QCOMPARE(UndoSteps(w), steps);
        p.release({p.x(22.0), p.loopFlagY()});
        // The release records one step. A keeps its own pitch of 300.
        QCOMPARE(UndoSteps(w), steps + 1);
        QCOMPARE(view->GetLoopPointer(0)->m_nPitch, 300);
    }

    void loopEdgeDragStopsBeforeTheEnd() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        QCOMPARE(view->LoadLoop("A", 20.0, 25.0, 0, 10000, 0, "Reset", -1, 0), 0);
        p.moveTo({p.x(25.0), p.loopFlagY()});
        p.press({p.x(25.0), p.loopFlagY()});
        p.moveTo({p.plot().right() + 5, p.loopFlagY()});
        p.release({p.plot().right() + 5, p.loopFlagY()});
        // Dragging the end edge off the plot's right side clamps it to 0.01 s before the song's
        // end. Markers, by contrast, may reach the end itself.
        QCOMPARE(view->GetEndPosition(0), kSongSeconds - 0.01);
    }

    // A pending loop's flag can be pressed, but nothing moves and nothing is recorded.
    void pendingLoopFlag() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        int n = -1;
        // AddStartLoop leaves only a pending start at 10 s. The call returns false here, and the
        // start sits in slot 0 of the loop model, as checked at the end.
        QVERIFY(!view->AddStartLoop(QString(), 10.0, 0, 10000, 0, "Reset", -1, 0, &n));
        const int steps = UndoSteps(w);
        p.moveTo({p.x(10.0), p.loopFlagY()});
        QVERIFY(w.m_pcccNearestObject);
        p.press({p.x(10.0), p.loopFlagY()});
        QCOMPARE(w.m_nCurrentLoop, -1); // the pending slot names no loop
        p.moveTo({p.x(14.0), p.loopFlagY()});
        p.release({p.x(14.0), p.loopFlagY()});
        // The pending start stays at 10 s after the drag to 14 s, and nothing is recorded.
        QCOMPARE(view->GetLoopModel().GetStartPosition(0), 10.0);
        QCOMPARE(UndoSteps(w), steps);
    }

    void pressInTheStrips() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        QCOMPARE(view->LoadLoop("A", 5.0, 8.0, 300, 9000, 0, "Reset", -1, 0), 0);
        const int steps = UndoSteps(w);
        // The strip above the plot adds a marker, and records it.
        p.click({p.x(14.0), p.markerY()});
        QCOMPARE(view->GetMarkerCount(), 1);
        QCOMPARE(view->GetMarkerPosition(0), p.time(p.x(14.0)));
        // The first marker added from the strip gets the label M1.
        QCOMPARE(view->GetMarkerPointer(0)->m_csLabel, QString("M1"));
        QCOMPARE(UndoSteps(w), steps + 1);
        // A full table adds nothing and records nothing.
        for (int i = 1; i < 10; ++i)
            QVERIFY(view->AddMarker(QString(), 20.0 + i * 0.5));
        // Nine more markers bring the table to ten. A strip click at that count adds none and
        // takes no step.
        p.click({p.x(2.0), p.markerY()});
        QCOMPARE(view->GetMarkerCount(), 10);
        QCOMPARE(UndoSteps(w), steps + 1);

        // The time strip moves the play position and names the loop there.
        const double axisMin = w.m_pBottomAxis->m_dMin;
        // A time-strip click at 6 s, inside loop A, makes A current and puts its pitch on the
        // slider. The play position lands within 0.002 s of the clicked time, and the axis does
        // not scroll.
        p.click({p.x(6.0), p.timeStripY()});
        QCOMPARE(w.m_nCurrentLoop, 0);
        QVERIFY(std::abs(w.SliderPlayPositionSeconds() - p.time(p.x(6.0))) < 0.002);
        QCOMPARE(w.pitchSlider->property("value").toDouble(), 300.0);
        QCOMPARE(w.m_pBottomAxis->m_dMin, axisMin);
        // At 12 s no loop holds the position. The current loop becomes -1 and the pitch slider
        // goes back to 0.
        p.click({p.x(12.0), p.timeStripY()});
        QCOMPARE(w.m_nCurrentLoop, -1);
        QCOMPARE(w.pitchSlider->property("value").toDouble(), 0.0);
        // Neither time-strip click takes a step, so the count still reflects only the marker added
        // earlier.
        QCOMPARE(UndoSteps(w), steps + 1);
    }

    void withoutASongNothingHappens() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        // No song is opened. QTRY_VERIFY waits until the window is shown, so the pointer's
        // geometry is valid.
        QTRY_VERIFY(w.isVisible());
        Pointer p(w);
        const QRect plot = p.plot();
        const QPoint mid((plot.left() + plot.right()) / 2, (plot.top() + plot.bottom()) / 2);
        p.click(mid);
        p.click(mid, Qt::RightButton);
        p.click({mid.x(), 10});
        // None of the three clicks starts a grabber, adds a marker or leaves a pending start.
        QVERIFY(!w.m_pMouseGrabber);
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 0);
        QCOMPARE(w.mcChartCtrl->GetLoopModel().GetStartPosition(0), -1.0);
    }

    // However the gesture ends, "capturing" does not stick, and a marker that moved
    // is recorded once.
    void gestureEnds_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("left release") << "release";
        QTest::newRow("window deactivated") << "deactivate";
        QTest::newRow("escape") << "escape";
        QTest::newRow("move without the left button") << "stray move";
        QTest::newRow("mouse grab lost") << "grab lost";
        QTest::newRow("view's left release") << "view release";
    }
    void gestureEnds() {
        QFETCH(QString, how);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        const int steps = UndoSteps(w);
        // Every row starts the same marker drag from 15 to 18 s and then ends it in a different
        // way.
        startMarkerDrag(w, p, 15.0, 18.0);
        const double moved = w.mcChartCtrl->GetMarkerPosition(0);
        QCOMPARE(moved, p.time(p.x(18.0)));
        // A second widget, used only by the grab-lost row to take the mouse grab away from the
        // window.
        QWidget other;
        if (how == "release") {
            p.release({p.x(18.0), p.markerY()});
        } else if (how == "deactivate") {
            QEvent e(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(&w, &e);
        } else if (how == "escape") {
            QTest::keyClick(&w, Qt::Key_Escape);
        } else if (how == "stray move") {
            // A move that reports no button held while a drag is on ends the gesture.
            QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &e);
        } else if (how == "grab lost") {
            other.show();
            // Another widget takes the grab. The window then handles a User event while it no
            // longer holds the grab.
            other.grabMouse();
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&w, &e);
            other.releaseMouse();
        } else if (how == "view release") {
            const QPoint pt(p.x(18.0), p.markerY());
            // A left-button-up of the chart's own event type, sent straight to the window together
            // with the chart's global position.
            QMouseEvent e(QEvent::Type(ChartLButtonUpEventType), pt, w.mcChartCtrl->mapToGlobal(pt),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &e);
        }
        QVERIFY(!w.property("capturing").toBool());
        // Whatever ended the gesture, the property is cleared and the window no longer holds Qt's
        // mouse grab.
        QVERIFY(QWidget::mouseGrabber() != &w);
        p.letGo();
        QCOMPARE(w.mcChartCtrl->GetMarkerPosition(0), moved);
        // The marker keeps its moved time and exactly one step is recorded. This holds even for
        // the endings that are not a release.
        QCOMPARE(UndoSteps(w), steps + 1);
        // Further moves change nothing.
        p.moveTo({p.x(22.0), p.markerY()});
        QCOMPARE(w.mcChartCtrl->GetMarkerPosition(0), moved);
    }

    // A right release does not end an object drag; during the check it is ignored.
    void rightReleaseDuringAGesture() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        startMarkerDrag(w, p, 15.0, 16.0);
        // A right-button release that still reports the left button as held.
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
        // The marker drag stays on after the right release.
        QVERIFY(w.property("capturing").toBool());
        p.release({p.x(16.0), p.markerY()});
        QVERIFY(!w.property("capturing").toBool());
        // A press while a drag is on does nothing.
        p.press({p.x(5.0), p.plotY()});
        QVERIFY(w.property("capturing").toBool());
        // The press in the plot starts a new grabber of kind 1, the plain plot drag.
        QCOMPARE(w.m_pMouseGrabber->m_nKind, 1);
        // The same right release again leaves this new gesture running.
        QCoreApplication::sendEvent(&w, &e);
        QVERIFY(w.property("capturing").toBool());
        QMouseEvent press(QEvent::Type(ChartLButtonDownEventType), QPointF(p.x(9.0), p.markerY()),
                          QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // A chart left-button-down in the marker strip, sent during the gesture, adds no marker.
        // The count stays at the one from startMarkerDrag.
        QCoreApplication::sendEvent(&w, &press);
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 1);
        p.release({p.x(5.0), p.plotY()});
        QVERIFY(!w.property("capturing").toBool());
    }

    // During a gesture the engine's play-state reports and the status texts are
    // still handled; only the mouse goes to the grabber.
    void eventsDuringAGesture() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        startMarkerDrag(w, p, 15.0, 16.0);
        int percent = 42;
        // A percentage report is posted as a MessageEvent carrying the int's raw bytes.
        // sendPostedEvents delivers it at once, while the drag runs.
        QCoreApplication::postEvent(&w, new MessageEvent(QEvent::Type(PercentageEventType),
                                                         reinterpret_cast<const char*>(&percent),
                                                         int(sizeof percent)));
        QCoreApplication::sendPostedEvents(&w);
        QCOMPARE(w.processingPersentText->property("text").toString(),
                 QString("Processing... 42%"));
        // The export progress text goes to the same label, also during the drag.
        w.sendExportProgressEvent("Export... 12.0 %");
        QCOMPARE(w.processingPersentText->property("text").toString(), QString("Export... 12.0 %"));
        // A song end reported meanwhile is acted on.
        SetPlayPosition(w, 12.0);
        int state = 0;
        // A play state of 0 is posted while the drag runs.
        QCoreApplication::postEvent(&w, new MessageEvent(QEvent::Type(PlayStateEventType),
                                                         reinterpret_cast<const char*>(&state),
                                                         int(sizeof state)));
        QCoreApplication::sendPostedEvents(&w);
        QCOMPARE(w.processingPersentText->property("text").toString(), QString("Idle"));
        // The state is acted on at once: the label shows Idle and the position slider returns to
        // 0.
        QCOMPARE(w.positionSlider->property("value").toDouble(), 0.0);
        // Handling these events does not end the gesture.
        QVERIFY(w.property("capturing").toBool());
        // Ends the drag so the window is destroyed with no gesture running.
        p.release({p.x(16.0), p.markerY()});
    }

    void autoScroll() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        // Waits for the startup resize so the plot's pixel geometry is settled before any
        // time-to-pixel mapping.
        QVERIFY(WaitForStartUpResize(w));
        Pointer p(w);
        w.zoomSlider->setProperty("value", 10.0);
        // Zoom 10 and centring at 15 s leave the axis free to scroll left, which the checks below
        // show.
        w.ChangeSongPlaybackPosition(15.0, CCC_PLAYPOS_CENTER);
        const double min0 = w.m_pBottomAxis->m_dMin;
        const double width = w.m_pBottomAxis->m_dMax - min0;
        QVERIFY(w.mcChartCtrl->AddMarker(QString(), 15.0));
        p.moveTo({p.x(15.0), p.markerY()});
        p.press({p.x(15.0), p.markerY()});
        p.moveTo({p.plot().left() + 5, p.markerY()});
        // Each move within five pixels of an edge scrolls the axis 1% of the visible width toward
        // that edge. Five pixels from the left gives min0 − 1%, and the next move there gives min0
        // − 2%. The middle leaves the axis alone, and five pixels from the right brings it back to
        // min0 − 1%.
        QCOMPARE(w.m_pBottomAxis->m_dMin, min0 - width * 0.01);
        p.moveTo({p.plot().left() + 4, p.markerY()});
        QCOMPARE(w.m_pBottomAxis->m_dMin, min0 - width * 0.02);
        p.moveTo({(p.plot().left() + p.plot().right()) / 2, p.markerY()});
        QCOMPARE(w.m_pBottomAxis->m_dMin, min0 - width * 0.02);
        p.moveTo({p.plot().right() - 5, p.markerY()});
        QCOMPARE(w.m_pBottomAxis->m_dMin, min0 - width * 0.01);
        p.release({p.plot().right() - 5, p.markerY()});
    }

    // While the song plays, a gesture holds the play line still and does not scroll;
    // after the release the play line follows playback again.
    void playbackDuringAGesture() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        QVERIFY(WaitForStartUpResize(w));
        Pointer p(w);
        w.zoomSlider->setProperty("value", 10.0);
        QVERIFY(w.mcChartCtrl->AddMarker(QString(), 5.0));
        w.on_playButton_clicked();
        // Playback is started, and QTRY waits until the position slider has moved off 0.
        QTRY_VERIFY(w.positionSlider->property("value").toDouble() > 0.0);
        p.moveTo({p.x(5.0), p.markerY()});
        p.press({p.x(5.0), p.markerY()});
        QVERIFY(w.property("capturing").toBool());
        const double axisMin = w.m_pBottomAxis->m_dMin;
        p.moveTo({p.plot().left() + 3, p.markerY()});
        // Three pixels from the left edge would scroll when idle, but during playback the axis
        // holds still.
        QCOMPARE(w.m_pBottomAxis->m_dMin, axisMin);
        const double held = w.positionSlider->property("value").toDouble();
        QTest::qWait(400);
        QVERIFY(w.m_pcdbPlayer->IsAudioFilePlayingOrStalled());
        // After 400 ms the player is still running, yet the slider keeps the value it held at the
        // start of the wait.
        QCOMPARE(w.positionSlider->property("value").toDouble(), held);
        p.release({p.plot().left() + 3, p.markerY()});
        // After the release the play line follows playback again.
        QTRY_VERIFY(w.positionSlider->property("value").toDouble() > held);
        // Stops playback so the test ends silent.
        w.on_stopButton_clicked();
    }

    // The object under the pointer is forgotten when markers or loops are deleted,
    // cleared or reloaded: no later command acts on an index that moved.
    void nearestObjectForgotten_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("delete marker") << "delete marker";
        QTest::newRow("delete loop") << "delete loop";
        QTest::newRow("clear") << "clear";
        QTest::newRow("reload") << "reload";
        QTest::newRow("cut") << "cut";
    }
    void nearestObjectForgotten() {
        QFETCH(QString, what);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        QVERIFY(view->AddMarker(QString(), 5.0));
        QVERIFY(view->AddMarker(QString(), 10.0));
        QCOMPARE(view->LoadLoop("A", 15.0, 18.0, 0, 10000, 0, "Reset", -1, 0), 0);
        // Hovering the second marker at 10 s sets the nearest object. Each row then changes the
        // markers or loops in another way.
        p.moveTo({p.x(10.0), p.markerY()});
        QVERIFY(w.m_pcccNearestObject);
        if (what == "delete marker")
            view->DeleteMarker(0);
        else if (what == "delete loop")
            w.DeleteLoop(0);
        else if (what == "clear")
            view->ClearMarkersAndLoops(true, true, false);
        else if (what == "reload")
            view->SetAudioDuration(w.m_dSongDuration);
        else
            view->ResetMarkersAndLoopsDelete(1.0, 2.0);
        // Both the window's pointer and the view's own pointer are cleared, whichever change was
        // made.
        QVERIFY(!w.m_pcccNearestObject);
        QVERIFY(!view->GetNearestObjectPointer());
    }

    // A drag whose object is forgotten ends without a step.
    void dragOfAForgottenObject() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        const int steps = UndoSteps(w);
        startMarkerDrag(w, p, 15.0, 18.0);
        // Clearing the markers mid-drag ends the gesture at once, so the later release records no
        // step.
        w.mcChartCtrl->ClearMarkersAndLoops(true, false, false);
        QVERIFY(!w.property("capturing").toBool());
        p.release({p.x(18.0), p.markerY()});
        QCOMPARE(UndoSteps(w), steps);
    }

    void rightReleaseOnAFlag() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        QCOMPARE(view->LoadLoop("A", 5.0, 8.0, 0, 10000, 0, "Reset", -1, 0), 0);
        QCOMPARE(view->LoadLoop("B", 12.0, 14.0, 0, 10000, 0, "Reset", -1, 0), 1);
        QVERIFY(view->AddMarker(QString(), 20.0));
        QVERIFY(view->AddMarker(QString(), 22.0));
        QStringList items;
        // The closer collects every shown menu's action texts and closes the menu. With once set
        // to false it stays active for every menu and counts them in shown.
        WhenShown<QMenu> closer([&](QMenu* m) {
            for (QAction* a : m->actions())
                items << a->text();
            m->close();
        });
        closer.once = false;

        // No flag: no menu.
        p.click({p.x(25.0), p.markerY()}, Qt::RightButton);
        // A right click in the marker strip with no flag under it shows no menu.
        QCOMPARE(closer.shown, 0);
        // A marker's flag: the menu, and the current loop stays a loop.
        w.m_nCurrentLoop = 0;
        p.moveTo({p.x(22.0), p.markerY()});
        p.click({p.x(22.0), p.markerY()}, Qt::RightButton);
        QTRY_COMPARE(closer.shown, 1);
        // The marker menu has exactly two actions: Edit... and Delete.
        QCOMPARE(items, QStringList({"Edit...", "Delete"}));
        QCOMPARE(w.m_nCurrentLoop, 0);
        // A loop's flag makes it the current loop.
        p.moveTo({p.x(14.0), p.loopFlagY()});
        // A right click on loop B's flag at 14 s, its end, shows the menu and makes B current.
        p.click({p.x(14.0), p.loopFlagY()}, Qt::RightButton);
        QTRY_COMPARE(closer.shown, 2);
        QCOMPARE(w.m_nCurrentLoop, 1);
        // The time strip: nothing.
        p.click({p.x(14.0), p.timeStripY()}, Qt::RightButton);
        // A right click in the time strip shows no menu and adds no loop.
        QCOMPARE(closer.shown, 2);
        QCOMPARE(view->GetLoopCount(), 2);
    }

    // "Delete" of the marker-area menu removes the flag under the pointer.
    void menuDelete() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        QVERIFY(view->AddMarker(QString(), 20.0));
        QVERIFY(view->AddMarker(QString(), 22.0));
        QVERIFY(view->AddMarker(QString(), 24.0));
        const int steps = UndoSteps(w);
        // The chooser picks the menu's second action, Delete, and confirms it with Return.
        WhenShown<QMenu> chooser([](QMenu* m) {
            m->setActiveAction(m->actions().at(1));
            QTest::keyClick(m, Qt::Key_Return);
        });
        p.moveTo({p.x(22.0), p.markerY()});
        p.click({p.x(22.0), p.markerY()}, Qt::RightButton);
        // QTRY waits because the chosen action takes effect after the click returns. The middle
        // marker goes, the others keep their times, and the last keeps label M3, so labels are not
        // renumbered.
        QTRY_COMPARE(view->GetMarkerCount(), 2);
        QCOMPARE(view->GetMarkerPosition(0), 20.0);
        QCOMPARE(view->GetMarkerPosition(1), 24.0);
        QCOMPARE(view->GetMarkerPointer(1)->m_csLabel, QString("M3"));
        // The deletion through the menu records one undo step.
        QCOMPARE(UndoSteps(w), steps + 1);
        // The deleted flag was the nearest object, so the window forgets it.
        QVERIFY(!w.m_pcccNearestObject);
    }
};

// Creates the application and runs every private slot as a test, with each _data slot supplying
// the rows of the test of the same name.
QTEST_MAIN(TestLoopsMouse)
#include "tst_loopsmouse.moc"
