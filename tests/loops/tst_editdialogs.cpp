// The edit loop and edit marker dialogs: their forms, what OK gives back and what it
// refuses.
#include "mainwindow/boxanswerer.h"
#include "waveview/editloopdlg.h"
#include "waveview/editmarkerdlg.h"

#include "ui_editloopdlg.h"
#include "ui_editmarkerdlg.h"

#include <QtTest>

// Each dialog is built directly with no parent and is mostly never shown: the tests call OnOK
// themselves and read result() and the public fields. The loop dialog takes a label, start and end
// in seconds, pitch and tempo in hundredths (250 shows as "2.50", 8750 as "87.50"), repeat count,
// delay and an upper time limit that caps the end.
class TestEditDialogs : public QObject {
    Q_OBJECT

private slots:
    // The boxes accept a tempo from 0 to 400, yet OnOK refuses 5 while it takes 10 (see
    // loopRefusals), so the box range alone does not decide what is stored.
    void loopForm() {
        CEditLoopDlg dlg("L1", 1.0, 2.0, 0, 10000, -1, 0, 30.0, nullptr);
        QCOMPARE(dlg.windowTitle(), QString("Edit loop"));
        QCOMPARE(dlg.objectName(), QString("UiEditLoopDlg"));
        QCOMPARE(dlg.size(), QSize(193, 301));
        const QList<QAbstractSpinBox*> boxes = dlg.findChildren<QAbstractSpinBox*>();
        QCOMPARE(boxes.size(), 6);
        for (QAbstractSpinBox* box : boxes)
            QCOMPARE(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QCOMPARE(dlg.ui->pb_ok->text(), QString("OK"));
        QCOMPARE(dlg.ui->pb_cancel->text(), QString("Cancel"));
        QCOMPARE(dlg.ui->groupBox->title(), QString("Loop position (seconds)"));
        QCOMPARE(dlg.ui->groupBox_2->title(), QString("Audio Parameters"));
        QCOMPARE(dlg.ui->groupBox_3->title(), QString("Playback parameters"));
        QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.ui->le_editLabel));
        QCOMPARE(dlg.ui->le_editLabel->cursorPosition(), 0);
        QCOMPARE(dlg.ui->sb_editLoopCount->minimum(), -1);
        QCOMPARE(dlg.ui->sb_editLoopCount->maximum(), 999);
        QCOMPARE(dlg.ui->sb_editTempo->minimum(), 0.0);
        QCOMPARE(dlg.ui->sb_editTempo->maximum(), 400.0);
    }

    // Untouched fields come back exactly as they went in, not at two decimals.
    void loopOkUntouched() {
        // Shown at two decimals, 1.23456 reads "1.23" and 4.56789 reads "4.57", but OnOK keeps the
        // exact inputs for fields the user left alone.
        CEditLoopDlg dlg("Verse", 1.23456, 4.56789, 250, 8750, 3, 2, 30.0, nullptr);
        QCOMPARE(dlg.ui->sb_editStartPosition->text(), QString("1.23"));
        QCOMPARE(dlg.ui->sb_editEndPosition->text(), QString("4.57"));
        QCOMPARE(dlg.ui->sb_editPitch->text(), QString("2.50"));
        QCOMPARE(dlg.ui->sb_editTempo->text(), QString("87.50"));
        dlg.OnOK();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.m_csLabel, QString("Verse"));
        QCOMPARE(dlg.m_dStart, 1.23456);
        QCOMPARE(dlg.m_dEnd, 4.56789);
        QCOMPARE(dlg.m_dPitch, 2.5);
        QCOMPARE(dlg.m_dTempo, 87.5);
        QCOMPARE(dlg.m_nRepeatCount, 3);
        QCOMPARE(dlg.m_nDelay, 2);
    }

    void loopOkUntouchedAwkwardValues() {
        // 1.15 and 10.03 have no exact binary form, so pitch and tempo are checked as whole
        // hundredths through qRound; an empty label and a repeat count of -1 come back unchanged.
        CEditLoopDlg dlg("", 0.0, 1.0, 115, 1003, -1, 0, 30.0, nullptr);
        dlg.OnOK();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(qRound(dlg.m_dPitch * 100.0), 115);
        QCOMPARE(qRound(dlg.m_dTempo * 100.0), 1003);
        QCOMPARE(dlg.m_csLabel, QString());
        QCOMPARE(dlg.m_nRepeatCount, -1);
    }

    void loopOkTyped() {
        CEditLoopDlg dlg("L2", 1.23456, 4.56789, 0, 10000, -1, 0, 30.0, nullptr);
        // A typed value goes through the box, so 2.345 becomes 2.35; the untouched end beside it
        // still comes back exact, which shows each field is decided on its own.
        dlg.ui->sb_editStartPosition->setValue(2.345);
        dlg.ui->sb_editPitch->setValue(-3.0);
        dlg.ui->le_editLabel->setText("Chorus");
        dlg.OnOK();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.m_dStart, 2.35); // typed: two decimals
        QCOMPARE(dlg.m_dEnd, 4.56789);
        QCOMPARE(dlg.m_dPitch, -3.0);
        QCOMPARE(dlg.m_csLabel, QString("Chorus"));
    }

    void loopEndAtSongEnd() {
        // With a 30 s limit, an end of 29.99995 already reads 30.0 in m_dEnd right after
        // construction. With a limit of 10.006, typing 10.01 is kept, so the box's maximum lets an
        // end rounded up past the limit through.
        CEditLoopDlg dlg("L", 5.0, 29.99995, 0, 10000, -1, 0, 30.0, nullptr);
        QCOMPARE(dlg.m_dEnd, 30.0);
        QCOMPARE(dlg.ui->sb_editEndPosition->value(), 30.0); // 29.9999 at two decimals
        CEditLoopDlg odd("L", 5.0, 10.006, 0, 10000, -1, 0, 10.006, nullptr);
        odd.ui->sb_editEndPosition->setValue(10.01);
        QCOMPARE(odd.ui->sb_editEndPosition->value(), 10.01);
    }

    // Start equal to or after end is refused with focus on the start box; tempo 5 is refused with
    // focus on the tempo box; 10 and 400 are accepted, so the lowest accepted tempo lies above 5
    // and at most 10.
    void loopRefusals_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("tempo");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("focus");
        QTest::newRow("start equals end") << 4.0 << 4.0 << 100.0 << false << "sb_editStartPosition";
        QTest::newRow("start after end") << 5.0 << 4.0 << 100.0 << false << "sb_editStartPosition";
        QTest::newRow("tempo 5") << 1.0 << 4.0 << 5.0 << false << "sb_editTempo";
        QTest::newRow("tempo 10") << 1.0 << 4.0 << 10.0 << true << "";
        QTest::newRow("tempo 400") << 1.0 << 4.0 << 400.0 << true << "";
    }
    void loopRefusals() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, tempo);
        QFETCH(bool, accepted);
        QFETCH(QString, focus);
        CEditLoopDlg dlg("L", 1.0, 2.0, 0, 10000, -1, 0, 30.0, nullptr);
        dlg.ui->sb_editStartPosition->setValue(start);
        dlg.ui->sb_editEndPosition->setValue(end);
        dlg.ui->sb_editTempo->setValue(tempo);
        // Focus starts on the label, so a refusal is seen by focus having moved to the named box.
        dlg.ui->le_editLabel->setFocus();
        dlg.OnOK();
        // Accepted rows use whole tempos, which survive the box's two decimals, so m_dTempo must
        // equal the typed value exactly.
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        if (!accepted)
            QCOMPARE(dlg.focusWidget()->objectName(), focus);
        else
            QCOMPARE(dlg.m_dTempo, tempo);
    }

    void loopCountAndDelay() {
        // A delay of 75 is shown as 60 and OnOK stores 60, the box's value; a repeat count of 999,
        // the box maximum, passes unchanged.
        CEditLoopDlg dlg("L", 1.0, 2.0, 0, 10000, 999, 75, 30.0, nullptr);
        QCOMPARE(dlg.ui->sb_editDelay->value(), 60);
        dlg.OnOK();
        QCOMPARE(dlg.m_nDelay, 60);
        QCOMPARE(dlg.m_nRepeatCount, 999);
    }

    // The project line quotes labels: a quote or a line break cannot be stored.
    void labelsThatCannotBeStored_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("quote") << "a \"b\"" << false;
        QTest::newRow("line feed") << "a\nb" << false;
        QTest::newRow("carriage return") << "a\rb" << false;
        QTest::newRow("apostrophe") << "it's" << true;
        QTest::newRow("empty") << "" << true;
    }
    // Both dialogs get each label in turn; every refusal must show exactly one message box and
    // keep the dialog from accepting.
    void labelsThatCannotBeStored() {
        QFETCH(QString, label);
        QFETCH(bool, accepted);
        {
            // Each BoxAnswerer lives in its own block, so its texts count only the messages of one
            // dialog.
            BoxAnswerer boxes;
            CEditLoopDlg dlg("L", 1.0, 2.0, 0, 10000, -1, 0, 30.0, nullptr);
            dlg.ui->le_editLabel->setText(label);
            // Focus is moved away from the label first, so its return to the label after a refusal
            // proves the dialog put it there.
            dlg.ui->sb_editTempo->setFocus();
            dlg.OnOK();
            QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
            QCOMPARE(boxes.texts.size(), accepted ? 0 : 1);
            if (!accepted) {
                // A refused label leaves m_csLabel at the constructor's "L", not the text that was
                // typed.
                QCOMPARE(dlg.m_csLabel, QString("L"));
                QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.ui->le_editLabel));
            }
        }
        {
            BoxAnswerer boxes;
            CEditMarkerDlg dlg("M1", 3.0, 30.0, nullptr);
            dlg.ui->le_editLabel->setText(label);
            dlg.OnOK();
            QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
            QCOMPARE(boxes.texts.size(), accepted ? 0 : 1);
            // On acceptance the marker dialog's label is the typed text, including an apostrophe
            // or an empty string.
            QCOMPARE(dlg.m_csLabel, accepted ? label : QString("M1"));
        }
    }

    // singleShot(0) fires once exec's own event loop runs, so the button click lands inside the
    // modal dialog and exec returns what that button gives.
    void cancelRejects() {
        CEditLoopDlg loop("L", 1.0, 2.0, 0, 10000, -1, 0, 30.0, nullptr);
        QTimer::singleShot(0, loop.ui->pb_cancel, &QPushButton::click);
        QCOMPARE(loop.exec(), int(QDialog::Rejected));
        CEditMarkerDlg marker("M", 1.0, 30.0, nullptr);
        QTimer::singleShot(0, marker.ui->pb_cancel, &QPushButton::click);
        QCOMPARE(marker.exec(), int(QDialog::Rejected));
        CEditMarkerDlg ok("M", 1.0, 30.0, nullptr);
        QTimer::singleShot(0, ok.ui->pb_ok, &QPushButton::click);
        QCOMPARE(ok.exec(), int(QDialog::Accepted));
    }

    // Unlike the loop dialog, whose label cursor is at 0, the marker dialog puts the cursor at 2,
    // the end of "M3"; 12.345678 shows rounded as "12.35".
    void markerForm() {
        CEditMarkerDlg dlg("M3", 12.345678, 30.0, nullptr);
        QCOMPARE(dlg.windowTitle(), QString("Edit Marker"));
        QCOMPARE(dlg.objectName(), QString("UiEditMarkerDlg"));
        QCOMPARE(dlg.size(), QSize(183, 103));
        QCOMPARE(dlg.ui->sb_editPosition->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.ui->le_editLabel));
        QCOMPARE(dlg.ui->le_editLabel->cursorPosition(), 2);
        QCOMPARE(dlg.ui->sb_editPosition->text(), QString("12.35"));
    }

    void markerOk() {
        // Untouched, the exact 12.345678 survives OK.
        CEditMarkerDlg untouched("M3", 12.345678, 30.0, nullptr);
        untouched.OnOK();
        QCOMPARE(untouched.result(), int(QDialog::Accepted));
        QCOMPARE(untouched.m_dPosition, 12.345678);
        QCOMPARE(untouched.m_csLabel, QString("M3"));

        CEditMarkerDlg typed("M3", 12.345678, 30.0, nullptr);
        // Zero is a valid typed position and is stored as 0.0.
        typed.ui->sb_editPosition->setValue(0.0);
        typed.OnOK();
        QCOMPARE(typed.m_dPosition, 0.0);

        // With a limit of 10.006, typing 11.0 ends at 10.01: the box caps at the limit rounded up
        // to hundredths, and that value is what is stored.
        CEditMarkerDlg end("M3", 1.0, 10.006, nullptr);
        end.ui->sb_editPosition->setValue(11.0);
        end.OnOK();
        QCOMPARE(end.m_dPosition, 10.01);
    }

    // The dialog's own marker is at 7.25 and the others at 1.5 and 5.0; 5.0 is refused while 5.01
    // is accepted, so only a match at the shown hundredths counts.
    void markerAtAnotherMarkersTime_data() {
        QTest::addColumn<double>("typed"); // negative: untouched
        QTest::addColumn<bool>("accepted");
        QTest::newRow("typed onto another") << 5.0 << false;
        QTest::newRow("typed beside it") << 5.01 << true;
        QTest::newRow("untouched") << -1.0 << true;
    }
    void markerAtAnotherMarkersTime() {
        QFETCH(double, typed);
        QFETCH(bool, accepted);
        BoxAnswerer boxes;
        CEditMarkerDlg dlg("M2", 7.25, 30.0, nullptr);
        dlg.SetOtherMarkerPositions({1.5, 5.0});
        if (typed >= 0)
            dlg.ui->sb_editPosition->setValue(typed);
        dlg.OnOK();
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(boxes.texts.size(), accepted ? 0 : 1);
        if (!accepted) {
            // On refusal the stored position stays at the 7.25 the dialog was built with, and
            // focus goes to the position box.
            QCOMPARE(dlg.m_dPosition, 7.25);
            QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.ui->sb_editPosition));
        }
    }
};

QTEST_MAIN(TestEditDialogs)
#include "tst_editdialogs.moc"
