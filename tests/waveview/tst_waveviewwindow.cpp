// The main window's zoom controls, float button and position indicators, with a song
// opened in the engine, its peaks scanned and handed to the waveform view.
#include "app/quavoro3dlg.h"
#include "audiotestutil.h"
#include "base/globals.h"
#include "engine/audiostats.h"
#include "engine/diracbass.h"
#include "mainwindow/boxanswerer.h"
#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/chartserie.h"
#include "waveview/positiontext.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <vector>

namespace {
// Builds a stereo test song in a temporary directory, opens it in a real main window and checks
// the zoom slider and buttons, the float button, the position slider and text, and the pixels the
// chart draws. OpenSong repeats, on the window's members, the steps taken once the engine holds a
// file: load, peak scan, series setup, zoom reset and indicator refresh. Each window test builds
// its own CQuavoro3Dlg and waits for it to show before touching it. All tests after initTestCase
// share the one WAV file written there. kLeftColour is the exact pixel value the left channel's
// curve must have in the chart image.
constexpr QRgb kLeftColour = 0xff8000ff;
// Sample rate of the song; OpenSong hands the same rate to the peak scan.
constexpr int kRate = 8000;
// 245.5 s shows as 4:05.50 in the position text and becomes the zoom slider's maximum once the
// song is open.
constexpr double kSongSeconds = 245.5;
constexpr double kToneSeconds = 120.0;

// Stereo: the left channel holds a tone for its first 120 s, the right one silence.
bool WriteSong(const QString& path) {
    // The tone's samples are padded with zeros up to 245.5 × 8000 = 1,964,000 frames, so the left
    // channel has the whole song's length and the silent right channel copies that size.
    std::vector<float> left = testaudio::Tone(440.0, kToneSeconds, kRate, 0.5);
    left.resize(size_t(kSongSeconds * kRate), 0.0f);
    const std::vector<float> right(left.size(), 0.0f);
    // Returns false if the two-channel WAV could not be written, which fails initTestCase.
    return testaudio::WriteWav(path.toStdString(), kRate, 2, testaudio::Interleave({left, right}));
}

// These read the QML items' own properties, so each check sees the value the scene shows.
QString Text(QObject* item) {
    return item->property("text").toString();
}
double Value(QObject* item) {
    return item->property("value").toDouble();
}
} // namespace

class TestWaveViewWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_csSong;

    // What the open flow does for the view once the engine holds the song.
    static void OpenSong(CQuavoro3Dlg& w, const QString& path) {
        // A failed QCOMPARE or QVERIFY here only returns from OpenSong; the calling test is still
        // marked failed by QtTest. Zero from the open call means success.
        QCOMPARE(w.m_pcdbPlayer->OpenAudioFileInternal(path.toUtf8().constData(), w.m_nDiracQuality,
                                                       w.m_nDiracLambda),
                 0);
        // Slider units are hundreds of bytes, and the integer division happens before the
        // conversion to double; the indicator checks below expect the same division.
        w.positionSlider->setProperty("maximum",
                                      double(w.m_pcdbPlayer->GetTrueSourceDurationBytes() / 100));
        w.m_dSongDuration = w.m_pcdbPlayer->GetTrueSourceDurationSeconds();
        // The test song is stereo, matching the two channels passed to the peak scan.
        w.m_nChannels = 2;
        // Peak buffers left from an earlier song are released with std::free and the pointers
        // cleared before the scan allocates new ones.
        std::free(w.m_psPeaksLeft);
        std::free(w.m_psPeaksRight);
        w.m_psPeaksLeft = w.m_psPeaksRight = nullptr;
        QVERIFY(GetAudioPeakData(0, w.m_pcdbPlayer->m_pInfo->hsSource, 2, kRate, &w.m_psPeaksLeft,
                                 &w.m_psPeaksRight, &w.m_nPeakCount));
        CChartCtrl* chart = w.mcChartCtrl;
        chart->EnableRefresh(false);
        // Peaks come two per x position, so x holds 0,0,1,1,2,2,…; with 8 peaks x runs 0 to 3 and
        // the bottom axis spans 0 to 4.
        std::vector<int> x(static_cast<size_t>(w.m_nPeakCount));
        for (int i = 0; i < w.m_nPeakCount; ++i)
            x[size_t(i)] = i / 2;
        w.m_pLeftAxis->SetWaveformDisplayChannelCount(2);
        w.m_pBottomAxis->SetWaveformDisplayChannelCount(2);
        w.m_pBottomAxis->SetMinMax(0, w.m_nPeakCount / 2);
        w.m_pLeftChannelSerie->SetPoints(x.data(), w.m_psPeaksLeft, unsigned(w.m_nPeakCount), 2);
        w.m_pRightChannelSerie->SetPoints(x.data(), w.m_psPeaksRight, unsigned(w.m_nPeakCount), 2);
        // With the series loaded, any earlier pan or zoom is undone, the chart learns the song
        // length and shows the whole song; zoom -1 stands for All, as zoomControls checks.
        chart->UndoPanZoom();
        chart->SetAudioDuration(w.m_dSongDuration);
        w.m_dZoomSeconds = -1.0;
        chart->SetZoom(-1.0, false, 0.0);
        w.zoomSlider->setProperty("maximum", w.m_dSongDuration);
        w.zoomSlider->setProperty("value", w.m_dSongDuration);
        w.zoomText->setProperty("text", QStringLiteral("Zoom: All"));
        // Both indicators start at byte 0.
        w.RefreshPositionIndicators(CCC_PLAYPOS_LEFT, 0);
        chart->ClearMarkersAndLoops(true, true, true);
        chart->EnableRefresh(true);
    }

