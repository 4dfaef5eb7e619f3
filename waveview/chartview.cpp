// Waveform view between drawings: zoom, paging and scrolling of the time window, the
// play line, the highlighted section, hit testing, the pointer's shape, and the
// forwarding of mouse input to the receiver.
#include "waveview/chartctrl.h"

#include "base/messageevent.h"
#include "waveview/chartaxis.h"
#include "waveview/chartscrollbar.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <cstdlib>

namespace {
// The one nearest-object record of the program; every hit overwrites it.
SChartNearestObject g_sNearestObject;

// Flags and edges within this many pixels of the pointer are hit.
constexpr int kHitDistance = 2;
// Loop flags sit in the lower part of the strip above the plot.
constexpr int kLoopFlagMinY = 30;
} // namespace

// ---------------------------------------------------------------------------
// Zoom, paging and scrolling

void CChartCtrl::SetZoom(double dZoomSeconds, bool bUseCentre, double dCentreSeconds) {
    // A negative zoom stands for the whole song: RefreshZoom then takes the song's duration as the
    // window width.
    m_dZoom = dZoomSeconds;
    // The time axis counts milliseconds, so the centre is converted here, while the zoom stays in
    // seconds.
    RefreshZoom(bUseCentre, dCentreSeconds * 1000.0);
}

void CChartCtrl::RefreshZoom(bool bUseCentre, double dCentreMs) {
    CChartAxis* pTime = TimeAxis();
    if (!pTime)
        return;
    // One drawing for the new range and the series that follow it.
    EnableRefresh(false);
    // w is the window width in seconds; with a negative zoom it is the whole song.
    const double w = m_dZoom < 0 ? m_dAudioDuration : m_dZoom;
    // In page mode without an explicit centre, the window starts just before the play line.
    // Example: zoom 10 s, song 100 s, play line at 30000 ms gives f = 0.3 and a range of
    // 29000..39000. At 95000 ms, f = 0.95 and the range is 93000..103000.
    if (m_nDisplayMode == CCC_WAVEDISPLAY_PAGE && !bUseCentre) {
        if (m_dZoom < 0) {
            pTime->SetMinMax(0.0, m_dAudioDuration * 1000.0);
        } else {
            const double dWms = w * 1000.0;
            const double p = m_dPlayPosition;
            const double f = (p / 1000.0) / m_dAudioDuration;
            // Near the end the play line sits further right, so the window still fills.
            if (f >= 0.9)
                pTime->SetMinMax(p - 0.2 * dWms, p + 0.8 * dWms);
            else
                pTime->SetMinMax(p - 0.1 * dWms, p + 0.9 * dWms);
        }
    } else {
        // Scroll mode, or an explicit centre, centres the window. Example: zoom 4 s with a centre
        // of 10000 ms gives 8000..12000.
        const double dHalf = w * 1000.0 * 0.5;
        const double c = bUseCentre ? dCentreMs : m_dPlayPosition;
        pTime->SetMinMax(c - dHalf, c + dHalf);
    }
    pTime->RefreshZoomChangeCount();
    RefreshCtrl(false);
    EnableRefresh(true);
}

// Each axis that exists undoes its own zoom, bottom axis first, while refresh is suspended.
void CChartCtrl::UndoPanZoom() {
    EnableRefresh(false);
    const EAxisPos order[4] = {BottomAxis, LeftAxis, TopAxis, RightAxis};
    for (EAxisPos pos : order) {
        if (m_pAxes[pos])
            m_pAxes[pos]->UndoZoom();
    }
    EnableRefresh(true);
}

void CChartCtrl::ScrollLeftByPercentage(double dPercent) {
    CChartAxis* pTime = TimeAxis();
    if (!pTime)
        return;
    // Both ends move by the same amount, so the window width is kept. Example: range 0..10000 and
    // 25 % give d = 2500, and scrolling left yields -2500..7500. No clamping to the song and no
    // redraw happen here.
    const double d = (pTime->m_dMax - pTime->m_dMin) * dPercent / 100.0;
    pTime->m_dMin -= d;
    pTime->m_dMax -= d;
}

void CChartCtrl::ScrollRightByPercentage(double dPercent) {
    CChartAxis* pTime = TimeAxis();
    if (!pTime)
        return;
    const double d = (pTime->m_dMax - pTime->m_dMin) * dPercent / 100.0;
    pTime->m_dMin += d;
    pTime->m_dMax += d;
}

