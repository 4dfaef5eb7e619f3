// Waveform view drawing: redraw framing, the curve of each channel, loops, markers,
// highlight, play line and the details box, checked on the off-screen image.
#include "chartfixture.h"

#include "waveview/rasterdirect.h"
#include "waveview/wavedisplaypainters.h"

#include <QPainter>
#include <QtTest>

namespace {
constexpr QRgb kBackground = 0xffbad2ed;
constexpr QRgb kLeftColour = 0xff8000ff;
constexpr QRgb kRightColour = 0xff4000ff;

// Left channel: a tone (peaks at half scale) for the first 5 s of 10 s; right: silence.
PeakSong ToneFirstHalf() {
    return MakeSong(
        10000, [](int ms) { return ms < 5000 ? 0.5 : 0.0; }, [](int) { return 0.0; });
}
} // namespace

class TestChartDraw : public QObject {
    Q_OBJECT

private slots:
    // The chart is built directly rather than through the fixture, and no axis is added here. The
    // test expects the plotting rectangle to equal the whole image and every sampled pixel to
    // carry the background. Sampling every seventh column and row keeps the check cheap but still
    // covers the full 300 by 200 image.
    void withoutBottomAxisOnlyBackground() {
        CChartCtrl chart(nullptr, nullptr);
        chart.resize(300, 200);
        chart.show();
        // The background is written straight into the member after show(), so only the explicit
        // RefreshCtrl(false) below can bring it into the off-screen image.
        chart.m_rgbBackground = 0xff123456;
        chart.RefreshCtrl(false);
        const QImage& image = chart.GetOffscreenImage();
        QCOMPARE(image.size(), QSize(300, 200));
        QCOMPARE(chart.GetPlottingRect(), image.rect());
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                QCOMPARE(image.pixel(x, y), QRgb(0xff123456));
    }

    // EnableRefresh works as a counter. The fixture starts at 1: two disables, then three enables,
    // end at 2. Trace: 1 → 0 → -1. RefreshCtrl(true) at -1 draws nothing but leaves a drawing
    // pending. Enable → 0, still held. Enable → 1, the pending drawing runs once. Enable → 2,
    // nothing pending, so nothing is drawn.
    void refreshCounter() {
        ChartFixture f;
        const int n0 = f.chart->GetDrawCount();
        f.chart->EnableRefresh(false);
        f.chart->EnableRefresh(false);
        f.chart->RefreshCtrl(true);
        f.chart->EnableRefresh(true);
        QCOMPARE(f.chart->GetDrawCount(), n0); // count is 0: still held
        f.chart->EnableRefresh(true);
        QCOMPARE(f.chart->GetDrawCount(), n0 + 1); // one drawing for the batch
        f.chart->EnableRefresh(true);
        QCOMPARE(f.chart->GetDrawCount(), n0 + 1); // nothing pending: no drawing
        QCOMPARE(f.chart->GetRefreshEnableCount(), 2);
        // Takes the counter from 2 back to 1, the value the fixture started with.
        f.chart->EnableRefresh(false);
    }

    // A resize with refresh enabled costs exactly one drawing. With the counter held at 0, the
    // off-screen image still takes the new size at once, but drawing waits. The single deferred
    // drawing runs when the counter returns to 1.
    void resizeKeepsTheCounter() {
        ChartFixture f(800, 300);
        f.Open(ToneFirstHalf());
        const int nBefore = f.chart->GetDrawCount();
        f.chart->resize(850, 300);
        QCOMPARE(f.chart->GetDrawCount(), nBefore + 1); // one drawing per resize
        QCOMPARE(f.chart->GetRefreshEnableCount(), 1);
        f.chart->EnableRefresh(false);
        const int n0 = f.chart->GetDrawCount();
        f.chart->resize(900, 320);
        QCOMPARE(f.chart->GetOffscreenImage().size(), QSize(900, 320));
        QCOMPARE(f.chart->GetDrawCount(), n0); // held back, though resized
        QCOMPARE(f.chart->GetRefreshEnableCount(), 0);
        f.chart->EnableRefresh(true);
        QCOMPARE(f.chart->GetDrawCount(), n0 + 1);
    }