private slots:
    void initTestCase() {
        // The global argument count and vector are cleared before any window is built in the later
        // tests.
        g_argc = 0;
        g_argv = nullptr;
        QVERIFY(m_dir.isValid());
        m_csSong = m_dir.filePath("song.wav");
        QVERIFY(WriteSong(m_csSong));
    }

    void positionText_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("text");
        // 83.456 s shows as 1:23.45: hundredths are cut, not rounded, as the 59.999 row (0:59.99)
        // also shows.
        QTest::newRow("example") << 83.456 << 245.5 << "1:23.45 * 4:05.50";
        QTest::newRow("nothing open") << 0.0 << 0.0 << "0:00.00 * 0:00.00";
        // Minutes are not folded into hours: 6060.5 s is 101:00.50.
        QTest::newRow("exact hundredths") << 4.35 << 6060.5 << "0:04.35 * 101:00.50";
        QTest::newRow("one minute") << 60.0 << 59.999 << "1:00.00 * 0:59.99";
        // A negative position and a NaN length both come out as zero.
        QTest::newRow("negative") << -3.0 << std::nan("") << "0:00.00 * 0:00.00";
    }
    void positionText() {
        QFETCH(double, position);
        QFETCH(double, length);
        QFETCH(QString, text);
        QCOMPARE(FormatPositionText(position, length), text);
    }

    void indicatorsWithoutASong() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        // QTRY_VERIFY spins the event loop until the window is shown, or fails the test at its
        // timeout.
        QTRY_VERIFY(w.isVisible());
        QVERIFY(w.mcChartCtrl);
        w.RefreshPositionIndicators(CCC_PLAYPOS_LEFT, 0);
        QCOMPARE(Value(w.positionSlider), 0.0);
        QCOMPARE(Text(w.currentPositionText), QString("0:00.00 * 0:00.00"));
        // The large maximum keeps the slider from clamping the values set below; 199 bytes gives 1
        // because the byte count is divided by 100 as an integer.
        w.positionSlider->setProperty("maximum", 1.0e9);
        w.RefreshPositionIndicators(CCC_PLAYPOS_LEFT, 199);
        QCOMPARE(Value(w.positionSlider), 1.0);
        // Byte positions past 2^31 (songs longer than about 101 minutes) stay right.
        w.RefreshPositionIndicators(CCC_PLAYPOS_LEFT, 3'000'000'099LL);
        QCOMPARE(Value(w.positionSlider), 30'000'000.0);
        // Without a song the wave display's centre time is 0 s.
        QCOMPARE(w.GetWaveDisplayCenterTimePosition(), 0.0);
    }

    void songInTheWindow() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        OpenSong(w, m_csSong);
        CChartCtrl* chart = w.mcChartCtrl;
        // The pixel checks below need a plotting area several hundred pixels wide.
        QVERIFY(chart->width() > 400);

        // The curve of the left channel: upper half only, its tone left of 120 s.
        chart->RefreshCtrl(false);
        const QImage& image = chart->GetOffscreenImage();
        const QRect plot = chart->GetPlottingRect();
        const int mid = (plot.top() + plot.bottom()) / 2;
        // The bottom axis counts milliseconds: the x where 120,000.5 ms lands marks the tone's
        // end.
        const int xToneEnd = int(w.m_pBottomAxis->ValueToScreen(kToneSeconds * 1000.0 + 0.5));
        int toneColumns = 0, lateTonePixels = 0;
        // Every pixel of the left channel's colour in a plot column must lie above the middle row,
        // since the left curve takes the upper half.
        for (int x = plot.left() + 1; x < plot.right(); ++x) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != kLeftColour)
                    continue;
                QVERIFY(y < mid);
                ++n;
            }
            // Columns more than 2 px before the tone's end count as tone when they hold over 10
            // curve pixels; columns more than 2 px after it may hold at most one, the silent
            // trace. The margins absorb rounding at the boundary.
            if (x < xToneEnd - 2 && n > 10)
                ++toneColumns;
            if (x > xToneEnd + 2 && n > 1)
                ++lateTonePixels;
        }
        // At least 90% of the columns left of the tone's end must show the tone.
        QVERIFY(toneColumns > (xToneEnd - plot.left()) * 9 / 10);
        QCOMPARE(lateTonePixels, 0);

        // Position indicators.
        const long long bytes = w.m_pcdbPlayer->GetBytesFromSeconds(83.456);
        w.RefreshPositionIndicators(CCC_PLAYPOS_NEARLEFT, bytes);
        QCOMPARE(Text(w.currentPositionText), QString("1:23.45 * 4:05.50"));
        QCOMPARE(Value(w.positionSlider), double(bytes / 100));
        // The chart's play position is in milliseconds and must be within 1 ms of 83,456.
        QVERIFY(std::abs(chart->GetPlayPosition() - 83456.0) < 1.0);
    }

    void zoomControls() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        OpenSong(w, m_csSong);
        CChartCtrl* chart = w.mcChartCtrl;
        QCOMPARE(Text(w.zoomText), QString("Zoom: All"));
        QCOMPARE(chart->GetZoom(), -1.0);

        // Setting the slider's value runs the zoom handler: the window keeps 10.7 s, while the
        // chart zooms to whole seconds, 10 s, a 10,000 ms span on the bottom axis.
        w.zoomSlider->setProperty("value", 10.7);
        QCOMPARE(w.m_dZoomSeconds, 10.7);
        QCOMPARE(chart->GetZoom(), 10.0);
        QCOMPARE(Text(w.zoomText), QString("Zoom: 10 seconds"));
        QCOMPARE(w.m_pBottomAxis->m_dMax - w.m_pBottomAxis->m_dMin, 10000.0);

        w.zoomSlider->setProperty("value", 1.0);
        // One second is written in the singular.
        QCOMPARE(Text(w.zoomText), QString("Zoom: 1 second"));
        w.ZoomHalf(); // at 1 s nothing changes
        QCOMPARE(Value(w.zoomSlider), 1.0);

        w.zoomSlider->setProperty("value", 245.0); // the song's length, truncated
        QCOMPARE(chart->GetZoom(), -1.0);
        QCOMPARE(Text(w.zoomText), QString("Zoom: All"));
        QCOMPARE(w.m_dZoomSeconds, 245.0);

        w.ZoomHalf(); // 245.5 s shown: 123
        QCOMPARE(Value(w.zoomSlider), 123.0);
        QCOMPARE(chart->GetZoom(), 123.0);
        // 245.5 / 2 = 122.75 is expected as 123, and 123 / 2 = 61.5 as 62; doubling 62 then gives
        // 124.
        w.ZoomHalf();
        QCOMPARE(Value(w.zoomSlider), 62.0);
        w.ZoomDouble();
        QCOMPARE(Value(w.zoomSlider), 124.0);
        QCOMPARE(chart->GetZoom(), 124.0);
        w.ZoomDouble(); // 248 s is more than the song: the whole song
        QCOMPARE(Value(w.zoomSlider), w.m_dSongDuration);
        QCOMPARE(chart->GetZoom(), -1.0);
        w.ZoomDouble(); // stays whole
        QCOMPARE(chart->GetZoom(), -1.0);

        w.zoomSlider->setProperty("value", 20.0);
        w.ZoomAll();
        QCOMPARE(Value(w.zoomSlider), w.m_dSongDuration);
        QCOMPARE(Text(w.zoomText), QString("Zoom: All"));
        const double before = w.m_dZoomSeconds;
        // -5 is a marker that any zoom handler would overwrite; the saved value is put back
        // afterwards.
        w.m_dZoomSeconds = -5.0;
        w.ZoomAll(); // already at the maximum: no handler runs
        QCOMPARE(w.m_dZoomSeconds, -5.0);
        w.m_dZoomSeconds = before;
    }

    void floatButtonAndCentre() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        OpenSong(w, m_csSong);
        CChartCtrl* chart = w.mcChartCtrl;
        QObject* button = w.qmlObject("floatButton");
        QVERIFY(button);
        // The float button starts in pos2, the state the second click below maps to page mode, 0.
        QCOMPARE(button->property("state").toString(), QString("pos2"));
        w.zoomSlider->setProperty("value", 10.0);
        // Play line at 100 s with a 10 s zoom: after the switch to scroll mode the view starts 5 s
        // earlier, at 95,000 ms.
        chart->SetPlayPosition(100.0, CCC_PLAYPOS_REFRESH);

        button->setProperty("state", "pos1"); // as a click leaves it
        w.on_floatButton_clicked();
        QCOMPARE(w.m_nWaveDisplayMode, 1);
        QCOMPARE(chart->GetWaveDisplayMode(), CCC_WAVEDISPLAY_SCROLL);
        QCOMPARE(w.m_pBottomAxis->m_dMin, 95000.0); // centred on the play line
        QVERIFY(std::abs(w.GetWaveDisplayCenterTimePosition() - 100.0) < 0.1);

        button->setProperty("state", "pos2");
        w.on_floatButton_clicked();
        QCOMPARE(w.m_nWaveDisplayMode, 0);
        QCOMPARE(chart->GetWaveDisplayMode(), CCC_WAVEDISPLAY_PAGE);

        // Centre times outside the song are clamped to its ends.
        chart->SetZoom(10.0, true, -20.0); // the middle lies before the song
        QCOMPARE(w.GetWaveDisplayCenterTimePosition(), 0.0);
        chart->SetZoom(10.0, true, 400.0); // and after its end
        QCOMPARE(w.GetWaveDisplayCenterTimePosition(), w.m_dSongDuration);
    }

    void viewFollowsItsFrameOnResize() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QTRY_VERIFY(w.isVisible());
        // The wait lets layout reach the chart; its offscreen image must then match the new widget
        // size exactly.
        const QSize before = w.mcChartCtrl->size();
        w.resize(w.width() + 120, w.height() + 60);
        QTRY_VERIFY(w.mcChartCtrl->size() != before);
        QCOMPARE(w.mcChartCtrl->GetOffscreenImage().size(), w.mcChartCtrl->size());
    }
};

QTEST_MAIN(TestWaveViewWindow)
#include "tst_waveviewwindow.moc"