void CChartCtrl::SetWaveDisplayMode(WaveDisplayMode nMode) {
    // Scroll mode turns panning off and page mode turns it on. Any other mode leaves m_bPanEnabled
    // as it was.
    m_nDisplayMode = nMode;
    if (nMode == CCC_WAVEDISPLAY_SCROLL)
        m_bPanEnabled = false;
    else if (nMode == CCC_WAVEDISPLAY_PAGE)
        m_bPanEnabled = true;
}

void CChartCtrl::SetPlayPosition(double dSeconds, int nPlacement) {
    // Seconds are stored as milliseconds, the unit of the time axis.
    m_dPlayPosition = dSeconds * 1000.0;
    RefreshPlayPosition(nPlacement);
}

void CChartCtrl::RefreshPlayPosition(int nPlacement) {
    CChartAxis* pTime = TimeAxis();
    if (pTime) {
        const double p = m_dPlayPosition;
        // The current window width is kept by every branch below.
        const double w = pTime->m_dMax - pTime->m_dMin;
        // Centring and paging write the current range only: a resize returns to the
        // range the last zoom set.
        if (m_nDisplayMode == CCC_WAVEDISPLAY_SCROLL) {
            // Scroll mode keeps the play line centred. Example: w = 10000 and p = 42000 give
            // 37000..47000.
            pTime->m_dMin = p - w * 0.5;
            pTime->m_dMax = p + w * 0.5;
        } else if (m_nDisplayMode == CCC_WAVEDISPLAY_PAGE && m_dZoom < 0) {
            // The whole song on one page: there is no other page to turn to, and a play
            // line at either end must not shift the song off its axis.
            pTime->m_dMin = 0.0;
            pTime->m_dMax = m_dAudioDuration * 1000.0;
        } else if (m_nDisplayMode == CCC_WAVEDISPLAY_PAGE && nPlacement != CCC_PLAYPOS_REFRESH &&
                   (p < pTime->m_dMin + 0.1 || p > pTime->m_dMax - 0.1)) {
            // A page turns only when the play line is within 0.1 ms of an edge or beyond it, and
            // never for CCC_PLAYPOS_REFRESH. Example: CCC_PLAYPOS_NEARLEFT with w = 10000 and p =
            // 50000 gives 49970..59970.
            double dBefore = 0.0; // share of the window left of the play line
            switch (nPlacement) {
            case CCC_PLAYPOS_LEFT:
                dBefore = 0.0;
                break;
            case CCC_PLAYPOS_NEARLEFT:
                dBefore = 0.003;
                break;
            case CCC_PLAYPOS_CENTER:
                dBefore = 0.5;
                break;
            case CCC_PLAYPOS_NEARRIGHT:
                dBefore = 0.997;
                break;
            case CCC_PLAYPOS_RIGHT:
                dBefore = 1.0;
                break;
            default:
                // An unknown placement gives a negative share, and the check below then leaves the
                // range as it is.
                dBefore = -1.0;
                break;
            }
            if (dBefore >= 0.0) {
                pTime->m_dMin = p - dBefore * w;
                pTime->m_dMax = p + (1.0 - dBefore) * w;
            }
        }
    }
    // While the page stays, only the columns the line left and reached change.
    if (MovePlayLineOnly())
        return;
    // Reached only when MovePlayLineOnly reports that a full redraw is needed.
    RefreshCtrl(false);
}

// ---------------------------------------------------------------------------
// Highlight and object pixels

void CChartCtrl::SetHighlightPoints(double dFirst, double dSecond) {
    // The edges are stored in order, so start never exceeds end. Equal values take the else branch
    // with the same result.
    if (dSecond > dFirst) {
        m_dHighlightStart = dFirst;
        m_dHighlightEnd = dSecond;
    } else {
        m_dHighlightStart = dSecond;
        m_dHighlightEnd = dFirst;
    }
}

bool CChartCtrl::GetHighlightPositions(double* pdStart, double* pdEnd) const {
    // A negative edge means there is no highlight. Either output pointer may be null.
    if (m_dHighlightStart < 0 || m_dHighlightEnd < 0)
        return false;
    if (pdStart)
        *pdStart = m_dHighlightStart;
    if (pdEnd)
        *pdEnd = m_dHighlightEnd;
    return true;
}

