// Loop and marker commands, the edit dialogs as the window runs them, the key table,
// the foot pedal, nudges and loop jumps, with a 30-second song open.
#include "loopsfixture.h"
#include "mainwindow/boxanswerer.h"
#include "waveview/editloopdlg.h"
#include "waveview/editmarkerdlg.h"

#include "ui_editloopdlg.h"
#include "ui_editmarkerdlg.h"

using namespace loopstest;

namespace {
// Pitch and tempo sliders are read through their "value" property, in hundredths: -200 is
// displayed as "Pitch: -2.00" and 11000 as "Tempo: 110.00%".
double pitch(const CQuavoro3Dlg& w) {
    return w.pitchSlider->property("value").toDouble();
}
double tempo(const CQuavoro3Dlg& w) {
    return w.tempoSlider->property("value").toDouble();
}
// The position slider holds units of 100 bytes: 1.5625 ms at 8000 Hz stereo floats.
constexpr double kSliderStep = 0.0016;

// Debug lines written while a message handler records them.
QStringList s_log;
// Appends every message text; it is installed only while spaceAndPedalPlayAndPause checks which
// button handler ran.
void record(QtMsgType, const QMessageLogContext&, const QString& text) {
    s_log << text;
}
} // namespace

// Each test builds its own window and opens the shared song into a new undo folder; the
// BoxAnswerer is created first, so every message box the window shows is recorded in its texts.
class TestLoopCommands : public QObject {
    Q_OBJECT

    SongFixture m_song;

    bool open(CQuavoro3Dlg& w) { return m_song.open(w); }

    // Loops starting at 5, 10 and 15 s, 3 s long.
    static void threeLoops(CQuavoro3Dlg& w) {
        // LoadLoop returns the new loop's index; 0, 1 and 2 in order pin A, B and C to the indexes
        // the tests use. Pitch 0 and tempo 10000 (100.00%) are neutral values.
        QCOMPARE(w.mcChartCtrl->LoadLoop("A", 5.0, 8.0, 0, 10000, 0, "Reset", -1, 0), 0);
        QCOMPARE(w.mcChartCtrl->LoadLoop("B", 10.0, 13.0, 0, 10000, 0, "Reset", -1, 0), 1);
        QCOMPARE(w.mcChartCtrl->LoadLoop("C", 15.0, 18.0, 0, 10000, 0, "Reset", -1, 0), 2);
    }

private slots:
    // The song file is written once and reused by every window of this class.
    void initTestCase() { QVERIFY(m_song.prepare()); }

