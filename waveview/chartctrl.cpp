// Waveform view: construction, the off-screen drawing and its redraw counter, the
// axis and series registries, and the marker, loop and master-value operations.
#include "waveview/chartctrl.h"

#include "waveview/chartaxis.h"
#include "waveview/chartserie.h"
#include "waveview/rasterdirect.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

CPropertiesBitmap::~CPropertiesBitmap() = default;

// The off-screen image starts at the widget's size at construction and is filled transparent;
// resizeEvent replaces it. Highlight points of -1 mean no highlight, because DrawChart draws one
// only when both ends are non-negative. Mouse tracking delivers move events even with no button
// held.
CChartCtrl::CChartCtrl(QWidget* pParent, CPropertiesBitmap* pBitmap)
    : QWidget(pParent), m_pPropertiesBitmap(pBitmap),
      m_imgOffscreen(size(), QImage::Format_ARGB32_Premultiplied) {
    m_imgOffscreen.fill(0);
    SetWaveDisplayMode(CCC_WAVEDISPLAY_PAGE);
    SetHighlightPoints(-1, -1);
    m_brushHighlight = QBrush(QColor::fromRgba(0x640000ff), Qt::SolidPattern);
    m_penHighlightEdge = QPen(QBrush(QColor::fromRgba(0xff00ff00)), 1, Qt::SolidLine);
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
}

// Deletes the series and axes the view owns; each axis deletes its own grid and scroll bar. An
// override cursor this view set is removed, since it stays in force application-wide otherwise.
CChartCtrl::~CChartCtrl() {
    for (auto& entry : m_mapSeries)
        delete entry.second;
    m_mapSeries.clear();
    for (CChartAxis*& pAxis : m_pAxes) {
        delete pAxis;
        pAxis = nullptr;
    }
    if (m_bOverrideCursorSet)
        QGuiApplication::restoreOverrideCursor();
}

// Only stores the receiver; the widget's Qt parent is not changed here.
void CChartCtrl::setParent(QWidget* pReceiver) {
    m_pReceiver = pReceiver;
}

// ---------------------------------------------------------------------------
// Drawing

void CChartCtrl::EnableRefresh(bool bEnable) {
    // Drawing runs only while the counter is at least 1, so every EnableRefresh(false) needs a
    // matching EnableRefresh(true). A RefreshCtrl asked for in between is remembered and done
    // once, when the counter gets back to 1 or more.
    m_nRefreshEnable += bEnable ? 1 : -1;
    if (m_nRefreshEnable >= 1 && m_bRefreshPending) {
        m_bRefreshPending = false;
        RefreshCtrl(false);
    }
}

// Redraws the whole off-screen image: background, then axes, series and overlays, then moves the
// scroll bars to the new plot. update only schedules the widget repaint, which copies from the
// image. m_nDrawCount counts finished drawings.
void CChartCtrl::RefreshCtrl(bool bKeepAxisEnd) {
    if (m_nRefreshEnable <= 0) {
        m_bRefreshPending = true;
        return;
    }
    m_rcPlot = m_imgOffscreen.rect();
    if (m_imgOffscreen.isNull())
        return;
    QPainter painter(&m_imgOffscreen);
    DrawBackground(&painter, m_imgOffscreen.rect());
    DrawChart(bKeepAxisEnd, &painter, m_imgOffscreen.rect());
    for (CChartAxis* pAxis : m_pAxes) {
        if (pAxis)
            pAxis->UpdateScrollBarPos();
    }
    update();
    painter.end();
    ++m_nDrawCount;
}

void CChartCtrl::DrawBackground(QPainter* pPainter, QRect rc) {
    const QBrush brush(QColor::fromRgba(m_rgbBackground));
    pPainter->setBackground(brush);
    pPainter->fillRect(rc, brush);
}

// Seconds are turned into milliseconds for the time axis, with half a millisecond added: 1.25 s
// maps as 1250.5 ms.
int CChartCtrl::TimeToScreen(double dSeconds) const {
    return int(TimeAxis()->ValueToScreen(dSeconds * 1000.0 + 0.5));
}