int CChartCtrl::SetHighlightPosition(int, int nSubItem, double dSeconds) {
    // The negation also rejects NaN. Positions outside the song are ignored, and the dragged edge
    // index comes back unchanged.
    if (!(dSeconds >= 0) || dSeconds > m_dAudioDuration)
        return nSubItem;
    // Sub-item 0 is the start edge and any other value is the end edge.
    if (nSubItem == 0)
        m_dHighlightStart = dSeconds;
    else
        m_dHighlightEnd = dSeconds;
    if (m_dHighlightStart < m_dHighlightEnd)
        return nSubItem;
    // The dragged edge reached or crossed the other one: it is now the other edge.
    std::swap(m_dHighlightStart, m_dHighlightEnd);
    // The returned index is the edge the drag now holds. Example: start 2, end 5, and dragging the
    // end to 1 swap the edges to 1 and 2 and return 0. Equal edges also flip the index.
    return nSubItem == 0 ? 1 : 0;
}

bool CChartCtrl::GetHighlightScreenPoints(int* pnStart, int* pnEnd) const {
    if (m_dHighlightStart < 0 || m_dHighlightEnd < 0 || !TimeAxis())
        return false;
    if (pnStart)
        *pnStart = TimeToScreen(m_dHighlightStart);
    if (pnEnd)
        *pnEnd = TimeToScreen(m_dHighlightEnd);
    return true;
}

bool CChartCtrl::GetMarkerScreenPoint(int nIndex, int* pnX) const {
    // Out-of-range indices and a missing time axis yield false, and the output is left untouched.
    if (nIndex < 0 || nIndex >= m_cWaveDisplayMarkers.GetMarkerCount() || !TimeAxis())
        return false;
    if (pnX)
        *pnX = TimeToScreen(m_cWaveDisplayMarkers.GetMarkerPosition(nIndex));
    return true;
}

bool CChartCtrl::GetLoopScreenPoints(int nIndex, int* pnStart, int* pnEnd) const {
    if (nIndex < 0 || nIndex >= m_cWaveDisplayLoops.GetSlotCount() || !TimeAxis())
        return false;
    if (pnStart)
        *pnStart = TimeToScreen(m_cWaveDisplayLoops.GetStartPosition(nIndex));
    if (pnEnd)
        *pnEnd = TimeToScreen(m_cWaveDisplayLoops.GetEndPosition(nIndex));
    return true;
}

// ---------------------------------------------------------------------------
// Hit testing

SChartClickRegion* CChartCtrl::GetChartClickRegion(int x, int y) {
    m_sClickRegion.nV = CCC_CHARTREGIONV_NONE;
    m_sClickRegion.nH = 0;
    // The horizontal band is set even when x lies outside the plot: within 20 px of the plot's
    // left or right edge counts as that side, anything else as the middle.
    if (x - m_rcPlot.left() <= 20)
        m_sClickRegion.nH = CCC_CHARTREGIONH_LEFT;
    else if (m_rcPlot.right() - x <= 20)
        m_sClickRegion.nH = CCC_CHARTREGIONH_RIGHT;
    else
        m_sClickRegion.nH = CCC_CHARTREGIONH_MIDDLE;
    // Outside the plot's columns or the widget's height, the vertical region stays NONE.
    if (x < m_rcPlot.left() || x > m_rcPlot.right())
        return &m_sClickRegion;
    if (y < 0 || y > height() - 1)
        return &m_sClickRegion;
    // Above the plot is the marker and loop strip. From the plot's bottom downwards is the
    // time-position strip.
    if (y < m_rcPlot.top())
        m_sClickRegion.nV = CCC_CHARTREGIONV_MARKER;
    else if (y >= m_rcPlot.bottom())
        m_sClickRegion.nV = CCC_CHARTREGIONV_TIMEPOSITION;
    else
        m_sClickRegion.nV = CCC_CHARTREGIONV_WAVEDISPLAY;
    return &m_sClickRegion;
}

QPoint CChartCtrl::screenToClient(QPoint ptGlobal) const {
    // The view is a real widget: its own mapping follows wherever the owner places it.
    return mapFromGlobal(ptGlobal);
}

SChartNearestObject* CChartCtrl::GetNearestObject() {
    return GetNearestObjectAt(screenToClient(QCursor::pos()));
}