    void loopButtons() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        CChartCtrl* view = w.mcChartCtrl;
        const int steps = UndoSteps(w);
        SetPlayPosition(w, 4.0);
        // The start button only leaves a pending start: no loop exists yet, the current loop stays
        // -1 and nothing is recorded.
        w.on_loopStartButton_clicked();
        QCOMPARE(view->GetLoopCount(), 0);
        QCOMPARE(w.m_nCurrentLoop, -1);
        QCOMPARE(UndoSteps(w), steps);
        w.pitchSlider->setProperty("value", -150.0);
        w.tempoSlider->setProperty("value", 12000.0);
        // Setting the sliders may record steps of its own, so the count is taken again here; the
        // end button must add exactly one more.
        const int afterSliders = UndoSteps(w);
        SetPlayPosition(w, 9.0);
        w.on_loopEndButton_clicked();
        QCOMPARE(view->GetLoopCount(), 1);
        QCOMPARE(w.m_nCurrentLoop, 0);
        QCOMPARE(UndoSteps(w), afterSliders + 1);
        const CWaveDisplayLoop* loop = view->GetLoopPointer(0);
        // The slider works in 100-byte units, so the stored edges are within one step (1.5625 ms,
        // under kSliderStep) of 4 and 9 s; the loop takes the pitch and tempo the sliders held
        // when the end was pressed.
        QVERIFY(std::abs(loop->m_dStart - 4.0) < kSliderStep);
        QVERIFY(std::abs(loop->m_dEnd - 9.0) < kSliderStep);
        QCOMPARE(loop->m_nPitch, -150);
        QCOMPARE(loop->m_nTempo, 12000);
        QCOMPARE(loop->m_csEQ, QString("Reset"));
        QCOMPARE(loop->m_nRepeatCount, -1);
    }

    void editAndDeleteAtThePlayPosition() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        threeLoops(w);
        const int steps = UndoSteps(w);
        // Outside every loop: nothing at all.
        SetPlayPosition(w, 9.0);
        // The buttons act on the loop under the play position: 9 s lies between A (5..8) and B
        // (10..13), so with m_nCurrentLoop preset to 2 neither button does anything and the 2
        // stays.
        w.m_nCurrentLoop = 2;
        w.on_loopEditButton_clicked();
        w.on_loopDeleteButton_clicked();
        QCOMPARE(w.mcChartCtrl->GetLoopCount(), 3);
        QCOMPARE(w.m_nCurrentLoop, 2);
        QCOMPARE(UndoSteps(w), steps);
        // Inside loop B: its dialog; cancelling changes nothing but the current loop.
        SetPlayPosition(w, 11.0);
        WhenShown<CEditLoopDlg> cancel([](CEditLoopDlg* d) { d->ui->pb_cancel->click(); });
        w.on_loopEditButton_clicked();
        QCOMPARE(cancel.shown, 1);
        // Even a cancelled edit makes B, the loop under 11 s, the current loop.
        QCOMPARE(w.m_nCurrentLoop, 1);
        QCOMPARE(UndoSteps(w), steps);
        w.on_loopDeleteButton_clicked();
        QCOMPARE(w.mcChartCtrl->GetLoopCount(), 2);
        // Deleting B moves C from index 2 to index 1, keeping its 15 s start, and records one
        // step.
        QCOMPARE(w.mcChartCtrl->GetStartPosition(1), 15.0);
        QCOMPARE(UndoSteps(w), steps + 1);
    }

    // The current loop stays a loop's index, or -1, after a deletion.
    void currentLoopAfterDelete_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("expected");
        // Index 3 is the slot after the three loops where the pending loop started at 25 s waits;
        // deleting there removes no loop and leaves the current loop at 2.
        QTest::newRow("the current one") << 1 << 1 << -1;
        QTest::newRow("an earlier one") << 2 << 0 << 1;
        QTest::newRow("a later one") << 0 << 2 << 0;
        QTest::newRow("none current") << -1 << 0 << -1;
        QTest::newRow("the pending slot") << 2 << 3 << 2;
    }
    void currentLoopAfterDelete() {
        QFETCH(int, current);
        QFETCH(int, deleted);
        QFETCH(int, expected);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        threeLoops(w);
        int n = -1;
        // A start without an end makes the pending loop in the slot after the last loop.
        w.mcChartCtrl->AddStartLoop(QString(), 25.0, 0, 10000, 0, "Reset", -1, 0, &n);
        w.m_nCurrentLoop = current;
        w.DeleteLoop(deleted);
        QCOMPARE(w.m_nCurrentLoop, expected);
        QCOMPARE(w.mcChartCtrl->GetLoopCount(), deleted < 3 ? 2 : 3);
        // After a real loop is deleted the pending start at 25 s is found in the slot at the new
        // count (2); deleting the pending slot clears it, reading -1.
        QCOMPARE(w.mcChartCtrl->GetLoopModel().GetStartPosition(w.mcChartCtrl->GetLoopCount()),
                 deleted < 3 ? 25.0 : -1.0);
    }

    // The sliders take the values in force after a deletion both at once: no mixed
    // pitch and tempo is ever stored, and one undo step is written.
    void deleteLoopBringsTheMasterValues() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        CChartCtrl* view = w.mcChartCtrl;
        QCOMPARE(view->LoadLoop("A", 5.0, 8.0, 300, 8000, 0, "Reset", -1, 0), 0);
        // At 1 s, outside loop A, this sets the values that apply outside every loop: pitch -200
        // and tempo 11000.
        view->UpdateLoopValuesAtPosition(1.0, -200, 11000, 0, "Reset");
        SetPlayPosition(w, 6.0);
        // The position handler puts the loop's 300 and 8000 on the sliders, because 6 s lies
        // inside A.
        w.on_sliderPosition_valueChanged(0);
        QCOMPARE(pitch(w), 300.0);
        QCOMPARE(tempo(w), 8000.0);
        const int steps = UndoSteps(w);
        w.on_loopDeleteButton_clicked();
        QCOMPARE(pitch(w), -200.0);
        QCOMPARE(tempo(w), 11000.0);
        QCOMPARE(view->GetMasterPitch(), -200);
        QCOMPARE(view->GetMasterTempo(), 11000);
        QCOMPARE(UndoSteps(w), steps + 1);
        QCOMPARE(w.pitchText->property("text").toString(), QString("Pitch: -2.00"));
        QCOMPARE(w.tempoText->property("text").toString(), QString("Tempo: 110.00%"));
    }

    // Start and end are applied as a pair, or neither; refusals are said.
    void editLoopMovesBothEdges_data() {
        // B at 13..14 is added only in the "other" rows; moving A around it, into it or to end
        // 0.05 s before its 13 s start is refused with one message and A keeps 5..8.
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<bool>("other"); // a loop at 13..14
        QTest::addColumn<double>("expectedStart");
        QTest::addColumn<double>("expectedEnd");
        QTest::addColumn<int>("messages");
        QTest::newRow("to a later place") << 12.0 << 15.0 << false << 12.0 << 15.0 << 0;
        QTest::newRow("to an earlier place") << 1.0 << 2.5 << false << 1.0 << 2.5 << 0;
        QTest::newRow("around another loop") << 12.0 << 15.0 << true << 5.0 << 8.0 << 1;
        QTest::newRow("inside another loop") << 13.2 << 13.8 << true << 5.0 << 8.0 << 1;
        QTest::newRow("touching another loop") << 10.0 << 12.95 << true << 5.0 << 8.0 << 1;
        QTest::newRow("end only") << 5.0 << 9.0 << false << 5.0 << 9.0 << 0;
    }
    void editLoopMovesBothEdges() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(bool, other);
        QFETCH(double, expectedStart);
        QFETCH(double, expectedEnd);
        QFETCH(int, messages);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        CChartCtrl* view = w.mcChartCtrl;
        QCOMPARE(view->LoadLoop("A", 5.0, 8.0, 0, 10000, 0, "Reset", -1, 0), 0);
        if (other)
            QCOMPARE(view->LoadLoop("B", 13.0, 14.0, 0, 10000, 0, "Reset", -1, 0), 1);
        const int steps = UndoSteps(w);
        const int boxesBefore = boxes.texts.size();
        // The repeat count is set to 4 in every row, so even a refused move changes the loop and
        // records one undo step.
        WhenShown<CEditLoopDlg> edit([&](CEditLoopDlg* d) {
            d->ui->sb_editStartPosition->setValue(start);
            d->ui->sb_editEndPosition->setValue(end);
            d->ui->sb_editLoopCount->setValue(4);
            d->ui->pb_ok->click();
        });
        // The dialog runs modally here; the WhenShown timer fires inside its event loop and works
        // the dialog.
        w.EditLoopDetails(view->GetLoopPointer(0), 0);
        QCOMPARE(edit.shown, 1);
        QCOMPARE(view->GetStartPosition(0), expectedStart);
        QCOMPARE(view->GetEndPosition(0), expectedEnd);
        QCOMPARE(view->GetLoopPointer(0)->m_nRepeatCount, 4);
        QCOMPARE(boxes.texts.size() - boxesBefore, messages);
        QCOMPARE(UndoSteps(w), steps + 1);
    }

    // OK without a change writes nothing back: no rounding to hundredths, no step.
    void editLoopUntouched() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        CChartCtrl* view = w.mcChartCtrl;
        // Pitch 115 and tempo 1003 and the edges with five decimals would change if written back
        // through the two-decimal boxes.
        QCOMPARE(view->LoadLoop("A", 1.23456, 4.56789, 115, 1003, 0, "Reset", 2, 1), 0);
        const int steps = UndoSteps(w);
        WhenShown<CEditLoopDlg> ok([](CEditLoopDlg* d) { d->ui->pb_ok->click(); });
        w.EditLoopDetails(view->GetLoopPointer(0), 0);
        QCOMPARE(ok.shown, 1);
        const CWaveDisplayLoop* loop = view->GetLoopPointer(0);
        QCOMPARE(loop->m_dStart, 1.23456);
        QCOMPARE(loop->m_dEnd, 4.56789);
        QCOMPARE(loop->m_nPitch, 115);
        QCOMPARE(loop->m_nTempo, 1003);
        QCOMPARE(UndoSteps(w), steps);
        // Plain OK still makes loop 0 the current loop, though nothing is recorded.
        QCOMPARE(w.m_nCurrentLoop, 0);

        // A changed pitch only: the edges keep their exact values.
        WhenShown<CEditLoopDlg> pitchOnly([](CEditLoopDlg* d) {
            // -1.25 in the box is stored as -125 hundredths.
            d->ui->sb_editPitch->setValue(-1.25);
            d->ui->le_editLabel->setText("Solo");
            d->ui->pb_ok->click();
        });
        SetPlayPosition(w, 2.0);
        // The first WhenShown stopped its timer after one dialog, so only pitchOnly answers this
        // one; 2 s lies inside 1.23456..4.56789, so the edit button finds loop 0.
        w.on_loopEditButton_clicked();
        QCOMPARE(loop->m_dStart, 1.23456);
        QCOMPARE(loop->m_dEnd, 4.56789);
        QCOMPARE(loop->m_nPitch, -125);
        QCOMPARE(loop->m_csLabel, QString("Solo"));
        QCOMPARE(UndoSteps(w), steps + 1);
        // The play position lies in the loop: its new pitch is shown.
        QCOMPARE(pitch(w), -125.0);
    }

    // The scene's loop and marker buttons reach their commands.
    void sceneButtons_data() {
        // 21 s is outside every loop for the add commands; 11 s is inside B for edit and delete.
        // The end jump lands at 12.998, 2 ms before B's 13 s end.
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("from");
        QTest::addColumn<QString>("effect");
        QTest::newRow("marker") << "markerButton" << 21.0 << "marker";
        QTest::newRow("loop start") << "loopStartButton" << 21.0 << "pending start";
        QTest::newRow("loop end") << "loopEndButton" << 21.0 << "pending end";
        QTest::newRow("edit") << "loopEditButton" << 11.0 << "dialog";
        QTest::newRow("delete") << "loopDeleteButton" << 11.0 << "deleted";
        QTest::newRow("previous") << "loopPreviousLoopButton" << 14.0 << "to 5";
        QTest::newRow("next") << "loopNextLoopButton" << 11.0 << "to 15";
        QTest::newRow("begin") << "loopBeginLoopButton" << 11.0 << "to 10";
        QTest::newRow("end") << "loopEndLoopButton" << 11.0 << "to 12.998";
    }
    void sceneButtons() {
        QFETCH(QString, button);
        QFETCH(double, from);
        QFETCH(QString, effect);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        threeLoops(w);
        SetPlayPosition(w, from);
        CChartCtrl* view = w.mcChartCtrl;
        WhenShown<CEditLoopDlg> cancel([](CEditLoopDlg* d) { d->reject(); });
        // The button is looked up by name in the scene and its clicked signal invoked, as a tap
        // would.
        QObject* item = w.qmlObject(button);
        QVERIFY(item);
        QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
        QCOMPARE(view->GetMarkerCount(), effect == "marker" ? 1 : 0);
        // With three loops the pending loop lives in slot 3, so its start or end reads 0 or more
        // only after a loop start or end press.
        QCOMPARE(view->GetLoopModel().GetStartPosition(3) >= 0.0, effect == "pending start");
        QCOMPARE(view->GetLoopModel().GetEndPosition(3) >= 0.0, effect == "pending end");
        QCOMPARE(cancel.shown, effect == "dialog" ? 1 : 0);
        QCOMPARE(view->GetLoopCount(), effect == "deleted" ? 2 : 3);
        if (effect.startsWith("to "))
            QVERIFY(std::abs(w.SliderPlayPositionSeconds() - effect.mid(3).toDouble()) <
                    kSliderStep);
    }

    void markerButton() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        CChartCtrl* view = w.mcChartCtrl;
        const int steps = UndoSteps(w);
        SetPlayPosition(w, 7.0);
        w.on_addMarkerButton_clicked();
        QCOMPARE(view->GetMarkerCount(), 1);
        // The first added marker gets the label "M1".
        QCOMPARE(view->GetMarkerPointer(0)->m_csLabel, QString("M1"));
        QCOMPARE(UndoSteps(w), steps + 1);
        // The same place again: refused, nothing recorded.
        w.on_addMarkerButton_clicked();
        // A second marker at the same 7 s is refused, and nothing is recorded.
        QCOMPARE(view->GetMarkerCount(), 1);
        QCOMPARE(UndoSteps(w), steps + 1);
        QCOMPARE(w.m_nCurrentLoop, -1);
    }

    void editMarker() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        QVERIFY(view->AddMarker(QString(), 5.0));
        QVERIFY(view->AddMarker(QString(), 12.345678));
        const int steps = UndoSteps(w);
        const int boxesBefore = boxes.texts.size();
        // Moving the cursor into the marker strip over 12.345678 s makes the window pick index 1
        // as the nearest object; the marker area menu commands act on that object.
        p.moveTo({p.x(12.345678), p.markerY()});
        QVERIFY(w.m_pcccNearestObject);
        QCOMPARE(w.m_pcccNearestObject->nIndex, 1);

        // Untouched: nothing written.
        {
            WhenShown<CEditMarkerDlg> ok([](CEditMarkerDlg* d) { d->ui->pb_ok->click(); });
            w.OnMenuMarkerareaEdit();
            QCOMPARE(ok.shown, 1);
            // OK without changes keeps the exact 12.345678 and records no step.
            QCOMPARE(view->GetMarkerPosition(1), 12.345678);
            QCOMPARE(UndoSteps(w), steps);
        }
        // Onto the other marker's time: refused with a message, the dialog stays; then
        // a label that a project line cannot hold; then Cancel.
        {
            // step reaches 1 if the dialog is still open after OK onto the other marker at 5 s,
            // and 2 if it is still open after OK with a quote in the label; Cancel then closes it.
            int step = 0;
            WhenShown<CEditMarkerDlg> edit([&](CEditMarkerDlg* d) {
                d->ui->sb_editPosition->setValue(5.0);
                d->ui->pb_ok->click();
                step = d->isVisible() ? 1 : 0;
                d->ui->sb_editPosition->setValue(6.0);
                d->ui->le_editLabel->setText("say \"hi\"");
                d->ui->pb_ok->click();
                if (step == 1 && d->isVisible())
                    step = 2;
                d->ui->pb_cancel->click();
            });
            w.OnMenuMarkerareaEdit();
            QCOMPARE(step, 2);
            // Each of the two refusals showed one message.
            QCOMPARE(boxes.texts.size() - boxesBefore, 2);
            QCOMPARE(view->GetMarkerPosition(1), 12.345678);
            QCOMPARE(UndoSteps(w), steps);
        }
        // A real edit.
        {
            // New position and label together are one recorded step.
            WhenShown<CEditMarkerDlg> edit([](CEditMarkerDlg* d) {
                d->ui->sb_editPosition->setValue(20.0);
                d->ui->le_editLabel->setText("Bridge");
                d->ui->pb_ok->click();
            });
            w.OnMenuMarkerareaEdit();
            QCOMPARE(view->GetMarkerPosition(1), 20.0);
            QCOMPARE(view->GetMarkerPointer(1)->m_csLabel, QString("Bridge"));
            QCOMPARE(UndoSteps(w), steps + 1);
        }
    }

    // "Edit..." on a loop flag runs the loop dialog; "Delete" on the pending loop's
    // flag clears it.
    void menuOnLoopFlags() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        QCOMPARE(view->LoadLoop("A", 5.0, 8.0, 0, 10000, 0, "Reset", -1, 0), 0);
        int n = -1;
        // The pending start at 20 s sits in slot 1, after loop A.
        QVERIFY(!view->AddStartLoop(QString(), 20.0, 0, 10000, 0, "Reset", -1, 0, &n));
        WhenShown<CEditLoopDlg> cancel([](CEditLoopDlg* d) { d->reject(); });
        // Hovering the loop flag row over A's start makes A the nearest object; Edit then opens
        // its dialog and makes it the current loop.
        p.moveTo({p.x(5.0), p.loopFlagY()});
        w.OnMenuMarkerareaEdit();
        QCOMPARE(cancel.shown, 1);
        QCOMPARE(w.m_nCurrentLoop, 0);
        p.moveTo({p.x(20.0), p.loopFlagY()});
        QVERIFY(w.m_pcccNearestObject);
        // The pending loop's flag is nearest at index 1; Edit shows no dialog for it, while Delete
        // clears the slot to -1, leaving A and the current loop as they were.
        QCOMPARE(w.m_pcccNearestObject->nIndex, 1);
        w.OnMenuMarkerareaEdit(); // the pending loop has no record: nothing
        QCOMPARE(cancel.shown, 1);
        w.OnMenuMarkerareaDelete();
        QCOMPARE(view->GetLoopModel().GetStartPosition(1), -1.0);
        QCOMPARE(view->GetLoopCount(), 1);
        QCOMPARE(w.m_nCurrentLoop, 0);
    }

    // The loop jumps, with loops starting at 5, 10 and 15 s (3 s long).
    void loopJumps_data() {
        QTest::addColumn<QString>("jump");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to"); // negative: no move
        // Loops at 5..8, 10..13 and 15..18. From 9.95 "next" skips the start 0.05 s ahead and goes
        // to 15, while from 9.9 it goes to 10; "begin" from 9.97 goes to 10. Left and Right step
        // 0.1 s and wrap: 0.05 goes to 29.9 and 29.95 goes to 0.
        QTest::newRow("previous from a gap") << "previous" << 14.0 << 5.0;
        QTest::newRow("previous from a start") << "previous" << 10.0 << 5.0;
        QTest::newRow("previous from inside") << "previous" << 11.0 << 5.0;
        QTest::newRow("previous from the first") << "previous" << 7.0 << -1.0;
        QTest::newRow("previous before the first") << "previous" << 2.0 << -1.0;
        QTest::newRow("next, start too close") << "next" << 9.95 << 15.0;
        QTest::newRow("next") << "next" << 9.9 << 10.0;
        QTest::newRow("next after the last") << "next" << 16.0 << -1.0;
        QTest::newRow("begin, just before a start") << "begin" << 9.97 << 10.0;
        QTest::newRow("begin from inside") << "begin" << 12.0 << 10.0;
        QTest::newRow("begin from a gap") << "begin" << 14.0 << 10.0;
        QTest::newRow("begin before the first") << "begin" << 3.0 << -1.0;
        QTest::newRow("end from inside") << "end" << 11.0 << 12.998;
        QTest::newRow("end from outside") << "end" << 14.0 << -1.0;
        QTest::newRow("pedal 0") << "pedal 0" << 14.0 << 5.0;
        QTest::newRow("pedal 2") << "pedal 2" << 9.9 << 10.0;
        QTest::newRow("pedal 3") << "pedal 3" << 9.9 << -1.0;
        QTest::newRow("key comma") << "," << 14.0 << 5.0;
        QTest::newRow("key period") << "." << 9.9 << 10.0;
        QTest::newRow("key 1") << "1" << 9.9 << 10.0;
        QTest::newRow("key L") << "L" << 9.9 << 10.0;
        QTest::newRow("key Ctrl+L") << "Ctrl+L" << 9.9 << 10.0;
        QTest::newRow("key Shift+L") << "Shift+L" << 9.9 << -1.0;
        QTest::newRow("key H") << "H" << 14.0 << 0.0;
        QTest::newRow("key Left") << "Left" << 14.0 << 13.9;
        QTest::newRow("key Right") << "Right" << 14.0 << 14.1;
        QTest::newRow("key Left at the start") << "Left" << 0.05 << 29.9;
        QTest::newRow("key Right at the end") << "Right" << 29.95 << 0.0;
    }
    void loopJumps() {
        QFETCH(QString, jump);
        QFETCH(double, from);
        QFETCH(double, to);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        threeLoops(w);
        SetPlayPosition(w, from);
        // The start is read back from the slider, after its rounding to 100-byte units, so a
        // no-move row can compare exactly.
        const double start = w.SliderPlayPositionSeconds();
        if (jump == "previous")
            w.on_loopPreviousLoopButton_clicked();
        else if (jump == "next")
            w.on_loopNextLoopButton_clicked();
        else if (jump == "begin")
            w.on_loopBeginLoopButton_clicked();
        else if (jump == "end")
            w.on_loopEndLoopButton_clicked();
        else if (jump.startsWith("pedal"))
            w.onFootPedalButtonPressed(jump.mid(6).toInt());
        else
            QTest::keySequence(&w, QKeySequence(jump));
        // A negative target means no move: the slider must hold exactly the start value.
        const double now = w.SliderPlayPositionSeconds();
        if (to < 0)
            QCOMPARE(now, start);
        else
            QVERIFY2(std::abs(now - to) < kSliderStep, qPrintable(QString::number(now)));
    }

    // The keys that are not jumps.
    void keyTable_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("effect");
        // The marker's and pending loop's results are read from the same state in every row, so
        // each key is checked both for its effect and for having no other.
        QTest::newRow("Z") << "Z"
                           << "zoom all";
        QTest::newRow("Ctrl+Z") << "Ctrl+Z"
                                << "nothing";
        QTest::newRow("Up") << "Up"
                            << "zoom half";
        QTest::newRow("Down") << "Down"
                              << "zoom double";
        QTest::newRow("M") << "M"
                           << "marker";
        QTest::newRow("Shift+M") << "Shift+M"
                                 << "marker";
        QTest::newRow("B") << "B"
                           << "loop start";
        QTest::newRow("N") << "N"
                           << "loop end";
        QTest::newRow("Escape") << "Esc"
                                << "no highlight";
        QTest::newRow("C") << "C"
                           << "nudge left";
        QTest::newRow("Shift+C") << "Shift+C"
                                 << "nudge left";
        QTest::newRow("Ctrl+C") << "Ctrl+C"
                                << "nothing";
        QTest::newRow("V") << "V"
                           << "nudge right";
        // The edit actions' shortcuts: Change Volume shows its dialog (cancelled here).
        QTest::newRow("Shift+V") << "Shift+V"
                                 << "change volume";
        QTest::newRow("Ctrl+V") << "Ctrl+V"
                                << "nothing";
        QTest::newRow("Q") << "Q"
                           << "nothing";
    }
    void keyTable() {
        QFETCH(QString, keys);
        QFETCH(QString, effect);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        // Only the zoom keys start from a zoomed view; the others keep the whole song in
        // view, which the window's own resize after start-up leaves as it is, so the
        // marker stays under the pointer.
        if (effect.startsWith("zoom"))
            w.zoomSlider->setProperty("value", 10.0);
        const double zoomBefore = w.zoomSlider->property("value").toDouble();
        QVERIFY(view->AddMarker(QString(), 20.0));
        // A highlight exists so that Escape has one to clear.
        view->SetHighlightPoints(2.0, 3.0);
        // The play position at 24 s, away from the marker at 20 s, lets M add a second marker
        // rather than be refused.
        w.ChangeSongPlaybackPosition(24.0, CCC_PLAYPOS_CENTER);
        // The pointer rests on the marker so that the nudge keys have an object to move.
        p.moveTo({p.x(20.0), p.markerY()});
        const double markerAt = view->GetMarkerPosition(0);
        const int steps = UndoSteps(w);
        // Dialogs other than message boxes are cancelled and their titles kept.
        QStringList dialogs;
        // A key may open a modal dialog that would block keySequence; the timer rejects any such
        // dialog other than a message box and keeps its title.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&dialogs] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (d && d->isVisible() && !qobject_cast<QMessageBox*>(d)) {
                dialogs << d->windowTitle();
                d->reject();
            }
        });
        closer.start(20);

        QTest::keySequence(&w, QKeySequence(keys));
        closer.stop();
        QCOMPARE(dialogs, effect == "change volume" ? QStringList{QStringLiteral("Change Volume")}
                                                    : QStringList());

        const double zoom = w.zoomSlider->property("value").toDouble();
        QCOMPARE(zoom, effect == "zoom all"      ? w.m_dSongDuration
                       : effect == "zoom half"   ? 5.0
                       : effect == "zoom double" ? 20.0
                                                 : zoomBefore);
        QCOMPARE(view->GetMarkerCount(), effect == "marker" ? 2 : 1);
        // No loops exist, so the pending loop is in slot 0.
        const double pending = view->GetLoopModel().GetStartPosition(0);
        const double pendingEnd = view->GetLoopModel().GetEndPosition(0);
        QCOMPARE(pending >= 0.0, effect == "loop start");
        QCOMPARE(pendingEnd >= 0.0, effect == "loop end");
        QCOMPARE(view->GetHighlightPositions(nullptr, nullptr), effect != "no highlight");
        const double nudged = view->GetMarkerPosition(0);
        // C and Shift+C move the marker 0.1 s left, V 0.1 s right.
        QCOMPARE(nudged, effect == "nudge left"    ? markerAt - 0.1
                         : effect == "nudge right" ? markerAt + 0.1
                                                   : markerAt);
        // Only an added marker and a nudge record steps; a pending loop start or end records none.
        const bool recorded = effect == "marker" || effect.startsWith("nudge");
        QCOMPARE(UndoSteps(w), steps + (recorded ? 1 : 0));
    }

    void keysWithoutASong() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        // No song is opened; the window only has to be shown.
        QTRY_VERIFY(w.isVisible());
        const int boxesBefore = boxes.texts.size();
        for (const char* keys : {"M", "B", "N", "Esc", "Space", "L"})
            QTest::keySequence(&w, QKeySequence(keys));
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 0);
        QCOMPARE(w.mcChartCtrl->GetLoopModel().GetStartPosition(0), -1.0);
        QCOMPARE(boxes.texts.size(), boxesBefore);
        QTest::keySequence(&w, QKeySequence("Ctrl+Shift+L"));
        // Ctrl+Shift+L still works without a song and shows one message, its text and "Quavoro"
        // title recorded.
        QCOMPARE(boxes.texts.mid(boxesBefore), QStringList({"Sniffer Logging set to: Off"}));
        QCOMPARE(boxes.titles.mid(boxesBefore), QStringList({"Quavoro"}));
    }

    void markerKeyRecordsOnlyAnAddedMarker() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        SetPlayPosition(w, 3.0);
        const int steps = UndoSteps(w);
        QTest::keyClick(&w, Qt::Key_M);
        // The second M at the same 3 s is refused, so the two presses leave one marker and one
        // step.
        QTest::keyClick(&w, Qt::Key_M);
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 1);
        QCOMPARE(UndoSteps(w), steps + 1);
    }

    // Space and the pedal's middle button: Play while stopped, Pause while playing.
    void spaceAndPedalPlayAndPause_data() {
        QTest::addColumn<bool>("pedal");
        QTest::newRow("Space") << false;
        QTest::newRow("pedal 1") << true;
    }
    void spaceAndPedalPlayAndPause() {
        QFETCH(bool, pedal);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        auto press = [&] {
            if (pedal)
                w.onFootPedalButtonPressed(1);
            else
                QTest::keyClick(&w, Qt::Key_Space);
        };
        s_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(record);
        press();
        // The press is seen through the debug line the play handler writes, recorded by record().
        const bool played = s_log.contains("on_playButton_clicked");
        // Waits until playback has begun, so the second press finds the player playing and should
        // pause.
        const bool started =
            QTest::qWaitFor([&] { return w.m_pcdbPlayer->IsAudioFilePlayingOrStalled(); });
        s_log.clear();
        press();
        const bool paused = s_log.contains("on_pauseButton_clicked");
        // The earlier handler is put back and playback stopped before the checks, so a failed
        // check leaves neither behind.
        qInstallMessageHandler(previous);
        w.on_stopButton_clicked();
        QVERIFY(played);
        QVERIFY(started);
        QVERIFY(paused);
    }

    void nudges_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<double>("at");
        QTest::addColumn<bool>("right");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("recorded");
        // Nudges step 0.1 s. At 0.05 going left stops at 0, and at 30 going right stays; a marker
        // at 10.1 going left would meet the marker at 10 and is refused. A loop start at 25 going
        // right to 25.1, 0.05 s short of its end at 25.15, is refused; refused or blocked nudges
        // record nothing.
        QTest::newRow("marker to 0") << "marker" << 0.05 << false << 0.0 << true;
        QTest::newRow("marker at 0") << "marker" << 0.0 << false << 0.0 << false;
        QTest::newRow("marker to the end") << "marker" << 29.95 << true << 30.0 << true;
        QTest::newRow("marker at the end") << "marker" << 30.0 << true << 30.0 << false;
        QTest::newRow("marker onto another") << "marker" << 10.1 << false << 10.1 << false;
        QTest::newRow("loop end to the end") << "loop end" << 29.95 << true << 30.0 << true;
        QTest::newRow("loop start left") << "loop start" << 25.0 << false << 24.9 << true;
        QTest::newRow("loop start onto its end") << "loop start" << 25.0 << true << 25.0 << false;
    }
    void nudges() {
        QFETCH(QString, object);
        QFETCH(double, at);
        QFETCH(bool, right);
        QFETCH(double, expected);
        QFETCH(bool, recorded);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        // The zoom below would otherwise be undone by the window's resize after start-up, moving
        // objects away from the pointer.
        QVERIFY(WaitForStartUpResize(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        w.zoomSlider->setProperty("value", 5.0);
        // A 5 s view centered on the object keeps it on screen where the pointer can hit it.
        w.ChangeSongPlaybackPosition(at, CCC_PLAYPOS_CENTER);
        // The marker at 10 s is the neighbour a nudge can run into; the test reads the nudged
        // marker at index 1.
        QVERIFY(view->AddMarker(QString(), 10.0));
        if (object == "marker") {
            QVERIFY(view->LoadMarker(QString(), at));
        } else {
            // The loop end row uses a loop from 25 to 29.95; the loop start rows a loop from the
            // tested start to 25.15.
            const double end = object == "loop end" ? at : 25.15;
            const double start = object == "loop end" ? 25.0 : at;
            QCOMPARE(view->LoadLoop("A", start, end, 0, 10000, 0, "Reset", -1, 0), 0);
        }
        // The pixel of the song's start or end may map a hair outside the song, where
        // nothing is hit: one pixel inwards.
        int px = p.x(at);
        if (p.time(px) > w.m_dSongDuration)
            --px;
        if (p.time(px) < 0.0)
            ++px;
        // Markers are hit in the marker strip, loop edges in the loop flag row.
        p.moveTo({px, object == "marker" ? p.markerY() : p.loopFlagY()});
        QVERIFY(w.m_pcccNearestObject);
        const int steps = UndoSteps(w);
        if (right)
            w.NudgeObjectRight();
        else
            w.NudgeObjectLeft();
        double now = 0.0;
        if (object == "marker")
            now = view->GetMarkerPosition(1);
        else
            now = object == "loop end" ? view->GetEndPosition(0) : view->GetStartPosition(0);
        // 25 - 0.1 and similar sums are not exact in binary, so the position is checked within
        // 1e-9.
        QVERIFY2(std::abs(now - expected) < 1e-9, qPrintable(QString::number(now, 'f', 9)));
        QCOMPARE(UndoSteps(w), steps + (recorded ? 1 : 0));
    }

    // A nudge acts on the object under the pointer now: after a deletion the old
    // index names another marker.
    void nudgeHitTestsAgain() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(open(w));
        Pointer p(w);
        CChartCtrl* view = w.mcChartCtrl;
        QVERIFY(view->AddMarker(QString(), 5.0));
        QVERIFY(view->AddMarker(QString(), 10.0));
        QVERIFY(view->AddMarker(QString(), 20.0));
        p.moveTo({p.x(10.0), p.markerY()});
        // Hovering marks the marker at 10 s as index 1 before the deletion.
        QCOMPARE(w.m_pcccNearestObject->nIndex, 1);
        view->DeleteMarker(0); // the marker at 10 s is index 0 now
        // The nudge hits again under the pointer, so it moves the marker at 10 s, now index 0, and
        // leaves the one at 20 s alone.
        w.NudgeObjectRight();
        QCOMPARE(view->GetMarkerPosition(0), 10.1);
        QCOMPARE(view->GetMarkerPosition(1), 20.0);
        // Off every object: a beep and nothing else.
        p.moveTo({p.x(15.0), p.markerY()});
        const int steps = UndoSteps(w);
        // At 15 s the pointer is on no object, so nothing moves and no step is recorded.
        w.NudgeObjectLeft();
        QCOMPARE(view->GetMarkerPosition(0), 10.1);
        QCOMPARE(UndoSteps(w), steps);
        // A highlight edge: nothing.
        view->SetHighlightPoints(14.0, 16.0);
        p.moveTo({p.x(14.0), p.plotY()});
        // The highlight's left edge at 14 s is a hit object, yet a nudge leaves it at 14.
        QVERIFY(w.m_pcccNearestObject);
        w.NudgeObjectLeft();
        double s = 0;
        QVERIFY(view->GetHighlightPositions(&s, nullptr));
        QCOMPARE(s, 14.0);
    }
};

QTEST_MAIN(TestLoopCommands)
#include "tst_loopcommands.moc"