// Returns without drawing when no axis sits at the time axis position.
void CChartCtrl::DrawChart(bool bKeepAxisEnd, QPainter* pPainter, QRect rc) {
    CChartAxis* pTime = TimeAxis();
    if (!pTime)
        return;
    // The strip above the plot holds the marker and loop flags.
    rc.setTop(rc.top() + 30);
    m_rcPlot = rc;

    // The first pass lets every axis clip the plot by its label margin. The second pass then sizes
    // and draws every axis against the final plot, so an axis sized before another one clipped it
    // does not keep the stale edges.
    for (CChartAxis* pAxis : m_pAxes) {
        if (!pAxis)
            continue;
        pAxis->SetAxisSize(bKeepAxisEnd, rc, m_rcPlot);
        pAxis->Recalculate();
        pAxis->ClipMargin(rc, m_rcPlot, pPainter);
    }
    for (CChartAxis* pAxis : m_pAxes) {
        if (!pAxis)
            continue;
        pAxis->SetAxisSize(bKeepAxisEnd, rc, m_rcPlot);
        pAxis->Recalculate();
        pAxis->Draw(pPainter);
    }

    // Series get the plot grown by one pixel at the right and bottom.
    const QRect rcSeries = m_rcPlot.adjusted(0, 0, 1, 1);
    for (auto& entry : m_mapSeries) {
        entry.second->SetPlottingRect(rcSeries);
        entry.second->DrawAll(pPainter);
    }

    const int nLeft = m_rcPlot.left();
    const int nTop = m_rcPlot.top();
    const int nRight = m_rcPlot.right();
    const int nBottom = m_rcPlot.bottom();
    // Keep the axis line at the plot's left edge visible.
    pPainter->setClipRect(QRect(QPoint(nLeft + 1, nTop), QPoint(nRight, nBottom)),
                          Qt::IntersectClip);

    // The time range uses seconds, like the play position lines further down.
    if (m_dHighlightStart >= 0 && m_dHighlightEnd >= 0) {
        const int xs = TimeToScreen(m_dHighlightStart);
        const int xe = TimeToScreen(m_dHighlightEnd);
        const QPen penOld = pPainter->pen();
        const QBrush brushOld = pPainter->brush();
        const QPainter::CompositionMode modeOld = pPainter->compositionMode();
        pPainter->setBrush(m_brushHighlight);
        // Inverts what lies under the section instead of covering it; fill only, so
        // no pixel is inverted twice (an outline over the fill would undo it).
        pPainter->setPen(Qt::NoPen);
        pPainter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        const QRect rcHighlight(QPoint(xs, nTop + 1), QPoint(xe, nBottom));
        // When the direct fill does not take over, the painter draws the same rectangle itself,
        // using the composition mode set above.
        if (!FillNotSourceXorDirect(pPainter, rcHighlight, m_brushHighlight.color().rgba()))
            pPainter->drawRect(rcHighlight);
        // The edge lines come after the mode is restored, so they are plain lines and not
        // inversions.
        pPainter->setCompositionMode(modeOld);
        pPainter->setPen(m_penHighlightEdge);
        pPainter->drawLine(xs, nTop + 1, xs, nBottom);
        pPainter->drawLine(xe, nTop + 1, xe, nBottom);
        pPainter->setPen(penOld);
        pPainter->setBrush(brushOld);
    }

    // Markers and loops come after the highlight, so they are drawn over it.
    m_cMarkersPainter.DrawAllMarkers(m_cWaveDisplayMarkers, pPainter, m_rcPlot);
    m_cLoopsPainter.DrawAllLoops(m_cWaveDisplayLoops, pPainter, m_rcPlot);

    // Loop details are drawn after the play line, so while they show, the line is not the last
    // thing drawn and its column is not saved.
    const bool bLoopDetails = m_pNearestObject && m_pNearestObject->nType == CCC_NEAREST_LOOP &&
                              m_pNearestObject->nSubItem == 0;
    {
        const QPen penOld = pPainter->pen();
        pPainter->setPen(QPen(QBrush(QColor::fromRgba(0xffffffff)), 1, Qt::SolidLine));
        // In scroll mode the line stays at the plot's centre; in page mode it follows the play
        // position.
        const int x = m_nDisplayMode == CCC_WAVEDISPLAY_SCROLL
                          ? nLeft + (nRight - nLeft) / 2
                          : int(pTime->ValueToScreen(m_dPlayPosition));
        // Cleared on every drawing; only SavePlayLineColumn sets it again, so MovePlayLineOnly
        // works only after a page-mode drawing straight into the off-screen image.
        m_bPlayLineSaved = false;
        // Only a line that ends the drawing can be moved alone later.
        if (!bLoopDetails && pPainter->device() == &m_imgOffscreen &&
            m_nDisplayMode == CCC_WAVEDISPLAY_PAGE) {
            // The line is drawn under the axes' clip as well as the plot's.
            m_rgnPlayLineClip =
                pPainter->hasClipping() ? pPainter->clipRegion() : QRegion(m_imgOffscreen.rect());
            // MovePlayLineOnly refuses to move the line alone once the time axis range differs
            // from this.
            m_dPlayLineMin = pTime->m_dMin;
            m_dPlayLineMax = pTime->m_dMax;
            SavePlayLineColumn(x, nTop, nBottom);
        }
        pPainter->drawLine(x, nTop + 1, x, nBottom - 1);
        pPainter->setPen(penOld);
    }

    if (bLoopDetails)
        m_cLoopsPainter.DrawLoopDetails(m_cWaveDisplayLoops, pPainter, m_rcPlot,
                                        m_pNearestObject->nIndex);

    for (auto& entry : m_mapSeries)
        entry.second->DrawLabels(pPainter);

    // Clipping is removed so later drawing on this painter is not limited to the plot.
    pPainter->setClipRect(QRect(), Qt::NoClip);
}

