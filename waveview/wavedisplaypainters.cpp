/*
 * Two painters draw the marker and loop models onto a QPainter handed in at each redraw, mapping
 * seconds through a shared CChartAxis, and draw nothing until SetAxis has given them one. They
 * save and restore the pen, brush and font they change but replace the clip. The loop painter
 * walks every slot: complete loops get start and end edges in their own colours plus an inverted
 * tint between them, and the pending slot draws its set edge in a third colour. DrawLoopDetails
 * lays out the text from DetailLines over a blank from DetailBlank.
 */
#include "waveview/wavedisplaypainters.h"

#include "waveview/chartaxis.h"
#include "waveview/rasterdirect.h"
#include "waveview/wavedisplayloops.h"
#include "waveview/wavedisplaymarkers.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>

namespace {
QPen SolidPen(QRgb rgb) {
    return QPen(QBrush(QColor::fromRgba(rgb)), 1, Qt::SolidLine);
}

long TimeToScreen(const CChartAxis* pAxis, double dSeconds) {
    // The axis works in milliseconds: 1.5 s is passed as 1500.5.
    return pAxis->ValueToScreen(dSeconds * 1000.0 + 0.5);
}

QString Format(const char* pszFormat, double dValue) {
    return QString::asprintf(pszFormat, dValue);
}

constexpr QRgb kViewBackground = 0xffbad2ed;
} // namespace

CWaveDisplayMarkersPainter::CWaveDisplayMarkersPainter()
    : m_penFlag(SolidPen(0xff0000ff)), m_brushFlag(QColor::fromRgba(0xff0000ff)),
      m_fontLabel(QApplication::font().family()) {
    m_fontLabel.setPixelSize(9);
}

void CWaveDisplayMarkersPainter::DrawAllMarkers(const CWaveDisplayMarkers& markers,
                                                QPainter* pPainter, QRect rcPlot) {
    if (!m_pAxis || markers.GetMarkerCount() == 0)
        return;
    const QPen penOld = pPainter->pen();
    const QBrush brushOld = pPainter->brush();
    const QFont fontOld = pPainter->font();
    pPainter->setPen(m_penFlag);
    pPainter->setBrush(m_brushFlag);
    pPainter->setFont(m_fontLabel);
    // The plot's right and bottom serve as width and height: the clip reaches past the
    // plot to the right and below it.
    pPainter->setClipRect(QRect(rcPlot.left(), rcPlot.top() - 45, rcPlot.right(), rcPlot.bottom()),
                          Qt::ReplaceClip);
    for (int i = 0; i < markers.GetMarkerCount(); ++i) {
        const int x = int(TimeToScreen(m_pAxis, markers.GetMarkerPosition(i)));
        // Strictly inside: a marker exactly on the plot's left or right edge is not drawn.
        if (x <= rcPlot.left() || x >= rcPlot.right())
            continue;
        // A downward triangle 8 px wide, its tip 23 px and its base 30 px above the plot; the
        // label baseline 33 px up sits just above it.
        const QPolygon flag({QPoint(x, rcPlot.top() - 23), QPoint(x - 4, rcPlot.top() - 30),
                             QPoint(x + 4, rcPlot.top() - 30)});
        pPainter->drawPolygon(flag, Qt::OddEvenFill);
        // The label gets its own pen, and the flag pen is put back for the next marker's polygon.
        const QPen penFlag = pPainter->pen();
        pPainter->setPen(QColor::fromRgba(0xff0000ff));
        pPainter->drawText(QPoint(x - 4, rcPlot.top() - 33),
                           markers.GetMarkerPointer(i)->m_csLabel);
        pPainter->setPen(penFlag);
    }
    pPainter->setBrush(brushOld);
    pPainter->setPen(penOld);
    pPainter->setFont(fontOld);
}

CWaveDisplayLoopsPainter::CWaveDisplayLoopsPainter()
    : m_fontLabel(QApplication::font()), m_brushRegion(QColor::fromRgba(0xffdcdcdc)) {
    // Index 0 is the start edge, 1 the end edge and 2 the pending loop, matching nStyle below.
    const QRgb rgbEdge[3] = {0xff006200, 0xffff0000, 0xffefdb1b};
    for (int i = 0; i < 3; ++i) {
        m_penEdge[i] = SolidPen(rgbEdge[i]);
        m_brushEdge[i] = QBrush(QColor::fromRgba(rgbEdge[i]));
    }
}