SChartNearestObject* CChartCtrl::GetNearestObjectAt(QPoint pt) {
    CChartAxis* pTime = TimeAxis();
    if (!pTime)
        return nullptr;
    // The pixel is turned into seconds. Outside the song the early return leaves m_pNearestObject
    // and the cursor as they were.
    const double t = pTime->ScreenToValue(pt.x()) / 1000.0;
    if (t < 0 || t > m_dAudioDuration)
        return nullptr;
    // The region is copied because GetChartClickRegion returns its one member record, which the
    // next call overwrites.
    const SChartClickRegion region = *GetChartClickRegion(pt.x(), pt.y());

    bool bHit = false;
    SChartNearestObject hit;
    // In the marker strip, loops are tested before markers and the first hit wins. A loop's start
    // flag is tested before its end, and only loop flags need the pointer below kLoopFlagMinY.
    // Negative screen positions never count as hits.
    if (region.nV == CCC_CHARTREGIONV_MARKER) {
        const int nSlots = m_cWaveDisplayLoops.GetSlotCount();
        for (int i = 0; i < nSlots && !bHit; ++i) {
            int xs = 0, xe = 0;
            GetLoopScreenPoints(i, &xs, &xe);
            if (xs >= 0 && std::abs(pt.x() - xs) <= kHitDistance && pt.y() > kLoopFlagMinY) {
                hit = {CCC_NEAREST_LOOP, i, 0};
                bHit = true;
            } else if (xe >= 0 && std::abs(pt.x() - xe) <= kHitDistance && pt.y() > kLoopFlagMinY) {
                hit = {CCC_NEAREST_LOOP, i, 1};
                bHit = true;
            }
        }
        for (int j = 0; j < m_cWaveDisplayMarkers.GetMarkerCount() && !bHit; ++j) {
            int xm = 0;
            GetMarkerScreenPoint(j, &xm);
            if (xm >= 0 && std::abs(pt.x() - xm) <= kHitDistance) {
                hit = {CCC_NEAREST_MARKER, j, 0};
                bHit = true;
            }
        }
    } else if (region.nV == CCC_CHARTREGIONV_WAVEDISPLAY) {
        // Inside the plot, only the highlight edges can be hit, the start edge before the end
        // edge.
        int xs = 0, xe = 0;
        if (GetHighlightScreenPoints(&xs, &xe)) {
            if (std::abs(pt.x() - xs) <= kHitDistance) {
                hit = {CCC_NEAREST_HIGHLIGHT, -1, 0};
                bHit = true;
            } else if (std::abs(pt.x() - xe) <= kHitDistance) {
                hit = {CCC_NEAREST_HIGHLIGHT, -1, 1};
                bHit = true;
            }
        }
    }

    // On a hit, the size cursor is set both on the widget and as the application override. The
    // result goes to the shared record, so every hit returns the same address with new contents.
    if (bHit) {
        setCursor(Qt::SizeHorCursor);
        PushSizeCursor();
        g_sNearestObject = hit;
        m_pNearestObject = &g_sNearestObject;
        return m_pNearestObject;
    }
    // Without a hit, the arrow comes back 10 ms later through arrowCursorSlot, which also removes
    // the override pushed on a hit.
    QTimer::singleShot(10, this, &CChartCtrl::arrowCursorSlot);
    m_pNearestObject = nullptr;
    return nullptr;
}

void CChartCtrl::ForgetObjects() {
    m_pNearestObject = nullptr;
    emit objectsRemoved();
}

void CChartCtrl::PushSizeCursor() {
    // One override at a time, so the matching removal can never leave one stuck.
    if (m_bOverrideCursorSet)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::SizeHorCursor));
    m_bOverrideCursorSet = true;
}

void CChartCtrl::arrowCursorSlot() {
    setCursor(Qt::ArrowCursor);
    // The override is restored only when this view pushed one, keeping pushes and restores paired.
    if (m_bOverrideCursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_bOverrideCursorSet = false;
    }
    QCoreApplication::processEvents();
    update();
}

void CChartCtrl::sizeCursorSlot() {
    setCursor(Qt::SizeHorCursor);
    QCoreApplication::processEvents();
    update();
}

// ---------------------------------------------------------------------------
// Mouse forwarding

bool CChartCtrl::IsReceiverCapturing() const {
    // While the receiver's dynamic "capturing" property is true, presses and moves are ignored
    // here. Releases still pass.
    return m_pReceiver && m_pReceiver->property("capturing").toBool();
}

void CChartCtrl::SendToReceiver(QEvent::Type type, QMouseEvent* pEvent, Qt::MouseButton button,
                                Qt::KeyboardModifiers modifiers) {
    if (!m_pReceiver)
        return;
    // The event is rebuilt with the chosen type, button and modifiers. Its positions stay those of
    // this widget. sendEvent delivers it before returning.
    QMouseEvent event(type, pEvent->position(), pEvent->scenePosition(), pEvent->globalPosition(),
                      button, pEvent->buttons(), modifiers, pEvent->pointingDevice());
    QCoreApplication::sendEvent(m_pReceiver, &event);
}

