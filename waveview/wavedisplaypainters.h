#pragma once
// Drawing of the marker and loop models into the view's off-screen image: marker
// flags and labels, loop edges, flags, labels, tinted regions and the details box.
// The models stay free of painting; the view holds one painter of each and gives it
// the model at every redraw. Positions map through the time axis (milliseconds).
// GUI thread only; the axis is not owned.

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QStringList>

class CChartAxis;
class CWaveDisplayLoop;
class CWaveDisplayLoops;
class CWaveDisplayMarkers;
class QPainter;

class CWaveDisplayMarkersPainter {
public:
    CWaveDisplayMarkersPainter();

    void SetAxis(CChartAxis* pAxis) { m_pAxis = pAxis; }
    CChartAxis* GetAxis() const { return m_pAxis; }
    // Flags and labels in the strip above the plot; leaves its clip set.
    void DrawAllMarkers(const CWaveDisplayMarkers& markers, QPainter* pPainter, QRect rcPlot);

private:
    CChartAxis* m_pAxis = nullptr;
    QPen m_penFlag;
    QBrush m_brushFlag;
    QFont m_fontLabel;
};

class CWaveDisplayLoopsPainter {
public:
    CWaveDisplayLoopsPainter();

    void SetAxis(CChartAxis* pAxis) { m_pAxis = pAxis; }
    CChartAxis* GetAxis() const { return m_pAxis; }
    // Every loop and the pending one; leaves its clip, the opaque background mode and
    // its background in force.
    void DrawAllLoops(const CWaveDisplayLoops& loops, QPainter* pPainter, QRect& rcPlot);
    // The details box of slot nIndex right of its start flag.
    void DrawLoopDetails(const CWaveDisplayLoops& loops, QPainter* pPainter, QRect rcPlot,
                         int nIndex);

    // The seven lines of a loop's details box.
    static QStringList DetailLines(const CWaveDisplayLoop& loop);
    // The blank drawn under each line: two spaces per 0.85 characters of the longest.
    static QString DetailBlank(const QStringList& lines);

private:
    CChartAxis* m_pAxis = nullptr;
    QPen m_penEdge[3]; // start edge, end edge, pending loop
    QBrush m_brushEdge[3];
    QFont m_fontLabel;
    QBrush m_brushRegion; // tint of the region between a loop's edges
};
