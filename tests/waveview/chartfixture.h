/*
 * Builds a waveform chart and loads synthetic peak songs into it, so tests can read the rendered
 * offscreen image pixel by pixel. MakeSong fills a PeakSong from amplitude functions.
 * ChartFixture's constructor creates both axes and both line series while refresh is switched off.
 * Open hands a song's arrays to the series and resets zoom, play position and markers. Plot,
 * Image, Pixel, XOf and HasColourInColumn read the drawing back. SendMouse delivers a synthetic
 * mouse event to any widget, and EventLog keeps the events in its type range that reach it.
 */
#pragma once
// A waveform view configured as the main window's start-up does, and songs made of
// generated peak arrays handed to it as the open flow does.

#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/chartgrid.h"
#include "waveview/chartscrollbar.h"
#include "waveview/chartserie.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVariant>

#include <cmath>
#include <functional>
#include <vector>

// Peak arrays: per channel 16-bit (max, min) pairs, one pair per millisecond.
struct PeakSong {
    // Interleaved as peak, negated peak: element 2*ms holds the maximum and 2*ms+1 the minimum, so
    // the size is twice the milliseconds.
    std::vector<short> left;
    // Stays empty for a mono song; Open reads it only when channels is 2.
    std::vector<short> right;
    int channels = 2;
    // Counts array elements, not milliseconds: a 3000 ms song gives 6000.
    int Count() const { return int(left.size()); }
    // Halves the element count to get milliseconds, then divides: 6000 elements are 3000 ms, which
    // is 3.0 s; integer division drops an odd trailing element.
    double Seconds() const { return (left.size() / 2) / 1000.0; }
};

// amplitude(ms) in 0..1 for each channel; the pair is (+a, -a) of full scale.
inline PeakSong MakeSong(int nMilliseconds, const std::function<double(int)>& leftAmp,
                         const std::function<double(int)>& rightAmp, int nChannels = 2) {
    PeakSong song;
    song.channels = nChannels;
    song.left.resize(size_t(nMilliseconds) * 2);
    if (nChannels == 2)
        song.right.resize(size_t(nMilliseconds) * 2);
    for (int ms = 0; ms < nMilliseconds; ++ms) {
        // Full scale is 32767 and lround rounds halves away from zero: amplitude 1.0 gives 32767,
        // and 0.5 gives lround(16383.5) = 16384. The 0..1 range keeps the product inside a short.
        const short l = short(std::lround(leftAmp(ms) * 32767.0));
        song.left[2 * ms] = l;
        song.left[2 * ms + 1] = short(-l);
        if (nChannels == 2) {
            const short r = short(std::lround(rightAmp(ms) * 32767.0));
            song.right[2 * ms] = r;
            song.right[2 * ms + 1] = short(-r);
        }
    }
    return song;
}

struct ChartFixture {
    CChartCtrl* chart = nullptr;
    CChartStandardAxis* bottom = nullptr;
    CChartStandardAxis* left = nullptr;
    CChartLineSerie* leftSerie = nullptr;
    CChartLineSerie* rightSerie = nullptr;

    explicit ChartFixture(int nWidth = 1000, int nHeight = 400, QWidget* pReceiver = nullptr) {
        chart = new CChartCtrl(nullptr, nullptr);
        chart->setParent(pReceiver);
        chart->resize(nWidth, nHeight);
        chart->show(); // delivers the pending resize: the image takes the size
        // Refresh stays off for the whole setup and is switched back on only after the series and
        // the play position are in place.
        chart->EnableRefresh(false);
        chart->m_rgbBackground = 0xffbad2ed;
        chart->RefreshCtrl(false);
        bottom = chart->CreateStandardAxis(BottomAxis);
        bottom->SetUseDecimalTimeValues(true);
        // This is the limit that the panning test shows widening a 200 ms window to 500 ms.
        bottom->m_dZoomLimit = 500.0;
        chart->SetMarkerAxis(bottom);
        chart->SetLoopAxis(bottom);
        left = chart->CreateStandardAxis(LeftAxis);
        left->m_bZoomEnabled = false;
        // Full scale is ±65536, with ticks every 16384, which gives nine ticks; their labels
        // depend on the channel count set next.
        left->SetMinMax(-65536.0, 65536.0);
        left->SetTickIncrement(false, 16384.0);
        left->SetWaveformDisplayChannelCount(2);
        leftSerie = chart->CreateLineSerie(-1, false, false);
        rightSerie = chart->CreateLineSerie(1, false, false);
        leftSerie->SetSeriesOrdering(PointsUnordered);
        leftSerie->SetColor(0xff8000ff);
        rightSerie->SetSeriesOrdering(PointsUnordered);
        rightSerie->SetColor(0xff4000ff);
        chart->SetPlayPosition(0.0, CCC_PLAYPOS_LEFT);
        chart->EnableRefresh(true);
        chart->UpdateLoopValuesAtPosition(0.0, 0, 10000, 0, QString());
    }
    ~ChartFixture() { delete chart; }