    // SetZoom(2.0, true, 5.0) gives a 2 s window centred on 5 s, so 4000 to 6000 ms. Scrolling
    // right by 50 % of 2000 ms moves it by 1000 ms to 5000 to 7000. The resize then restores the
    // zoomed range, 4000 to 6000, not the panned one.
    void resizeUndoesPans() {
        ChartFixture f(800, 300);
        f.Open(ToneFirstHalf());
        f.chart->SetZoom(2.0, true, 5.0);
        f.chart->ScrollRightByPercentage(50);
        QCOMPARE(f.bottom->m_dMin, 5000.0);
        f.chart->resize(820, 300);
        QCOMPARE(f.bottom->m_dMin, 4000.0);
        QCOMPARE(f.bottom->m_dMax, 6000.0);
    }

    void seriesColourTable() {
        ChartFixture f;
        // Two series exist; the third takes entry 2, the eleventh entry 0 again.
        std::vector<CChartLineSerie*> extra;
        for (int i = 0; i < 9; ++i)
            extra.push_back(f.chart->CreateLineSerie(1, false, false));
        QCOMPARE(extra[0]->GetColor(), pSeriesColorTable[2]);
        QCOMPARE(extra[8]->GetColor(), pSeriesColorTable[0]);
    }

    // Every pixel in the left colour must lie above the plot's middle row, and every pixel in the
    // right colour below it. The left tone must also stop at the 5 s column. Pixels are matched by
    // exact colour, so the curves must be drawn without blending.
    void stereoCurvesStayInTheirHalves() {
        ChartFixture f(1000, 400);
        f.Open(ToneFirstHalf());
        const QRect plot = f.Plot();
        const int mid = (plot.top() + plot.bottom()) / 2;
        const int xToneEnd = f.XOf(5.0);
        int leftPixels = 0, leftTonePixels = 0, rightPixels = 0;
        QSet<int> leftRows, rightRows;
        // Rows of the left channel's centre line: where its silence is drawn.
        int leftCentre = -1;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (f.Pixel(plot.right() - 10, y) == kLeftColour)
                leftCentre = y;
        QVERIFY(leftCentre > plot.top() && leftCentre < mid);
        for (int y = 0; y < f.Image().height(); ++y) {
            for (int x = 0; x < f.Image().width(); ++x) {
                const QRgb rgb = f.Pixel(x, y);
                if (rgb == kLeftColour) {
                    ++leftPixels;
                    QVERIFY2(y < mid, qPrintable(QString("left curve at %1,%2").arg(x).arg(y)));
                    // Any left-colour pixel off the centre row belongs to the tone. The test
                    // allows one column of slack beyond the 5 s column.
                    if (y != leftCentre) {
                        ++leftTonePixels;
                        QVERIFY2(x <= xToneEnd + 1,
                                 qPrintable(QString("tone pixel at %1 > %2").arg(x).arg(xToneEnd)));
                    }
                } else if (rgb == kRightColour) {
                    ++rightPixels;
                    QVERIFY(y > mid);
                    rightRows.insert(y);
                }
            }
        }
        QVERIFY(leftTonePixels > 1000); // the tone fills its columns
        QVERIFY(leftPixels > leftTonePixels);
        QVERIFY(rightPixels > 500);
        // Silence draws the right channel as a single flat row, so every right-colour pixel shares
        // one y.
        QCOMPARE(rightRows.size(), 1); // silence: one flat line
        // The tone spans half of its channel's half: peaks at half scale reach a
        // an eighth of the plot height either side of the channel's centre line.
        int top = plot.bottom(), bottom = plot.top();
        const int x = f.XOf(2.5);
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (f.Pixel(x, y) == kLeftColour) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // Worked example: for a plot 320 px high, each channel gets 160 px, and the distance from
        // its centre line to its edge is 80 px. Half scale reaches 0.5 × 80 = 40 px on each side,
        // which is 320 / 8. The test allows ±3 px for rounding.
        const int eighth = plot.height() / 8;
        QVERIFY(std::abs((leftCentre - top) - eighth) <= 3);
        QVERIFY(std::abs((bottom - leftCentre) - eighth) <= 3);
    }