void CChartCtrl::mousePressEvent(QMouseEvent* pEvent) {
    if (IsReceiverCapturing())
        return;
    const Qt::MouseButton button = pEvent->button();
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers();
    // A plain left press is forwarded as a left-button-down. A right press, or Ctrl with the left
    // button, is forwarded as a right-button-down.
    if (button == Qt::LeftButton && modifiers == Qt::NoModifier) {
        if (m_pReceiver) {
            setCursor(Qt::SizeHorCursor);
            SendToReceiver(QEvent::Type(ChartLButtonDownEventType), pEvent, button, modifiers);
        }
    } else if (button == Qt::RightButton) {
        SendToReceiver(QEvent::Type(ChartRButtonDownEventType), pEvent, button, modifiers);
    } else if (button == Qt::LeftButton && modifiers == Qt::ControlModifier) {
        SendToReceiver(QEvent::Type(ChartRButtonDownEventType), pEvent, button, modifiers);
    } else if (button == Qt::LeftButton && modifiers == Qt::AltModifier) {
        // Alt with the left button starts panning. The start point is recorded only when panning
        // is enabled, and mouseMoveEvent checks both flags.
        m_bPanning = true;
        if (m_bPanEnabled)
            m_ptPanStart = pEvent->position().toPoint();
    }
}

void CChartCtrl::mouseReleaseEvent(QMouseEvent* pEvent) {
    // Never silenced: a drag's grabber always sees its release.
    const Qt::MouseButton button = pEvent->button();
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers();
    if (button == Qt::LeftButton && modifiers == Qt::NoModifier) {
        // A plain left release ends a pan that is under way instead of being forwarded as a
        // button-up.
        if (m_bPanning) {
            releaseMouse();
            m_bPanning = false;
        } else {
            SendToReceiver(QEvent::Type(ChartLButtonUpEventType), pEvent, Qt::LeftButton,
                           Qt::NoModifier);
        }
    } else if (button == Qt::RightButton) {
        SendToReceiver(QEvent::Type(ChartRButtonUpEventType), pEvent, button, modifiers);
    } else if (button == Qt::LeftButton && modifiers == Qt::ControlModifier) {
        SendToReceiver(QEvent::Type(ChartRButtonUpEventType), pEvent, button, modifiers);
    } else if (button == Qt::LeftButton && modifiers == Qt::AltModifier) {
        m_bPanning = false;
    }
}

void CChartCtrl::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    // Treated as a further press.
    QWidget::mouseDoubleClickEvent(pEvent);
}

void CChartCtrl::mouseMoveEvent(QMouseEvent* pEvent) {
    if (IsReceiverCapturing())
        return;
    const QPoint pt = pEvent->position().toPoint();
    // Vertical motion pans the left and right axes, and horizontal motion pans the bottom and top
    // axes. The start point then moves to the pointer, so each move pans only by its own step.
    if (m_bPanning && m_bPanEnabled && pt != m_ptPanStart) {
        EnableRefresh(false);
        for (EAxisPos pos : {LeftAxis, RightAxis}) {
            if (m_pAxes[pos])
                m_pAxes[pos]->PanAxis(m_ptPanStart.y(), pt.y());
        }
        for (EAxisPos pos : {BottomAxis, TopAxis}) {
            if (m_pAxes[pos])
                m_pAxes[pos]->PanAxis(m_ptPanStart.x(), pt.x());
        }
        RefreshCtrl(false);
        EnableRefresh(true);
        update();
        m_ptPanStart = pt;
        return;
    }
    // Every scroll bar is first told the pointer left, then only the one under the pointer is told
    // it entered.
    for (CChartAxis* pAxis : m_pAxes) {
        if (pAxis && pAxis->GetScrollBar())
            pAxis->GetScrollBar()->OnLeave();
    }
    if (auto* pScrollBar = qobject_cast<QScrollBar*>(childAt(pt))) {
        for (CChartAxis* pAxis : m_pAxes) {
            if (pAxis && pAxis->GetScrollBar() == pScrollBar)
                pAxis->GetScrollBar()->OnEnter();
        }
    }
    // For a move event, button() is Qt::NoButton, so the receiver reads the held buttons from the
    // event's buttons().
    SendToReceiver(QEvent::Type(ChartMouseMoveEventType), pEvent, pEvent->button(),
                   pEvent->modifiers());
}