    void Open(const PeakSong& song) {
        chart->EnableRefresh(false);
        chart->ClearMarkersAndLoops(true, true, true);
        // Both series are emptied before the new arrays arrive, so a mono song opened after a
        // stereo one leaves no old right channel behind.
        leftSerie->SetPoints(nullptr, nullptr, 0, 0);
        rightSerie->SetPoints(nullptr, nullptr, 0, 0);
        const int n = song.Count();
        // Each element gets its millisecond as x = i/2, so a 3000 ms song has x =
        // 0,0,1,1,...,2999,2999, and the time axis then spans 0 to 3000.
        std::vector<int> x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            x[size_t(i)] = i / 2;
        left->SetWaveformDisplayChannelCount(song.channels);
        bottom->SetWaveformDisplayChannelCount(song.channels);
        bottom->SetMinMax(0, n / 2);
        leftSerie->SetPoints(x.data(), song.left.data(), unsigned(n), song.channels);
        if (song.channels == 2)
            rightSerie->SetPoints(x.data(), song.right.data(), unsigned(n), 2);
        chart->UndoPanZoom();
        chart->SetAudioDuration(song.Seconds());
        chart->SetZoom(-1.0, false, 0.0);
        chart->SetPlayPosition(0.0, CCC_PLAYPOS_LEFT);
        chart->ClearMarkersAndLoops(true, true, false);
        chart->EnableRefresh(true);
    }

    QRect Plot() const { return chart->GetPlottingRect(); }
    const QImage& Image() const { return chart->GetOffscreenImage(); }
    QRgb Pixel(int x, int y) const { return Image().pixel(x, y); }
    // Converts seconds to axis milliseconds plus half a millisecond, the same offset the
    // round-trip test uses, so 1.5 s is looked up at 1500.5.
    int XOf(double dSeconds) const { return int(bottom->ValueToScreen(dSeconds * 1000.0 + 0.5)); }
    // Scans rows yFrom to yTo inclusive for an exact ARGB match and returns on the first hit.
    bool HasColourInColumn(int x, QRgb rgb, int yFrom, int yTo) const {
        for (int y = yFrom; y <= yTo; ++y) {
            if (Pixel(x, y) == rgb)
                return true;
        }
        return false;
    }
};

// Records the forwarded mouse events; its "capturing" property silences the view.
class EventLog : public QWidget {
public:
    struct Entry {
        int type;
        QPointF pos;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    std::vector<Entry> entries;

    bool event(QEvent* e) override {
        // Events with types in the inclusive range 3000..3004 are recorded and then accepted by
        // returning true; the cast assumes those types carry a QMouseEvent. All other events go on
        // to QWidget::event.
        if (e->type() >= 3000 && e->type() <= 3004) {
            auto* m = static_cast<QMouseEvent*>(e);
            entries.push_back({int(e->type()), m->position(), m->button(), m->modifiers()});
            return true;
        }
        return QWidget::event(e);
    }
    // Only the types, in arrival order, for comparing event sequences.
    std::vector<int> Types() const {
        std::vector<int> types;
        for (const Entry& e : entries)
            types.push_back(e.type);
        return types;
    }
};

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::KeyboardModifiers modifiers) {
    // A release reports no buttons still held, and every other type reports the one button, which
    // matches what Qt delivers.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
    // sendEvent is synchronous, so the receiver has handled the event before SendMouse returns.
    QCoreApplication::sendEvent(w, &event);
}