    // The song has a constant full-scale left signal, no right function and a final argument of 1.
    // The single curve must reach within 2 px of both plot edges at 5 s, and the right series must
    // leave its polyline empty.
    void monoFillsTheWholeHeight() {
        ChartFixture f(1000, 400);
        f.Open(MakeSong(
            10000, [](int) { return 1.0; }, nullptr, 1));
        const QRect plot = f.Plot();
        const int x = f.XOf(5.0);
        int top = plot.bottom(), bottom = plot.top();
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (f.Pixel(x, y) == kLeftColour) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        QVERIFY(top <= plot.top() + 2);
        QVERIFY(bottom >= plot.bottom() - 2);
        QVERIFY(f.rightSerie->GetLastPolyline().empty());
    }

    void onePointDrawsNothing() {
        ChartFixture f;
        PeakSong song = ToneFirstHalf();
        f.Open(song);
        const int x0 = 0;
        const short y0 = 1000;
        // A single point gives nothing to join, so the test expects an empty polyline after the
        // redraw.
        f.leftSerie->SetPoints(&x0, &y0, 1, 2);
        f.chart->RefreshCtrl(false);
        QVERIFY(f.leftSerie->GetLastPolyline().empty());
    }

    // Only the reported count is checked. After 5000 points, a call with 10 must report 10, and a
    // later call with 3000 (still under the first 5000) must report 3000.
    void storeKeepsItsLargerBuffer() {
        CChartLineSerie serie(nullptr, -1);
        std::vector<int> x(5000, 0);
        std::vector<short> y(5000, 0);
        serie.SetPoints(x.data(), y.data(), 5000, 2);
        serie.SetPoints(x.data(), y.data(), 10, 2);
        QCOMPARE(serie.GetPointsCount(), 10u);
        serie.SetPoints(x.data(), y.data(), 3000, 2);
        QCOMPARE(serie.GetPointsCount(), 3000u);
    }

    void zoomedWindowShowsItsPart() {
        ChartFixture f(1000, 400);
        f.Open(ToneFirstHalf());
        // In a 1000 px wide chart, 5 s then falls near the middle column. That keeps the ±50 px
        // probes below well inside the window.
        f.chart->SetZoom(2.0, true, 5.0); // 4 s to 6 s: the tone ends mid-window
        const QRect plot = f.Plot();
        const int xEnd = f.XOf(5.0);
        QVERIFY(xEnd > plot.left() + 400 && xEnd < plot.right() - 400);
        // The probe area covers the upper half, where the left channel is drawn, and leaves out
        // the first and last columns.
        const QRect upper(plot.left() + 1, plot.top(), plot.width() - 2, plot.height() / 2);
        auto toneColumn = [&](int x) {
            int n = 0;
            for (int y = upper.top(); y <= upper.bottom(); ++y)
                n += f.Pixel(x, y) == kLeftColour;
            return n;
        };
        QVERIFY(toneColumn(xEnd - 50) > 5);
        // Right of 5 s only the left channel's flat centre line remains, so exactly one row
        // matches.
        QCOMPARE(toneColumn(xEnd + 50), 1);
    }

    void loopEdgesRegionAndLabel() {
        ChartFixture f(1000, 400);
        f.Open(MakeSong(
            10000, [](int) { return 0.0; }, [](int) { return 0.0; }));
        // An end added before any start returns false. The start added next returns true, and
        // together they form the loop from 2 s to 5 s checked below.
        QVERIFY(!f.chart->AddEndLoop("", 5.0, 0, 10000, 0, "", -1, 0, nullptr));
        QVERIFY(f.chart->AddStartLoop("", 2.0, 0, 10000, 0, "", -1, 0, nullptr));
        const QRect plot = f.Plot();
        const int xs = f.XOf(2.0), xe = f.XOf(5.0);
        const int yMid = plot.top() + plot.height() / 3; // away from the curves
        QCOMPARE(f.Pixel(xs, yMid), QRgb(0xff006200));
        QCOMPARE(f.Pixel(xe, yMid), QRgb(0xffff0000));
        // The region inverts the background by the tint colour.
        const QRgb tinted = 0xff000000 | (~(kBackground ^ 0xffdcdcdc) & 0xffffff);
        QCOMPARE(f.Pixel((xs + xe) / 2, yMid), tinted);
        QCOMPARE(f.Pixel(xs + 2, yMid), tinted);
        // Two pixels past the end edge the background is untouched, so the region stops at the end
        // flag.
        QCOMPARE(f.Pixel(xe + 2, yMid), kBackground);
        // Flags: filled triangles above the plot in the edges' colours.
        QCOMPARE(f.Pixel(xs, plot.top() - 3), QRgb(0xff006200));
        QCOMPARE(f.Pixel(xe, plot.top() - 3), QRgb(0xffff0000));
        // The label "L1" beside the start flag: black text.
        bool bText = false;
        // Any single black pixel in a 24 × 16 box above and to the right of the start flag counts
        // as the label. Exact glyph pixels depend on font rendering, so they are not compared.
        for (int y = plot.top() - 25; y < plot.top() - 9 && !bText; ++y)
            for (int x = xs - 4; x < xs + 20; ++x)
                bText = bText || f.Pixel(x, y) == 0xff000000;
        QVERIFY(bText);
    }

