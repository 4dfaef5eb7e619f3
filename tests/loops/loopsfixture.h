#pragma once
// A main window with a generated 30-second song open in the engine, set up the way
// the open flow leaves it (undo set, view, sliders), and a pointer that drives the
// waveform view through the window system: the cursor moves, presses and releases
// reach the view or the window's mouse grab just as a user's would.

#include "app/quavoro3dlg.h"
#include "audiotestutil.h"
#include "base/globals.h"
#include "engine/audiostats.h"
#include "engine/diracbass.h"
#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/chartserie.h"

#include <QCursor>
#include <QMenu>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace loopstest {

constexpr int kRate = 8000;
constexpr double kSongSeconds = 30.0;

inline bool WriteSong(const QString& path) {
    std::vector<float> left = testaudio::Tone(220.0, kSongSeconds, kRate, 0.5);
    const std::vector<float> right = testaudio::Tone(330.0, kSongSeconds, kRate, 0.25);
    return testaudio::WriteWav(path.toStdString(), kRate, 2, testaudio::Interleave({left, right}));
}

// What the open flow does once the engine holds the song; the undo set starts in
// undoFolder with step 0.
inline bool OpenSong(CQuavoro3Dlg& w, const QString& path, const QString& undoFolder) {
    if (w.m_pcdbPlayer->OpenAudioFileInternal(path.toUtf8().constData(), w.m_nDiracQuality,
                                              w.m_nDiracLambda) != 0)
        return false;
    QString p0, w0;
    if (!w.m_cAppFilePaths.GetUndoFirstPathFilenameExtension(undoFolder, p0, w0))
        return false;
    QFile::copy(path, w0);
    w.m_cAppFilePaths.SetAudioCopyPathFilenameExtension(undoFolder + "/song-Copy.wav");
    w.m_cAppFilePaths.SetProjectPathFilenameExtension(undoFolder + "/Untitled.qvp");
    w.positionSlider->setProperty("maximum",
                                  double(w.m_pcdbPlayer->GetTrueSourceDurationBytes() / 100));
    w.m_dSongDuration = w.m_pcdbPlayer->GetTrueSourceDurationSeconds();
    w.m_nChannels = 2;
    std::free(w.m_psPeaksLeft);
    std::free(w.m_psPeaksRight);
    w.m_psPeaksLeft = w.m_psPeaksRight = nullptr;
    if (!GetAudioPeakData(0, w.m_pcdbPlayer->m_pInfo->hsSource, 2, kRate, &w.m_psPeaksLeft,
                          &w.m_psPeaksRight, &w.m_nPeakCount))
        return false;
    CChartCtrl* chart = w.mcChartCtrl;
    chart->EnableRefresh(false);
    chart->ClearMarkersAndLoops(false, true, true);
    chart->SetAudioDuration(w.m_dSongDuration);
    std::vector<int> x(static_cast<size_t>(w.m_nPeakCount));
    for (int i = 0; i < w.m_nPeakCount; ++i)
        x[size_t(i)] = i / 2;
    w.m_pLeftAxis->SetWaveformDisplayChannelCount(2);
    w.m_pBottomAxis->SetWaveformDisplayChannelCount(2);
    w.m_pBottomAxis->SetMinMax(0, w.m_nPeakCount / 2);
    w.m_pLeftChannelSerie->SetPoints(x.data(), w.m_psPeaksLeft, unsigned(w.m_nPeakCount), 2);
    w.m_pRightChannelSerie->SetPoints(x.data(), w.m_psPeaksRight, unsigned(w.m_nPeakCount), 2);
    chart->UndoPanZoom();
    w.m_dZoomSeconds = -1.0;
    chart->SetZoom(-1.0, false, 0.0);
    w.zoomSlider->setProperty("maximum", w.m_dSongDuration);
    w.zoomSlider->setProperty("value", w.m_dSongDuration);
    w.RefreshPositionIndicators(CCC_PLAYPOS_LEFT, 0);
    w.m_nCurrentLoop = -1;
    chart->EnableRefresh(true);
    chart->RefreshCtrl(false);
    w.SetGUIStates();
    return true;
}

