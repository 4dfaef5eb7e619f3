// Redraws of the waveform view of a 60-minute stereo song at 1600 pixels wide: the
// whole song, a 10-second zoom, and the 10-second window following the play line
// (scroll mode, one step per 50 ms tick). Goal: under 10 ms per redraw.

#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/chartserie.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Peak arrays of a song: (max, min) pairs per millisecond, a tone whose level drifts.
std::vector<short> MakePeaks(int nMilliseconds, double dPhase) {
    std::vector<short> peaks(size_t(nMilliseconds) * 2);
    for (int ms = 0; ms < nMilliseconds; ++ms) {
        const double level = 0.5 + 0.45 * std::sin(ms / 7000.0 + dPhase) * std::sin(ms / 130.0);
        const short v = short(std::lround(std::fabs(level) * 32000.0));
        peaks[2 * size_t(ms)] = v;
        peaks[2 * size_t(ms) + 1] = short(-v + (ms % 7) * 40);
    }
    return peaks;
}

struct Figures {
    double best = 1e9, median = 0, mean = 0;
};

template <typename F> Figures Time(int n, F step) {
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        step(i);
        times.push_back(Ms(t0, Clock::now()));
    }
    std::sort(times.begin(), times.end());
    Figures f;
    f.best = times.front();
    f.median = times[times.size() / 2];
    for (double t : times)
        f.mean += t / n;
    return f;
}

void Report(const char* what, const Figures& f) {
    std::printf("waveview: %-36s median %6.2f ms, mean %6.2f, best %6.2f  (goal 10 ms: %.2fx)\n",
                what, f.median, f.mean, f.best, f.median / 10.0);
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const int nMs = 60 * 60 * 1000;
    const std::vector<short> left = MakePeaks(nMs, 0.0), right = MakePeaks(nMs, 1.3);
    const int n = int(left.size());

    CChartCtrl chart(nullptr, nullptr);
    chart.resize(1600, 400);
    chart.show();
    chart.EnableRefresh(false);
    chart.m_rgbBackground = 0xffbad2ed;
    CChartStandardAxis* bottom = chart.CreateStandardAxis(BottomAxis);
    bottom->SetUseDecimalTimeValues(true);
    bottom->m_dZoomLimit = 500.0;
    chart.SetMarkerAxis(bottom);
    chart.SetLoopAxis(bottom);
    CChartStandardAxis* amplitude = chart.CreateStandardAxis(LeftAxis);
    amplitude->m_bZoomEnabled = false;
    amplitude->SetMinMax(-65536.0, 65536.0);
    amplitude->SetTickIncrement(false, 16384.0);
    amplitude->SetWaveformDisplayChannelCount(2);
    CChartLineSerie* leftSerie = chart.CreateLineSerie(-1, false, false);
    CChartLineSerie* rightSerie = chart.CreateLineSerie(1, false, false);
    leftSerie->SetSeriesOrdering(PointsUnordered);
    leftSerie->SetColor(0xff8000ff);
    rightSerie->SetSeriesOrdering(PointsUnordered);
    rightSerie->SetColor(0xff4000ff);
    chart.EnableRefresh(true);

    // As the open flow hands a song to the view.
    const auto t0 = Clock::now();
    chart.EnableRefresh(false);
    std::vector<int> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = i / 2;
    amplitude->SetWaveformDisplayChannelCount(2);
    bottom->SetWaveformDisplayChannelCount(2);
    bottom->SetMinMax(0, n / 2);
    leftSerie->SetPoints(x.data(), left.data(), unsigned(n), 2);
    rightSerie->SetPoints(x.data(), right.data(), unsigned(n), 2);
    chart.UndoPanZoom();
    chart.SetAudioDuration(nMs / 1000.0);
    chart.SetZoom(-1.0, false, 0.0);
    for (int i = 0; i < 20; ++i) {
        chart.AddStartLoop("", 100.0 + i * 150, 0, 10000, 0, "", -1, 0, nullptr);
        chart.AddEndLoop("", 160.0 + i * 150, 0, 10000, 0, "", -1, 0, nullptr);
    }
    for (int i = 0; i < 10; ++i)
        chart.AddMarker("", 50.0 + i * 333);
    chart.SetPlayPosition(0.0, CCC_PLAYPOS_LEFT);
    chart.EnableRefresh(true);
    std::printf("waveview: handing 2 x %d peak values to the view (first drawing included): "
                "%.1f ms\n",
                n, Ms(t0, Clock::now()));

    const int nRuns = 100;
    Report("whole song, 1600 px", Time(nRuns, [&](int) { chart.RefreshCtrl(false); }));

    chart.SetZoom(10.0, true, 1800.0);
    Report("10-second zoom, 1600 px", Time(nRuns, [&](int) { chart.RefreshCtrl(false); }));

    chart.SetWaveDisplayMode(CCC_WAVEDISPLAY_SCROLL);
    Report("10 s, scrolling with the play line",
           Time(nRuns, [&](int i) { chart.SetPlayPosition(1800.0 + i * 0.05, 0); }));

    chart.SetWaveDisplayMode(CCC_WAVEDISPLAY_PAGE);
    Report("zoom changes (whole song <-> 10 s)",
           Time(nRuns, [&](int i) { chart.SetZoom(i % 2 ? -1.0 : 10.0, true, 1800.0); }));
    return 0;
}