    void directTintMatchesThePainter_data() {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QRect>("clip"); // null: none
        QTest::newRow("loop tint") << QRgb(0xffdcdcdc) << QRect();
        // A colour with partial alpha, under a clip rectangle smaller than the image.
        QTest::newRow("highlight, clipped") << QRgb(0x640000ff) << QRect(30, 20, 100, 50);
        // A clip reaching past all four sides of the image.
        QTest::newRow("past the image") << QRgb(0xffdcdcdc) << QRect(-50, -50, 500, 500);
    }
    // FillNotSourceXorDirect must give exactly the image that QPainter's NotSourceXorDestination
    // raster op gives. This must hold for each colour and clip row.
    void directTintMatchesThePainter() {
        QFETCH(QRgb, colour);
        QFETCH(QRect, clip);
        QImage base(200, 120, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                base.setPixel(x, y, qRgba(x, y * 2, (x * y) & 0xff, 255));
        // The rectangle runs from row 5 to row 134 of a 120-row image, so the direct fill must
        // clip at the image's bottom.
        const QRect rc(10, 5, 150, 130); // reaches past the bottom
        QImage viaPainter = base.copy(), direct = base.copy();
        {
            QPainter p(&viaPainter);
            if (!clip.isNull())
                p.setClipRect(clip);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(colour));
            p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            p.drawRect(rc);
        }
        {
            QPainter p(&direct);
            if (!clip.isNull())
                p.setClipRect(clip);
            // The direct path is expected to succeed on this premultiplied ARGB32 image under
            // every clip row.
            QVERIFY(FillNotSourceXorDirect(&p, rc, colour));
        }
        QCOMPARE(direct, viaPainter);
        // On a transparent image (a view drawn before its background) as well.
        QImage clear(64, 64, QImage::Format_ARGB32_Premultiplied);
        clear.fill(0);
        QImage clearPainter = clear.copy(), clearDirect = clear.copy();
        {
            QPainter p(&clearPainter);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(colour));
            p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            p.drawRect(QRect(4, 4, 30, 30));
        }
        {
            QPainter p(&clearDirect);
            QVERIFY(FillNotSourceXorDirect(&p, QRect(4, 4, 30, 30), colour));
        }
        QCOMPARE(clearDirect, clearPainter);
    }

    // An end edge with no start forms a pending loop. Its line in the plot and its flag above
    // share one colour. The test expects no tinted region to its left.
    void pendingLoopIsYellow() {
        ChartFixture f(1000, 400);
        f.Open(MakeSong(
            10000, [](int) { return 0.0; }, [](int) { return 0.0; }));
        f.chart->AddEndLoop("", 7.0, 0, 10000, 0, "", -1, 0, nullptr);
        const QRect plot = f.Plot();
        const int x = f.XOf(7.0);
        QCOMPARE(f.Pixel(x, plot.top() + 20), QRgb(0xffefdb1b));
        QCOMPARE(f.Pixel(x, plot.top() - 3), QRgb(0xffefdb1b));
        QCOMPARE(f.Pixel(x - 10, plot.top() + 20), kBackground); // no region
    }

    // A marker at 3 s draws only a flag 25 px above the plot. The highlight from 6 s to 8 s draws
    // edge lines at both ends. Its interior is only checked to differ from the background, not for
    // an exact colour.
    void markerFlagAndHighlight() {
        ChartFixture f(1000, 400);
        f.Open(MakeSong(
            10000, [](int) { return 0.0; }, [](int) { return 0.0; }));
        QVERIFY(f.chart->AddMarker("", 3.0));
        f.chart->SetHighlightPoints(6.0, 8.0);
        f.chart->RefreshCtrl(false);
        const QRect plot = f.Plot();
        const int xm = f.XOf(3.0);
        QCOMPARE(f.Pixel(xm, plot.top() - 25), QRgb(0xff0000ff));
        QCOMPARE(f.Pixel(xm, plot.top() + 20), kBackground); // nothing in the plot
        const int xs = f.XOf(6.0), xe = f.XOf(8.0);
        QCOMPARE(f.Pixel(xs, plot.top() + 20), QRgb(0xff00ff00));
        QCOMPARE(f.Pixel(xe, plot.top() + 20), QRgb(0xff00ff00));
        QVERIFY(f.Pixel((xs + xe) / 2, plot.top() + 20) != kBackground);
    }

    void playLine() {
        ChartFixture f(1000, 400);
        f.Open(MakeSong(
            10000, [](int) { return 0.0; }, [](int) { return 0.0; }));
        f.chart->SetPlayPosition(4.0, CCC_PLAYPOS_REFRESH);
        const QRect plot = f.Plot();
        // The bottom axis works in milliseconds, while SetPlayPosition takes seconds, so 4.0 s is
        // converted through ValueToScreen(4000.0).
        const int x = int(f.bottom->ValueToScreen(4000.0));
        QCOMPARE(f.Pixel(x, plot.top() + 10), QRgb(0xffffffff));
        f.chart->SetWaveDisplayMode(CCC_WAVEDISPLAY_SCROLL);
        f.chart->SetPlayPosition(1.0, CCC_PLAYPOS_REFRESH);
        const QRect plotScroll = f.Plot();
        // In scroll mode the play line sits at the plot's middle column whatever the time. For
        // example, left 50 and right 949 give 50 + 449 = 499.
        const int xc = plotScroll.left() + (plotScroll.right() - plotScroll.left()) / 2;
        QCOMPARE(f.Pixel(xc, plotScroll.top() + 10), QRgb(0xffffffff));
    }

    void detailLines() {
        CWaveDisplayLoop loop;
        loop.m_csLabel = "L1";
        loop.m_nPitch = -250;
        loop.m_nTempo = 8550;
        loop.m_nRepeatCount = -1;
        loop.m_nDelay = 3;
        // Pitch -250 and tempo 8550 are shown divided by 100 with two decimals. A repeat count of
        // -1 reads "infinite", and the delay is printed unchanged.
        const QStringList lines = CWaveDisplayLoopsPainter::DetailLines(loop);
        QCOMPARE(lines,
                 QStringList({"L1 - details:", " ", "      Pitch: -2.50", "      Tempo: 85.50",
                              "      Count: infinite", "      Delay: 3", " "}));
        // Only the length of the blank is checked; it is 34 for these lines.
        QCOMPARE(CWaveDisplayLoopsPainter::DetailBlank(lines).size(), 34);
        loop.m_nRepeatCount = 4;
        QCOMPARE(CWaveDisplayLoopsPainter::DetailLines(loop)[4], QString("      Count: 4"));
    }

    // The details box appears only after the nearest-object lookup lands on the start flag, and
    // only in the next redraw. White pixels are counted in a 45 × 60 area right of the flag. A
    // lookup on the end flag followed by a redraw must remove the box.
    void detailsBoxAtTheStartFlag() {
        ChartFixture f(1000, 400);
        f.Open(MakeSong(
            10000, [](int) { return 0.0; }, [](int) { return 0.0; }));
        f.chart->AddStartLoop("", 2.0, -250, 8550, 0, "", -1, 3, nullptr);
        f.chart->AddEndLoop("", 5.0, -250, 8550, 0, "", -1, 3, nullptr);
        const QRect plot = f.Plot();
        const int xs = f.XOf(2.0);
        auto whiteRight = [&]() {
            int n = 0;
            for (int y = plot.top() + 20; y < plot.top() + 80; ++y)
                for (int x = xs + 15; x < xs + 60; ++x)
                    n += f.Pixel(x, y) == 0xffffffff;
            return n;
        };
        QCOMPARE(whiteRight(), 0);
        SChartNearestObject* hit = f.chart->GetNearestObjectAt(QPoint(xs, plot.top() - 3));
        QVERIFY(hit);
        QCOMPARE(hit->nType, int(CCC_NEAREST_LOOP));
        // Sub-item 0 is the loop's start edge; its end edge is sub-item 1.
        QCOMPARE(hit->nSubItem, 0);
        f.chart->RefreshCtrl(false);
        QVERIFY(whiteRight() > 500); // the white box right of the start flag
        // Not for the end flag.
        f.chart->GetNearestObjectAt(QPoint(f.XOf(5.0), plot.top() - 3));
        f.chart->RefreshCtrl(false);
        QCOMPARE(whiteRight(), 0);
    }

    // The amplitude axis has nine grid rows. rows[0] is the bottom and rows[8] the top, with the
    // channel boundary at rows[4]. The edges and the boundary share one colour, while the quarter
    // lines use another colour and are dashed.
    void gridLinesOfTheAmplitudeAxis() {
        ChartFixture f(1000, 400);
        f.Open(MakeSong(
            10000, [](int) { return 0.0; }, [](int) { return 0.0; }));
        const std::list<int>& ticks = f.left->GetGrid()->GetTicks();
        QCOMPARE(ticks.size(), size_t(9));
        std::vector<int> rows(ticks.begin(), ticks.end());
        const QRect plot = f.Plot();
        const int x = plot.left() + 1; // the dashes start at the plot's left edge
        QCOMPARE(f.Pixel(x + 200, rows[4]), QRgb(0xff949599)); // channel boundary
        QCOMPARE(f.Pixel(x + 200, rows[8]), QRgb(0xff949599)); // top edge
        // Quarter lines dashed: 4 pixels drawn, 2 left out.
        QCOMPARE(f.Pixel(plot.left() + 2, rows[1]), QRgb(0xff9c2d34));
        // The dashes start at left + 1, so with 4 pixels drawn and 2 left out, columns left + 1 to
        // left + 4 are drawn and left + 5 is a gap.
        QCOMPARE(f.Pixel(plot.left() + 5, rows[1]), kBackground);
        // Vertical time grid: dotted.
        const std::list<int>& timeTicks = f.bottom->GetGrid()->GetTicks();
        QVERIFY(timeTicks.size() >= 5);
        // The second time tick is used for the dotted-line probe.
        const int xt = *std::next(timeTicks.begin());
        QCOMPARE(f.Pixel(xt, plot.bottom() - 7), QRgb(0xff808080));
        QCOMPARE(f.Pixel(xt, plot.bottom() - 4), kBackground);
    }

    // Before any song is opened, the time axis has no ticks and the left series has drawn nothing.
    void emptyTimeAxisBeforeAnySong() {
        ChartFixture f(1000, 400);
        QVERIFY(f.bottom->GetGrid()->GetTicks().empty()); // no vertical grid line
        QVERIFY(f.leftSerie->GetLastPolyline().empty());
    }

    // Both axes own a scroll bar, but it must stay hidden, even after the pointer moves near the
    // plot's bottom-left corner.
    void scrollBarsStayHidden() {
        ChartFixture f(1000, 400);
        f.Open(ToneFirstHalf());
        for (EAxisPos pos : {LeftAxis, BottomAxis}) {
            QVERIFY(f.chart->GetAxis(pos)->GetScrollBar());
            QVERIFY(!f.chart->GetAxis(pos)->GetScrollBar()->isVisible());
        }
        SendMouse(f.chart, QEvent::MouseMove, QPoint(f.Plot().left() + 2, f.Plot().bottom() - 2),
                  Qt::NoButton, Qt::NoModifier);
        QVERIFY(!f.chart->GetAxis(BottomAxis)->GetScrollBar()->isVisible());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(TestChartDraw)
#include "tst_chartdraw.moc"