// Number of undo steps recorded so far (step 0 is the opened song).
// The generated 30-second song shared by a test class, opened into each window in a
// fresh undo folder.
class SongFixture {
public:
    bool prepare() {
        g_argc = 0;
        g_argv = nullptr;
        return m_dir.isValid() && WriteSong(m_dir.filePath("song.wav"));
    }
    // Waits for the start-up, then opens the song.
    bool open(CQuavoro3Dlg& w) {
        if (!QTest::qWaitFor([&] { return w.isVisible(); }))
            return false;
        m_undo = std::make_unique<QTemporaryDir>();
        return OpenSong(w, m_dir.filePath("song.wav"), m_undo->path());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_undo;
};

inline int UndoSteps(const CQuavoro3Dlg& w) {
    return w.m_cAppFilePaths.UndoFileName().GetLastUndoNumber();
}

// Puts the play position (the position slider) at a time.
inline void SetPlayPosition(CQuavoro3Dlg& w, double seconds) {
    w.RefreshPositionIndicators(CCC_PLAYPOS_REFRESH, w.m_pcdbPlayer->GetBytesFromSeconds(seconds));
}

// The window resizes itself once, 2 s after its start-up, and a resize of the view
// returns its axes from a zoom or scroll. A test that zooms and then works through the
// pointer waits for that resize first: on a slow machine it would land in between.
inline bool WaitForStartUpResize(CQuavoro3Dlg& w) {
    return QTest::qWaitFor([&w] { return w.geometryFixCount() > 0; }, 60000);
}

// Drives the waveform view with the window system's mouse.
class Pointer {
public:
    explicit Pointer(CQuavoro3Dlg& w) : m_w(w) {}

    CChartCtrl* view() const { return m_w.mcChartCtrl; }
    QRect plot() const { return view()->GetPlottingRect(); }
    // The view's x of a time in seconds.
    int x(double seconds) const {
        return int(m_w.m_pBottomAxis->ValueToScreen(seconds * 1000.0 + 0.5));
    }
    // The time under a view x, as the handlers compute it.
    double time(int x) const { return m_w.m_pBottomAxis->ScreenToValue(x) / 1000.0; }
    int plotY() const { return (plot().top() + plot().bottom()) / 2; }
    // In the strip above the plot, above the loop flags: marker flags only.
    int markerY() const { return 10; }
    // In the strip above the plot, low enough for loop flags.
    int loopFlagY() const { return plot().top() - 3; }
    int timeStripY() const { return plot().bottom() + 3; }

    void moveTo(QPoint pt) {
        const QPoint global = view()->mapToGlobal(pt);
        // Setting the cursor where it already is reports no move.
        if (QCursor::pos() == global) {
            QCursor::setPos(global + QPoint(1, 0));
            QCoreApplication::processEvents();
        }
        QCursor::setPos(global);
        QCoreApplication::processEvents();
    }
    // Lets go of the left button at the window system when a test ended a gesture in
    // another way, so that the next moves carry no button.
    void letGo() {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }
    // Puts the cursor at pt; a move is reported only when it was elsewhere.
    void place(QPoint pt) {
        QCursor::setPos(view()->mapToGlobal(pt));
        QCoreApplication::processEvents();
    }
    void press(QPoint pt, Qt::MouseButton button = Qt::LeftButton) {
        place(pt);
        QTest::mousePress(window(), button, Qt::NoModifier, toWindow(pt));
    }
    void release(QPoint pt, Qt::MouseButton button = Qt::LeftButton) {
        place(pt);
        QTest::mouseRelease(window(), button, Qt::NoModifier, toWindow(pt));
    }
    void click(QPoint pt, Qt::MouseButton button = Qt::LeftButton) {
        press(pt, button);
        release(pt, button);
    }

private:
    QWindow* window() const { return m_w.windowHandle(); }
    QPoint toWindow(QPoint pt) const { return view()->mapTo(&m_w, pt); }
    CQuavoro3Dlg& m_w;
};

// Runs f on the next popup menu or modal dialog of type T that opens.
template <typename T> class WhenShown : public QObject {
public:
    explicit WhenShown(std::function<void(T*)> f) : m_f(std::move(f)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* pWidget = QApplication::activePopupWidget();
            if (!pWidget)
                pWidget = QApplication::activeModalWidget();
            auto* t = qobject_cast<T*>(pWidget);
            if (!t || !t->isVisible())
                return;
            ++shown;
            m_f(t);
            if (once)
                m_timer.stop();
        });
        m_timer.start(20);
    }
    int shown = 0;
    bool once = true;

private:
    std::function<void(T*)> m_f;
    QTimer m_timer;
};

} // namespace loopstest