void CWaveDisplayLoopsPainter::DrawAllLoops(const CWaveDisplayLoops& loops, QPainter* pPainter,
                                            QRect& rcPlot) {
    if (!m_pAxis)
        return;
    const int T = rcPlot.top();
    const int B = rcPlot.bottom();
    const int nSlots = loops.GetSlotCount();
    const QFont fontOld = pPainter->font();
    pPainter->setFont(m_fontLabel);
    // The 34 px above the plot hold the 7 px edge flags and the labels whose baseline is 11 px up.
    pPainter->setClipRect(QRect(rcPlot.left(), T - 34, rcPlot.right(), B), Qt::ReplaceClip);
    pPainter->setBackgroundMode(Qt::OpaqueMode);
    pPainter->setBackground(QBrush(QColor::fromRgba(kViewBackground)));

    for (int i = 0; i < nSlots; ++i) {
        // Slots below the loop count are complete; the only slot past them is the pending one.
        const bool bComplete = i < loops.GetLoopCount();
        const double dEdges[2] = {loops.GetStartPosition(i), loops.GetEndPosition(i)};
        int x[2] = {0, 0};
        int nDrawn = 0;
        for (int nEdge = 0; nEdge < 2; ++nEdge) {
            // Unset edges are -1 and skipped, so a pending slot with one edge draws one line and
            // no region.
            if (dEdges[nEdge] < 0.0)
                continue;
            const int nStyle = bComplete ? nEdge : 2;
            x[nEdge] = int(TimeToScreen(m_pAxis, dEdges[nEdge]));
            const QPen penOld = pPainter->pen();
            const QBrush brushOld = pPainter->brush();
            pPainter->setPen(m_penEdge[nStyle]);
            pPainter->setBrush(m_brushEdge[nStyle]);
            pPainter->drawLine(x[nEdge], T, x[nEdge], B);
            const QPolygon flag(
                {QPoint(x[nEdge], T), QPoint(x[nEdge] - 4, T - 7), QPoint(x[nEdge] + 4, T - 7)});
            pPainter->drawPolygon(flag, Qt::OddEvenFill);
            // Only the start edge carries the label, so a slot with only its end set shows no
            // label.
            if (nEdge == 0) {
                pPainter->setPen(QColor::fromRgba(0xff000000));
                // The opaque background lays the view's colour under the label.
                pPainter->drawText(QPoint(x[nEdge] - 4, T - 11),
                                   loops.GetSlotPointer(i)->m_csLabel);
            }
            pPainter->setPen(penOld);
            pPainter->setBrush(brushOld);
            ++nDrawn;
        }
        if (nDrawn == 2) {
            const QPen penOld = pPainter->pen();
            const QBrush brushOld = pPainter->brush();
            const QPainter::CompositionMode modeOld = pPainter->compositionMode();
            // Inverting tint: the waveform stays readable inside the loop. Fill only,
            // so every pixel is inverted once and the edge lines keep their colours.
            pPainter->setPen(Qt::NoPen);
            pPainter->setBrush(m_brushRegion);
            pPainter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            // Starting one pixel right of the start line leaves that line untouched: with edges at
            // x 100 and 200 the fill covers columns 101..199, and the height B - T + 1 takes in
            // both the top and bottom rows.
            const int nLeft = x[0] + 1;
            const QRect rcRegion(nLeft, T, std::abs(x[1] - nLeft), B - T + 1);
            // When the direct fill reports false, the same rectangle is filled through the painter
            // using the raster operation set above.
            if (!FillNotSourceXorDirect(pPainter, rcRegion, m_brushRegion.color().rgba()))
                pPainter->drawRect(rcRegion);
            pPainter->setCompositionMode(modeOld);
            pPainter->setPen(penOld);
            pPainter->setBrush(brushOld);
        }
    }
    pPainter->setFont(fontOld);
}

QStringList CWaveDisplayLoopsPainter::DetailLines(const CWaveDisplayLoop& loop) {
    QStringList lines;
    lines << loop.m_csLabel + QStringLiteral(" - details:");
    lines << QStringLiteral(" ");
    // Hundredths become units: a pitch of 150 shows "1.50" and a tempo of 10000 shows "100.00".
    lines << Format("      Pitch: %.2f", loop.m_nPitch / 100.0);
    lines << Format("      Tempo: %.2f", loop.m_nTempo / 100.0);
    if (loop.m_nRepeatCount == -1)
        lines << QStringLiteral("      Count: infinite");
    else
        lines << QString::asprintf("      Count: %d", loop.m_nRepeatCount);
    lines << QString::asprintf("      Delay: %d", loop.m_nDelay);
    lines << QStringLiteral(" ");
    return lines;
}

QString CWaveDisplayLoopsPainter::DetailBlank(const QStringList& lines) {
    qsizetype nLongest = 0;
    for (const QString& line : lines)
        nLongest = std::max(nLongest, line.size());
    // The cast truncates: a longest line of 20 characters gives m = 17 and a blank of 34 spaces.
    const int m = static_cast<int>(nLongest * 0.85);
    return QString(2 * m, QLatin1Char(' '));
}

void CWaveDisplayLoopsPainter::DrawLoopDetails(const CWaveDisplayLoops& loops, QPainter* pPainter,
                                               QRect rcPlot, int nIndex) {
    // Any slot may be shown, the pending one included.
    if (!m_pAxis || nIndex < 0 || nIndex >= loops.GetSlotCount())
        return;
    const CWaveDisplayLoop* pLoop = loops.GetSlotPointer(nIndex);
    const int xs = int(TimeToScreen(m_pAxis, pLoop->m_dStart));
    const QFont fontOld = pPainter->font();
    pPainter->setFont(m_fontLabel);
    pPainter->setClipRegion(
        QRegion(QRect(rcPlot.left(), rcPlot.top() - 17, rcPlot.right(), rcPlot.bottom() + 17)),
        Qt::ReplaceClip);
    // Opaque white background: each drawn string gets a white box behind it over the waveform.
    pPainter->setBackgroundMode(Qt::OpaqueMode);
    pPainter->setBackground(QBrush(QColor::fromRgba(0xffffffff)));
    const QStringList lines = DetailLines(*pLoop);
    const QString csBlank = DetailBlank(lines);
    for (int k = 0; k < lines.size(); ++k) {
        // 16 px per line, the first baseline 4 px above the plot top.
        const QPoint pt(xs + 13, rcPlot.top() - 4 + 16 * k);
        // The wider blank goes first at the same point so its white box lies under the whole line,
        // then the text is drawn over it.
        pPainter->drawText(pt, csBlank);
        pPainter->drawText(pt, lines[k]);
    }
    pPainter->setFont(fontOld);
}
