// A waveform view wider than any fixed point buffer draws the whole song; built a
// second time with the view's sources under AddressSanitizer.
#include "chartfixture.h"

#include <QtTest>

namespace {
constexpr QRgb kLeftColour = 0xff8000ff;
constexpr QRgb kRightColour = 0xff4000ff;
} // namespace

class TestChartWide : public QObject {
    Q_OBJECT

private slots:
    void wholeSongWideViewReachesTheLastColumn() {
        // Wider than the 3200 columns a fixed buffer of 6400 points would hold.
        ChartFixture f(5000, 300);
        f.Open(MakeSong(
            60000, [](int ms) { return (ms / 1000) % 2 ? 0.8 : 0.2; }, [](int) { return 0.3; }));
        const QRect plot = f.Plot();
        QVERIFY(plot.width() > 4800);
        const std::vector<QPoint>& line = f.leftSerie->GetLastPolyline();
        QVERIFY(line.size() >= 2 * size_t(plot.width() - 4));
        QCOMPARE(line.front().x(), plot.left() + 1);
        QVERIFY(line.back().x() >= plot.right() - 2);
        // Curve pixels near the right edge of the plot.
        QVERIFY(f.HasColourInColumn(plot.right() - 3, kLeftColour, plot.top(), plot.bottom()));
        QVERIFY(f.HasColourInColumn(plot.right() - 3, kRightColour, plot.top(), plot.bottom()));
    }

    void zoomedInAndPannedPastTheEnds() {
        ChartFixture f(5000, 300);
        f.Open(MakeSong(
            3000, [](int) { return 0.5; }, [](int) { return 0.5; }));
        for (double centre : {-1.0, 0.0, 1.5, 3.0, 4.0}) {
            f.chart->SetZoom(1.0, true, centre); // 5 pixels per millisecond
            f.chart->ScrollRightByPercentage(37);
            f.chart->RefreshCtrl(false);
            for (const QPoint& p : f.leftSerie->GetLastPolyline())
                QVERIFY(p.x() > f.Plot().left() && p.x() < f.Plot().right());
        }
    }
};

QTEST_MAIN(TestChartWide)
#include "tst_chartwide.moc"
