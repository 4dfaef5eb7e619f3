// Axes: pixel mapping, labels, tick steps, margins, panning and zoom limits.
#include "waveview/chartaxis.h"
#include "waveview/chartgrid.h"
#include "waveview/chartserie.h"

#include <QImage>
#include <QPainter>
#include <QFontMetrics>
#include <QtTest>

#include <cmath>

namespace {
// A horizontal time axis laid out from pixel nStart to nEnd.
void Place(CChartAxis& axis, int nStart, int nEnd, bool bHorizontal = true) {
    // Writes the pixel ends directly. The start may lie above the end, as in the vertical axes
    // below, which run from 400 down to 40.
    axis.SetHorizontal(bHorizontal);
    axis.m_nStartPos = nStart;
    axis.m_nEndPos = nEnd;
}
} // namespace

class TestChartAxis : public QObject {
    Q_OBJECT

private slots:
    void horizontalMapping_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("pixel");
        // 900 pixels over 9000 ms is 10 ms per pixel, so 4500 lands at 40 + 450 = 490. Halves
        // round up: -5 ms is 39.5 px and becomes 40, and -15 ms is 38.5 px and becomes 39. Values
        // past the maximum are not clamped, so 18000 gives 1840.
        QTest::newRow("middle") << 4500.0 << 490;
        QTest::newRow("start") << 0.0 << 40;
        QTest::newRow("end") << 9000.0 << 940;
        QTest::newRow("half a pixel before") << -5.0 << 40;
        QTest::newRow("one and a half before") << -15.0 << 39;
        QTest::newRow("beyond the end") << 18000.0 << 1840;
    }
    void horizontalMapping() {
        QFETCH(double, value);
        QFETCH(int, pixel);
        CChartStandardAxis axis;
        Place(axis, 40, 940);
        axis.SetMinMax(0, 9000);
        QCOMPARE(axis.GetAxisLength(), 900L);
        QCOMPARE(axis.ValueToScreen(value), long(pixel));
    }

    void inverseMapping() {
        CChartStandardAxis axis;
        Place(axis, 40, 940);
        axis.SetMinMax(0, 9000);
        // The inverse of the mapping above: (490 - 40) * 10 = 4500.
        QCOMPARE(axis.ScreenToValue(490), 4500.0);
        QCOMPARE(axis.ScreenToValue(40), 0.0);
        QCOMPARE(axis.ScreenToValue(940), 9000.0);
        // Round trip on every pixel, with the half millisecond the view adds to times.
        for (long p = axis.m_nStartPos; p <= axis.m_nEndPos; ++p)
            QCOMPARE(axis.ValueToScreen(axis.ScreenToValue(p) + 0.5), p);
    }

    void verticalMapping() {
        CChartStandardAxis axis;
        Place(axis, 400, 40, false);
        axis.SetMinMax(-65536, 65536);
        // The vertical length is one less than the 360-pixel span. Zero sits at 400 - 359/2 =
        // 220.5, which rounds to 221, and the minimum maps to the start pixel at the bottom.
        QCOMPARE(axis.GetAxisLength(), 359L);
        QCOMPARE(axis.ValueToScreen(0), 221L);
        QCOMPARE(axis.ValueToScreen(-65536), 400L);
        QCOMPARE(axis.ScreenToValue(400), -65536.0);
    }

    void emptyRangeAndZeroLength() {
        CChartStandardAxis axis;
        Place(axis, 40, 940);
        // Range 0 to 0: everything maps to the middle, every pixel to the minimum.
        QCOMPARE(axis.ValueToScreen(1234), 490L);
        QCOMPARE(axis.ScreenToValue(100), 0.0);
        // An axis of length 0 (a view too small for a plot) never gives NaN.
        Place(axis, 500, 500);
        axis.SetMinMax(1000, 2000);
        QCOMPARE(axis.GetAxisLength(), 0L);
        const double v = axis.ScreenToValue(700);
        QVERIFY(!std::isnan(v));
        // On a zero-length axis every pixel reads as the minimum, 1000, and every value lands on
        // the single pixel, 500.
        QCOMPARE(v, 1000.0);
        QCOMPARE(axis.ValueToScreen(1500), 500L);
    }

    void timeLabels_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("label");
        // Seconds are truncated to hundredths, not rounded, so 59.999 s reads 59.99. From 60 s the
        // form is minutes:seconds, and minutes never roll into hours: one hour reads 60:00.00, and
        // 6060500 ms reads 101:00.50.
        QTest::newRow("59.999 s") << 59999.0 << "59.99";
        QTest::newRow("60 s") << 60000.0 << "1:00.00";
        QTest::newRow("61.25 s") << 61250.0 << "1:01.25";
        QTest::newRow("one hour") << 3600000.0 << "60:00.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        // 1.15 and 4.35 have no exact binary form, so truncating 1150 / 1000 directly could give
        // 1.14; these rows require the written hundredths.
        QTest::newRow("1.15 s exact") << 1150.0 << "1.15";
        QTest::newRow("4.35 s exact") << 4350.0 << "4.35";
        QTest::newRow("101 minutes") << 6060500.0 << "101:00.50";
        // Negative and NaN times both give an empty label.
        QTest::newRow("negative") << -500.0 << "";
        QTest::newRow("nan") << std::nan("") << "";
    }
    void timeLabels() {
        QFETCH(double, ms);
        QFETCH(QString, label);
        CChartStandardAxis axis;
        axis.SetUseDecimalTimeValues(true);
        QCOMPARE(QString::fromStdString(axis.GetTickLabel(ms)), label);
    }

    void channelLabels_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QStringList>("labels"); // for -65536, -49152, ..., 65536
        // With one channel the ticks read as percent of full scale, padded to three characters, so
        // -49152 shows as -75; both end ticks are blank.
        QTest::newRow("one channel")
            << 1 << QStringList{"", "-75", "-50", "-25", "  0", " 25", " 50", " 75", ""};
        // With two channels each half of the range is one channel, so -50, 0 and 50 repeat per
        // half; the ends and the middle tick at 0 are blank.
        QTest::newRow("two channels")
            << 2 << QStringList{"", "-50", "  0", " 50", "", "-50", "  0", " 50", ""};
        // Three or more channels get no labels at all.
        QTest::newRow("three channels") << 3 << QStringList{"", "", "", "", "", "", "", "", ""};
    }
    void channelLabels() {
        QFETCH(int, channels);
        QFETCH(QStringList, labels);
        CChartStandardAxis axis;
        axis.SetWaveformDisplayChannelCount(channels);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(QString::fromStdString(axis.GetTickLabel(-65536 + 16384.0 * i)), labels[i]);
        // A value off the 16384 grid gets no label for any channel count.
        QCOMPARE(QString::fromStdString(axis.GetTickLabel(1000)), QString());
    }

    void numericLabels() {
        CChartStandardAxis axis;
        axis.SetTickIncrement(false, 0.25);
        // The number of decimals follows the step: 0.25 gives one place, so 1.25 prints as 1.2,
        // and 16384 gives none.
        QCOMPARE(axis.GetDecimals(), 1);
        QCOMPARE(QString::fromStdString(axis.GetTickLabel(1.25)), QString("1.2"));
        axis.SetTickIncrement(false, 16384.0);
        QCOMPARE(axis.GetDecimals(), 0);
        QCOMPARE(QString::fromStdString(axis.GetTickLabel(16384)), QString("16384"));
    }

    void automaticStep_data() {
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("decimals");
        // In every row max/step stays within the 21 ticks that fit: 180000/10000 = 18, 1000/50 =
        // 20, 1.0/0.05 = 20, and 19.95/1 = 19.95. The 0.05 step needs two decimals.
        QTest::newRow("three minutes") << 180000.0 << 10000.0 << 0;
        QTest::newRow("one second") << 1000.0 << 50.0 << 0;
        QTest::newRow("tiny") << 1.0 << 0.05 << 2;
        QTest::newRow("ten times") << 21.0 * 0.95 << 1.0 << 0;
    }
    void automaticStep() {
        QFETCH(double, max);
        QFETCH(double, step);
        QFETCH(int, decimals);
        CChartStandardAxis axis;
        Place(axis, 60, 900); // 840 pixels: 21 ticks of 40 pixels
        axis.SetMinMax(0, max);
        axis.Recalculate();
        QCOMPARE(axis.GetTickIncrement(), step);
        QCOMPARE(axis.GetDecimals(), decimals);
    }

    void shortAxisKeepsItsStep() {
        CChartStandardAxis axis;
        // On a 30-pixel axis Recalculate does not change the step.
        Place(axis, 0, 30);
        axis.SetMinMax(0, 1000);
        axis.Recalculate();
        QCOMPARE(axis.GetTickIncrement(), 1.0); // the default, left as it was
    }

    void ticksOfTheAmplitudeAxis() {
        CChartStandardAxis axis;
        Place(axis, 400, 40, false);
        axis.SetMinMax(-65536, 65536);
        axis.SetTickIncrement(false, 16384.0);
        axis.Recalculate();
        // GetNextTickValue updates its second argument and returns false after the last tick;
        // 131072 / 16384 = 8 intervals give 9 ticks.
        QList<double> ticks{axis.GetFirstTickValue()};
        double v = ticks.back();
        while (axis.GetNextTickValue(v, v))
            ticks << v;
        QCOMPARE(ticks.size(), 9);
        QCOMPARE(ticks.front(), -65536.0);
        QCOMPARE(ticks.back(), 65536.0);
    }

    void firstTick_data() {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("first");
        // The first tick is the smallest multiple of the step at or above the minimum: 12345 goes
        // up to 20000, -12345 goes up to -10000, and an exact multiple stays where it is.
        QTest::newRow("positive") << 12345.0 << 20000.0;
        QTest::newRow("exact") << 30000.0 << 30000.0;
        QTest::newRow("negative") << -12345.0 << -10000.0;
        QTest::newRow("zero") << 0.0 << 0.0;
    }
    void firstTick() {
        QFETCH(double, min);
        QFETCH(double, first);
        CChartStandardAxis axis;
        axis.SetTickIncrement(false, 10000.0);
        axis.SetMinMax(min, min + 100000);
        axis.Recalculate();
        QCOMPARE(axis.GetFirstTickValue(), first);
    }

    void keepAxisEnd_data() {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("plotRight");
        QTest::addColumn<int>("end");
        // With keep set the end pixel only moves inward: a plot widened to 950 leaves it at 900,
        // and one shrunk to 880 pulls it to 880. Without keep it follows the plot's right edge.
        QTest::newRow("kept when the plot grows") << true << 950 << 900;
        QTest::newRow("follows when it shrinks") << true << 880 << 880;
        QTest::newRow("follows without keep") << false << 950 << 950;
    }
    void keepAxisEnd() {
        QFETCH(bool, keep);
        QFETCH(int, plotRight);
        QFETCH(int, end);
        CChartStandardAxis axis;
        Place(axis, 40, 900);
        const QRect control(0, 30, 1000, 370);
        axis.SetAxisSize(keep, control, QRect(QPoint(40, 40), QPoint(plotRight, 350)));
        QCOMPARE(axis.m_nEndPos, end);
        QCOMPARE(axis.m_nStartPos, 40);
        // The axis rectangle starts at the plot's bottom edge, 350.
        QCOMPARE(axis.m_rcAxis.top(), 350);
    }

    void panning() {
        CChartStandardAxis axis;
        Place(axis, 0, 1000);
        axis.m_dZoomLimit = 500.0;
        axis.SetMinMax(10000, 10200); // 200 ms window
        // A drag of zero pixels changes neither bound.
        axis.PanAxis(500, 500);
        QCOMPARE(axis.m_dMin, 10000.0);
        QCOMPARE(axis.m_dMax, 10200.0);
        // 1000 pixels over 200 ms is 0.2 ms per pixel, so dragging 100 pixels shifts the window by
        // 20 ms to 10020. That window is narrower than the 500 ms limit, so the maximum becomes
        // 10020 + 500.
        axis.PanAxis(500, 400); // drag left: later times
        QCOMPARE(axis.m_dMin, 10020.0);
        QCOMPARE(axis.m_dMax, 10520.0); // widened to the 500 ms limit
        // UndoZoom returns to the range last given to SetMinMax, undoing both the pan and the
        // widening.
        axis.UndoZoom();
        QCOMPARE(axis.m_dMin, 10000.0);
        QCOMPARE(axis.m_dMax, 10200.0);

        CChartStandardAxis amplitude;
        Place(amplitude, 400, 40, false);
        // With zoom disabled, the amplitude axis ignores panning.
        amplitude.m_bZoomEnabled = false;
        amplitude.SetMinMax(-65536, 65536);
        amplitude.PanAxis(100, 200);
        QCOMPARE(amplitude.m_dMin, -65536.0);

        CChartStandardAxis empty; // no song: nothing pans
        Place(empty, 0, 1000);
        empty.PanAxis(100, 200);
        QCOMPARE(empty.m_dMax, 0.0);
    }

    void undoZoomAfterDirectWrites() {
        CChartStandardAxis axis;
        axis.SetWaveformDisplayChannelCount(2);
        axis.SetMinMax(0, 10000);
        // Writing the bounds directly does not change the range UndoZoom returns to, which stays
        // the one passed to SetMinMax.
        axis.m_dMin = 5000;
        axis.m_dMax = 15000;
        axis.UndoZoom();
        QCOMPARE(axis.m_dMin, 0.0);
        QCOMPARE(axis.m_dMax, 10000.0);
        QCOMPARE(axis.m_nZoomChangeCount, 2);
    }

    void registerOnce() {
        CChartStandardAxis axis;
        CChartLineSerie serie(nullptr, -1);
        axis.RegisterSeries(&serie);
        // A second registration of the same series is ignored.
        axis.RegisterSeries(&serie);
        QCOMPARE(axis.m_lstSeries.size(), size_t(1));
        axis.UnregisterSeries(&serie);
        QVERIFY(axis.m_lstSeries.empty());
    }

    // Time labels of any song length leave room between them: the step in pixels is
    // at least the widest label's width.
    void timeLabelsDoNotOverlap_data() {
        QTest::addColumn<double>("max"); // milliseconds
        QTest::addColumn<int>("width");
        QTest::newRow("20 s, wide") << 20000.0 << 1000;
        QTest::newRow("3 min") << 180000.0 << 900;
        QTest::newRow("60 min") << 3600000.0 << 1000;
        QTest::newRow("180 min, narrow") << 10800000.0 << 500;
    }
    void timeLabelsDoNotOverlap() {
        QFETCH(double, max);
        QFETCH(int, width);
        CChartStandardAxis time;
        time.SetUseDecimalTimeValues(true);
        Place(time, 0, width);
        time.SetMinMax(0, max);
        time.Recalculate();
        const double step = time.GetTickIncrement();
        QVERIFY(step > 0);
        // Tick spacing in pixels is the step scaled by width / max, and each label needs its own
        // width plus 8 pixels.
        const double pixels = step * width / max;
        const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 12));
        // Every tick label up to max is measured, because labels in minutes:seconds form grow
        // wider as the value rises.
        for (double v = 0; v <= max; v += step) {
            const int w = metrics.horizontalAdvance(QString::fromStdString(time.GetTickLabel(v)));
            QVERIFY2(pixels >= w + 8,
                     qPrintable(QString("label %1 of %2 px, ticks %3 px apart")
                                    .arg(QString::fromStdString(time.GetTickLabel(v)))
                                    .arg(w)
                                    .arg(pixels)));
        }
        QVERIFY(pixels <= width / 2.0); // still a scale to read
    }

    void marginsFitTheLabels() {
        QImage image(1000, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        CChartStandardAxis time;
        time.SetUseDecimalTimeValues(true);
        time.SetMinMax(0, 3600000);
        const QRect control(0, 30, 1000, 370);
        QRect plot = control;
        time.SetAxisSize(false, control, plot);
        time.Recalculate();
        // GetLargestTick measures with the painter, so the painter must be active on an image; the
        // size it reports must not be empty.
        const QSize largest = time.GetLargestTick(&painter);
        QVERIFY(largest.width() > 0 && largest.height() > 0);
        // ClipMargin shrinks plot in place and returns the bottom margin.
        const int margin = time.ClipMargin(control, plot, &painter);
        QCOMPARE(margin, largest.height() + 6);
        QCOMPARE(plot.bottom(), control.bottom() - margin);
        // The bottom margin is the label height plus 6, and the right edge gives up half the
        // widest label less 3, which leaves room for the last label at the axis end.
        QCOMPARE(plot.right(), control.right() - largest.width() / 2 + 3);
        QCOMPARE(painter.font(), QFont()); // the label font was put back
    }
};

// QTEST_MAIN supplies main and an application object, which the font metrics and painter used
// above depend on.
QTEST_MAIN(TestChartAxis)
#include "tst_chartaxis.moc"
