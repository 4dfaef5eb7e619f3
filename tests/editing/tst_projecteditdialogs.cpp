// The change-volume and insert-silence dialogs: defaults, labels, values read on OK.
#include "project/editdialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

// Each slot builds its own dialog with no parent, so no state carries from one test to the next;
// child widgets are found by object name, so renaming them in the dialog's form breaks these
// lookups and the tests that dereference them.
class TstEditDialogs : public QObject {
    Q_OBJECT

private slots:
    // The slider counts tenths of a percent: a range of 0 to 5000 with a start value of 1000 maps
    // to 0.0% to 500.0%, starting at 100.0%.
    void changeVolumeStartsAt100() {
        CChangeVolumeDlg dlg(nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Change Volume"));
        auto* slider = dlg.findChild<QSlider*>(QStringLiteral("verticalSlider"));
        QVERIFY(slider);
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 5000);
        QCOMPARE(slider->pageStep(), 1000);
        QCOMPARE(slider->value(), 1000);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBothSides);
        QCOMPARE(dlg.m_dPercent, 100.0);
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lbPercents"))->text(),
                 QStringLiteral("100.0%"));
        QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("pushButton"))->text(),
                 QStringLiteral("OK"));
        QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("pushButton_2"))->text(),
                 QStringLiteral("Cancel"));
    }

    // The rows sit on both sides of 300%: 3000 gives a plain label, while 3001 (300.1%) is the
    // first value that adds the clipping note; 0 and 5000 are the two ends of the range.
    void changeVolumeLabel_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << 0.0 << "0.0%";
        QTest::newRow("300") << 3000 << 300.0 << "300.0%";
        QTest::newRow("300.1") << 3001 << 300.1 << "300.1% (may cause clipping)";
        QTest::newRow("500") << 5000 << 500.0 << "500.0% (may cause clipping)";
    }
    // Percent is compared as an exact double, so position 3001 must come out as 300.1 through the
    // position-to-percent conversion.
    void changeVolumeLabel() {
        QFETCH(int, position);
        QFETCH(double, percent);
        QFETCH(QString, label);
        CChangeVolumeDlg dlg(nullptr);
        auto* slider = dlg.findChild<QSlider*>(QStringLiteral("verticalSlider"));
        slider->setSliderPosition(position); // a drag: sliderMoved
        QCOMPARE(dlg.m_dPercent, percent);
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lbPercents"))->text(), label);
    }

    // Keys and the wheel move the value without sliderMoved; the percent must follow
    // what the slider shows.
    void changeVolumeFollowsKeyboard() {
        // PageUp adds the page step of 1000 to 1000, giving 2000 (200.0%); Down then takes one
        // single step, and the expected 199.9 means that step is one tenth of a percent.
        CChangeVolumeDlg dlg(nullptr);
        dlg.show();
        auto* slider = dlg.findChild<QSlider*>(QStringLiteral("verticalSlider"));
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(slider->value(), 2000);
        QCOMPARE(dlg.m_dPercent, 200.0);
        QTest::keyClick(slider, Qt::Key_Down);
        QCOMPARE(dlg.m_dPercent, 199.9);
        // A programmatic setValue must update the percent and the label as well; 4000 is above
        // 300%, so the clipping note appears.
        slider->setValue(4000);
        QCOMPARE(dlg.m_dPercent, 400.0);
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lbPercents"))->text(),
                 QStringLiteral("400.0% (may cause clipping)"));
    }

    // The zero-delay timer runs the click only once exec has started its event loop; clicked
    // before exec, the result would be lost. OK must give 1 and Cancel 0.
    void changeVolumeButtons() {
        CChangeVolumeDlg dlg(nullptr);
        QTimer::singleShot(
            0, &dlg, [&] { dlg.findChild<QPushButton*>(QStringLiteral("pushButton"))->click(); });
        QCOMPARE(dlg.exec(), 1);
        CChangeVolumeDlg cancel(nullptr);
        QTimer::singleShot(0, &cancel, [&] {
            cancel.findChild<QPushButton*>(QStringLiteral("pushButton_2"))->click();
        });
        QCOMPARE(cancel.exec(), 0);
    }

    // Defaults are an amount of 10.0 and the current-position radio, which reads as position 1.
    void insertSilenceDefaults() {
        CInsertSilenceDlg dlg(nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Insert Silence"));
        QCOMPARE(dlg.size(), QSize(277, 222));
        QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("lbAmountOfSilence"))->text(),
                 QStringLiteral("10.0"));
        QVERIFY(dlg.findChild<QRadioButton*>(QStringLiteral("rbCurPos"))->isChecked());
        QCOMPARE(dlg.m_dAmount, 10.0);
        QCOMPARE(dlg.m_nPosition, 1);
    }

    // The rows show the radio-to-position mapping: rbBeginning 0, rbCurPos 1, rbEnd 2. When two
    // radios are clicked, the last one wins. Text that does not parse, whether letters or empty,
    // is read as 0.0.
    void insertSilenceValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("position");
        QTest::newRow("defaults") << "10.0" << QStringList() << 10.0 << 1;
        QTest::newRow("2.5 at the end") << "2.5" << QStringList{"rbBeginning", "rbEnd"} << 2.5 << 2;
        QTest::newRow("letters") << "abc" << QStringList{"rbBeginning"} << 0.0 << 0;
        QTest::newRow("empty") << "" << QStringList{"rbCurPos"} << 0.0 << 1;
    }
    void insertSilenceValues() {
        QFETCH(QString, text);
        QFETCH(QStringList, clicks);
        QFETCH(double, amount);
        QFETCH(int, position);
        CInsertSilenceDlg dlg(nullptr);
        // The edits and clicks happen inside exec's loop, and OK is pressed through the button
        // box's standard button; the members are checked only after exec returns.
        QTimer::singleShot(0, &dlg, [&] {
            dlg.findChild<QLineEdit*>(QStringLiteral("lbAmountOfSilence"))->setText(text);
            for (const QString& name : clicks)
                dlg.findChild<QRadioButton*>(name)->click();
            dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(dlg.exec(), 1);
        QCOMPARE(dlg.m_dAmount, amount);
        QCOMPARE(dlg.m_nPosition, position);
    }

    // Typing 3 and then cancelling leaves m_dAmount at 10.0, so the field is read into the member
    // only on OK.
    void insertSilenceCancelKeepsTheAmount() {
        CInsertSilenceDlg dlg(nullptr);
        QTimer::singleShot(0, &dlg, [&] {
            dlg.findChild<QLineEdit*>(QStringLiteral("lbAmountOfSilence"))->setText("3");
            dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(dlg.exec(), 0);
        QCOMPARE(dlg.m_dAmount, 10.0);
    }
};

// The class is declared in this .cpp, so the moc output included below supplies the code its
// Q_OBJECT macro needs.
QTEST_MAIN(TstEditDialogs)
#include "tst_projecteditdialogs.moc"