// The first paint builds the image and shows all of it. Later paints copy only the dirty rectangle
// from the image, so nothing is redrawn here.
void CChartCtrl::paintEvent(QPaintEvent* pEvent) {
    QPainter painter(this);
    if (!m_bFirstPaintDone) {
        RefreshCtrl(false);
        m_bFirstPaintDone = true;
        painter.drawImage(0, 0, m_imgOffscreen);
        return;
    }
    const QRect rc = pEvent ? pEvent->rect() : rect();
    painter.drawImage(rc.topLeft(), m_imgOffscreen, rc);
}

// Saves the pixels the line will cover, from just below the plot's top to just above its bottom,
// clipped to the image. When the column lies outside the image the rectangle is empty, so no pixel
// is read and the saved list is empty. Reading a scan line as QRgb needs 32-bit pixels, so any
// other format returns without marking the column saved.
void CChartCtrl::SavePlayLineColumn(int x, int nTop, int nBottom) {
    m_nPlayLineX = x;
    m_vecPlayLineUnder.clear();
    const QRect rcLine =
        QRect(QPoint(x, nTop + 1), QPoint(x, nBottom - 1)).intersected(m_imgOffscreen.rect());
    if (m_imgOffscreen.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    for (int y = rcLine.top(); y <= rcLine.bottom() && !rcLine.isEmpty(); ++y)
        m_vecPlayLineUnder.push_back(
            reinterpret_cast<const QRgb*>(m_imgOffscreen.constScanLine(y))[x]);
    m_bPlayLineSaved = true;
}

// Moves the play line without redrawing the image, and returns false when the caller must redraw
// in full instead. That happens when nothing was saved, drawing is held back or pending, the view
// is not in page mode, the time range changed, or the image is null. When the pixel column is the
// same, nothing is done and the result is true.
bool CChartCtrl::MovePlayLineOnly() {
    CChartAxis* pTime = TimeAxis();
    if (!m_bPlayLineSaved || !pTime || m_nRefreshEnable <= 0 || m_bRefreshPending ||
        m_nDisplayMode != CCC_WAVEDISPLAY_PAGE || pTime->m_dMin != m_dPlayLineMin ||
        pTime->m_dMax != m_dPlayLineMax || m_imgOffscreen.isNull())
        return false;
    const int x = int(pTime->ValueToScreen(m_dPlayPosition));
    const int xOld = m_nPlayLineX;
    if (x == xOld)
        return true;
    const int nTop = m_rcPlot.top(), nBottom = m_rcPlot.bottom();
    // The old column gets back what the line covered.
    const QRect rcOld =
        QRect(QPoint(xOld, nTop + 1), QPoint(xOld, nBottom - 1)).intersected(m_imgOffscreen.rect());
    if (!rcOld.isEmpty()) {
        // A saved column of a different height means the plot changed since it was saved, so the
        // move is left to a full redraw.
        if (size_t(rcOld.height()) != m_vecPlayLineUnder.size())
            return false;
        for (int y = rcOld.top(); y <= rcOld.bottom(); ++y)
            reinterpret_cast<QRgb*>(m_imgOffscreen.scanLine(y))[xOld] =
                m_vecPlayLineUnder[size_t(y - rcOld.top())];
    }
    // The new column is saved before the line covers it, so the next move can restore it.
    SavePlayLineColumn(x, nTop, nBottom);
    {
        QPainter painter(&m_imgOffscreen);
        painter.setClipRegion(m_rgnPlayLineClip);
        painter.setPen(QPen(QBrush(QColor::fromRgba(0xffffffff)), 1, Qt::SolidLine));
        painter.drawLine(x, nTop + 1, x, nBottom - 1);
    }
    // Only the two one-pixel columns, from the plot's top to its bottom, are repainted.
    update(QRect(xOld, nTop, 1, nBottom - nTop + 1));
    update(QRect(x, nTop, 1, nBottom - nTop + 1));
    return true;
}

// The saved column belongs to the old image, so it is dropped before the image is replaced.
void CChartCtrl::resizeEvent(QResizeEvent* pEvent) {
    m_bPlayLineSaved = false;
    QImage image(pEvent->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    m_imgOffscreen = image;
    // One drawing for the axes' return and the new size; the redraw counter ends where
    // it was, so EnableRefresh(false) always holds drawing back.
    EnableRefresh(false);
    UndoPanZoom();
    RefreshCtrl(false);
    EnableRefresh(true);
    QWidget::resizeEvent(pEvent);
}

// ---------------------------------------------------------------------------
// Axes and series

void CChartCtrl::AttachCustomAxis(CChartAxis* pAxis, EAxisPos pos) {
    // Positions outside the four axis slots and null axes are ignored. The parent must be set
    // before CreateScrollBar, which does nothing without one. An axis already in the slot is
    // deleted unless it is the same axis.
    if (pos < LeftAxis || pos > TopAxis || !pAxis)
        return;
    pAxis->SetParent(this);
    pAxis->SetSecondary(pos == RightAxis || pos == TopAxis);
    pAxis->SetHorizontal(pos == BottomAxis || pos == TopAxis);
    pAxis->CreateScrollBar();
    if (m_pAxes[pos] && m_pAxes[pos] != pAxis)
        delete m_pAxes[pos];
    m_pAxes[pos] = pAxis;
}

CChartStandardAxis* CChartCtrl::CreateStandardAxis(EAxisPos pos) {
    auto* pAxis = new CChartStandardAxis;
    AttachCustomAxis(pAxis, pos);
    return pAxis;
}

CChartAxis* CChartCtrl::GetAxis(EAxisPos pos) const {
    return pos >= LeftAxis && pos <= TopAxis ? m_pAxes[pos] : nullptr;
}

void CChartCtrl::AttachCustomSerie(CChartSerie* pSerie, bool bSecondaryHorizAxis,
                                   bool bSecondaryVertAxis) {
    // The colour slot is the count of series before this one modulo 10, so the eleventh series
    // reuses the first colour. The axes may be null when that position has no axis.
    const size_t nColor = m_mapSeries.size() % 10;
    CChartAxis* pHorizontal = bSecondaryHorizAxis ? m_pAxes[TopAxis] : m_pAxes[BottomAxis];
    CChartAxis* pVertical = bSecondaryVertAxis ? m_pAxes[RightAxis] : m_pAxes[LeftAxis];
    if (!pSerie)
        return;
    pSerie->SetPlottingRect(m_rcPlot);
    pSerie->SetColor(pSeriesColorTable[nColor]);
    pSerie->SetHorizontalAxis(pHorizontal);
    pSerie->SetVerticalAxis(pVertical);
    // A different series with the same id is deleted and replaced; re-attaching the same series
    // keeps it.
    auto it = m_mapSeries.find(pSerie->GetSerieId());
    if (it != m_mapSeries.end() && it->second != pSerie)
        delete it->second;
    m_mapSeries[pSerie->GetSerieId()] = pSerie;

    // With drawing held back, RefreshCtrl only marks a redraw as pending. If drawing was enabled
    // before, EnableRefresh(true) then draws once with the series registered.
    EnableRefresh(false);
    if (pVertical) {
        pVertical->RegisterSeries(pSerie);
        pVertical->RefreshAutoAxis();
    }
    if (pHorizontal) {
        pHorizontal->RegisterSeries(pSerie);
        pHorizontal->RefreshAutoAxis();
    }
    RefreshCtrl(false);
    EnableRefresh(true);
}

CChartLineSerie* CChartCtrl::CreateLineSerie(int nChannelOffset, bool bSecondaryHorizAxis,
                                             bool bSecondaryVertAxis) {
    auto* pSerie = new CChartLineSerie(this, nChannelOffset);
    AttachCustomSerie(pSerie, bSecondaryHorizAxis, bSecondaryVertAxis);
    return pSerie;
}

CChartSerie* CChartCtrl::GetSerie(unsigned uId) const {
    auto it = m_mapSeries.find(uId);
    return it == m_mapSeries.end() ? nullptr : it->second;
}

void CChartCtrl::RefreshScreenAutoAxes() {
    for (CChartAxis* pAxis : m_pAxes) {
        if (pAxis)
            pAxis->RefreshScreenAutoAxis();
    }
}

// ---------------------------------------------------------------------------
// Markers

void CChartCtrl::SetMarkerAxis(CChartAxis* pAxis) {
    // Markers are placed along the axis given here; the view does not choose it.
    m_cMarkersPainter.SetAxis(pAxis);
}

// Redraws only when the marker list accepted the marker.
bool CChartCtrl::AddMarker(const QString& csLabel, double dSeconds) {
    const bool bAdded = m_cWaveDisplayMarkers.AddMarker(csLabel, dSeconds);
    if (bAdded)
        RefreshCtrl(false);
    return bAdded;
}

bool CChartCtrl::LoadMarker(const QString& csLabel, double dSeconds) {
    const bool bAdded = m_cWaveDisplayMarkers.LoadMarker(csLabel, dSeconds);
    if (bAdded)
        RefreshCtrl(false);
    return bAdded;
}

int CChartCtrl::GetMarkerCount() const {
    return m_cWaveDisplayMarkers.GetMarkerCount();
}

double CChartCtrl::GetMarkerPosition(int nIndex) const {
    return m_cWaveDisplayMarkers.GetMarkerPosition(nIndex);
}

bool CChartCtrl::SetMarkerPosition(int nIndex, double dSeconds) {
    const bool bMoved = m_cWaveDisplayMarkers.SetMarkerPosition(nIndex, dSeconds);
    if (bMoved)
        RefreshCtrl(false);
    return bMoved;
}

// Forgets the objects found near the mouse only when a marker really went away; nothing is redrawn
// here.
void CChartCtrl::DeleteMarker(int nIndex) {
    const int nBefore = m_cWaveDisplayMarkers.GetMarkerCount();
    m_cWaveDisplayMarkers.DeleteMarker(nIndex);
    if (m_cWaveDisplayMarkers.GetMarkerCount() != nBefore)
        ForgetObjects();
}

CWaveDisplayMarker* CChartCtrl::GetMarkerPointer(int nIndex) {
    return m_cWaveDisplayMarkers.GetMarkerPointer(nIndex);
}

// Forgets the objects found near the mouse in every case, since they may point at cleared markers.
void CChartCtrl::ClearMarkers(bool bRefresh) {
    m_cWaveDisplayMarkers.ClearMarkers();
    ForgetObjects();
    if (bRefresh)
        RefreshCtrl(false);
}

// ---------------------------------------------------------------------------
// Loops and master values

void CChartCtrl::SetLoopAxis(CChartAxis* pAxis) {
    m_cLoopsPainter.SetAxis(pAxis);
}

// Forgets the objects found near the mouse before passing the duration on to markers and loops;
// there is no redraw.
void CChartCtrl::SetAudioDuration(double dSeconds) {
    m_dAudioDuration = dSeconds;
    ForgetObjects();
    m_cWaveDisplayMarkers.SetAudioDuration(dSeconds);
    m_cWaveDisplayLoops.SetAudioDuration(dSeconds);
}

bool CChartCtrl::AddStartLoop(const QString& csLabel, double dSeconds, int nPitch, int nTempo,
                              int nVR, const QString& csEQ, int nRepeatCount, int nDelay,
                              int* pnLoop) {
    // A negative slot means nothing was added and nothing is redrawn. Otherwise the view redraws
    // and returns true only when the slot is below the loop count read after the add.
    const int nSlot = m_cWaveDisplayLoops.AddStartLoop(csLabel, dSeconds, nPitch, nTempo, nVR, csEQ,
                                                       nRepeatCount, nDelay, pnLoop);
    if (nSlot < 0)
        return false;
    RefreshCtrl(false);
    return nSlot < m_cWaveDisplayLoops.GetLoopCount();
}

bool CChartCtrl::AddEndLoop(const QString& csLabel, double dSeconds, int nPitch, int nTempo,
                            int nVR, const QString& csEQ, int nRepeatCount, int nDelay,
                            int* pnLoop) {
    // Same rule as AddStartLoop: a negative slot fails without a redraw, and the result compares
    // the slot with the loop count afterwards.
    const int nSlot = m_cWaveDisplayLoops.AddEndLoop(csLabel, dSeconds, nPitch, nTempo, nVR, csEQ,
                                                     nRepeatCount, nDelay, pnLoop);
    if (nSlot < 0)
        return false;
    RefreshCtrl(false);
    return nSlot < m_cWaveDisplayLoops.GetLoopCount();
}

int CChartCtrl::LoadLoop(const QString& csLabel, double dStart, double dEnd, int nPitch, int nTempo,
                         int nVR, const QString& csEQ, int nRepeatCount, int nDelay) {
    // The index is passed back as it is; only a non-negative one redraws.
    const int nIndex = m_cWaveDisplayLoops.LoadLoop(csLabel, dStart, dEnd, nPitch, nTempo, nVR,
                                                    csEQ, nRepeatCount, nDelay);
    if (nIndex >= 0)
        RefreshCtrl(false);
    return nIndex;
}

// Redraws only when the loop list accepted the new edge position.
bool CChartCtrl::SetLoopPosition(const CWaveDisplayLoop* pLoop, int nEdge, double dSeconds) {
    if (!m_cWaveDisplayLoops.SetLoopPosition(pLoop, nEdge, dSeconds))
        return false;
    RefreshCtrl(false);
    return true;
}

bool CChartCtrl::SetLoopPosition(int nIndex, int nEdge, double dSeconds) {
    if (!m_cWaveDisplayLoops.SetLoopPosition(nIndex, nEdge, dSeconds))
        return false;
    RefreshCtrl(false);
    return true;
}

bool CChartCtrl::SetLoopEdges(int nIndex, double dStart, double dEnd) {
    if (!m_cWaveDisplayLoops.SetLoopEdges(nIndex, dStart, dEnd))
        return false;
    RefreshCtrl(false);
    return true;
}

// Only a loop that was really deleted forgets the objects near the mouse and redraws.
void CChartCtrl::DeleteLoop(int nIndex) {
    if (m_cWaveDisplayLoops.DeleteLoop(nIndex)) {
        ForgetObjects();
        RefreshCtrl(false);
    }
}

void CChartCtrl::ClearLoops(bool bRefresh) {
    m_cWaveDisplayLoops.ClearLoops();
    ForgetObjects();
    if (bRefresh)
        RefreshCtrl(false);
}

// The master reset gives pitch 0, tempo 10000, VR 0 and EQ "Reset". Markers and loops are cleared
// without drawing, so at most one redraw happens at the end.
void CChartCtrl::ClearMarkersAndLoops(bool bRefresh, bool bClearHighlight, bool bResetMaster) {
    if (bResetMaster) {
        m_nMasterPitch = 0;
        m_nMasterTempo = 10000;
        m_nMasterVR = 0;
        m_csMasterEQ = QStringLiteral("Reset");
    }
    ClearMarkers(false);
    ClearLoops(false);
    if (bClearHighlight)
        SetHighlightPoints(-1, -1);
    if (bRefresh)
        RefreshCtrl(false);
}

// Both resets are computed before they are combined, so loops are adjusted even when markers
// already changed.
bool CChartCtrl::ResetMarkersAndLoopsDelete(double dStart, double dEnd) {
    const bool bMarkers = m_cWaveDisplayMarkers.ResetMarkersDelete(dStart, dEnd);
    const bool bLoops = m_cWaveDisplayLoops.ResetLoopsDelete(dStart, dEnd);
    if (bMarkers || bLoops)
        ForgetObjects();
    return bMarkers || bLoops;
}

bool CChartCtrl::ResetMarkersAndLoopsInsert(double dPosition, double dLength) {
    const bool bMarkers = m_cWaveDisplayMarkers.ResetMarkersInsert(dPosition, dLength);
    const bool bLoops = m_cWaveDisplayLoops.ResetLoopsInsert(dPosition, dLength);
    if (bMarkers || bLoops)
        ForgetObjects();
    return bMarkers || bLoops;
}

// A position outside every loop gets the master values and index -1. Null out-pointers are
// skipped, but the EQ is always written.
void CChartCtrl::GetLoopValuesByPosition(double dSeconds, int* pnPitch, int* pnTempo, int* pnVR,
                                         QString& csEQ, int* pnIndex) const {
    if (m_cWaveDisplayLoops.GetLoopValuesByPosition(dSeconds, pnPitch, pnTempo, pnVR, csEQ,
                                                    pnIndex))
        return;
    if (pnPitch)
        *pnPitch = m_nMasterPitch;
    if (pnTempo)
        *pnTempo = m_nMasterTempo;
    if (pnVR)
        *pnVR = m_nMasterVR;
    csEQ = m_csMasterEQ;
    if (pnIndex)
        *pnIndex = -1;
}

// A negative result from the loop list gives start and end 0 and the master values.
void CChartCtrl::GetLoopValuesByNumber(int nIndex, double* pdStart, double* pdEnd, int* pnPitch,
                                       int* pnTempo, int* pnVR, QString& csEQ) const {
    if (m_cWaveDisplayLoops.GetLoopValuesByNumber(nIndex, pdStart, pdEnd, pnPitch, pnTempo, pnVR,
                                                  csEQ) >= 0)
        return;
    if (pdStart)
        *pdStart = 0.0;
    if (pdEnd)
        *pdEnd = 0.0;
    if (pnPitch)
        *pnPitch = m_nMasterPitch;
    if (pnTempo)
        *pnTempo = m_nMasterTempo;
    if (pnVR)
        *pnVR = m_nMasterVR;
    csEQ = m_csMasterEQ;
}

// Inside a loop, the values go to that loop unclamped here; outside every loop they become the
// master values.
void CChartCtrl::UpdateLoopValuesAtPosition(double dSeconds, int nPitch, int nTempo, int nVR,
                                            const QString& csEQ) {
    const int nIndex = m_cWaveDisplayLoops.GetLoopNumberByPosition(dSeconds);
    if (nIndex != -1) {
        m_cWaveDisplayLoops.SetLoopParameters(nIndex, nPitch, nTempo, nVR, csEQ);
        return;
    }
    // Held within the controls' ranges: playback and export divide by the tempo.
    m_nMasterPitch = ClampLoopPitch(nPitch);
    m_nMasterTempo = ClampLoopTempo(nTempo);
    m_nMasterVR = ClampLoopVR(nVR);
    m_csMasterEQ = csEQ;
}

// Out-of-range values are ignored here, while UpdateLoopValuesAtPosition clamps them instead.
void CChartCtrl::SetMasterPitch(int nPitch) {
    if (nPitch >= g_nWDLMinPitch && nPitch <= g_nWDLMaxPitch)
        m_nMasterPitch = nPitch;
}

void CChartCtrl::SetMasterTempo(int nTempo) {
    if (nTempo >= g_nWDLMinTempo && nTempo <= g_nWDLMaxTempo)
        m_nMasterTempo = nTempo;
}

void CChartCtrl::SetMasterVR(int nVR) {
    if (nVR >= g_nWDLMinVR && nVR <= g_nWDLMaxVR)
        m_nMasterVR = nVR;
}

void CChartCtrl::SetMasterEQ(const QString& csEQ) {
    m_csMasterEQ = csEQ;
}

// This and the remaining loop calls pass straight to the loop list, with no redraw and without
// forgetting the objects near the mouse.
int CChartCtrl::GetLoopCount() const {
    return m_cWaveDisplayLoops.GetLoopCount();
}

CWaveDisplayLoop* CChartCtrl::GetLoopPointer(int nIndex) {
    return m_cWaveDisplayLoops.GetLoopPointer(nIndex);
}

QString CChartCtrl::GetLoopLabel(int nIndex) const {
    return m_cWaveDisplayLoops.GetLoopLabel(nIndex);
}

int CChartCtrl::GetLoopNumberByPosition(double dSeconds) const {
    return m_cWaveDisplayLoops.GetLoopNumberByPosition(dSeconds);
}

double CChartCtrl::GetStartPosition(int nIndex) const {
    return m_cWaveDisplayLoops.GetStartPosition(nIndex);
}

double CChartCtrl::GetEndPosition(int nIndex) const {
    return m_cWaveDisplayLoops.GetEndPosition(nIndex);
}

int CChartCtrl::GetDelay(int nIndex) const {
    return m_cWaveDisplayLoops.GetDelay(nIndex);
}

bool CChartCtrl::IsLastLoopComplete() const {
    return m_cWaveDisplayLoops.IsLastLoopComplete();
}

// Repeat counts change without a redraw.
void CChartCtrl::IncrementLoopRepeatCount(int nIndex) {
    m_cWaveDisplayLoops.IncrementLoopRepeatCount(nIndex);
}

void CChartCtrl::ResetLoopRepeatCount(int nIndex) {
    m_cWaveDisplayLoops.ResetLoopRepeatCount(nIndex);
}

bool CChartCtrl::IsLoopRepeatAtMax(int nIndex) const {
    return m_cWaveDisplayLoops.IsLoopRepeatAtMax(nIndex);
}

// Resets the repeat counts of every loop in the list at once; nothing is redrawn.
void CChartCtrl::ResetAllLoopRepeatCounts() {
    m_cWaveDisplayLoops.ResetAllLoopRepeatCounts();
}

double CChartCtrl::GetNextLoopPositionAny(double dSeconds) const {
    return m_cWaveDisplayLoops.GetNextLoopPositionAny(dSeconds);
}

double CChartCtrl::GetPrevLoopPositionStart(double dSeconds) const {
    return m_cWaveDisplayLoops.GetPrevLoopPositionStart(dSeconds);
}

double CChartCtrl::GetNextLoopPositionStart(double dSeconds) const {
    return m_cWaveDisplayLoops.GetNextLoopPositionStart(dSeconds);
}
