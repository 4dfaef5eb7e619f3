// The main window's handling of the mouse on the waveform: the object under the
// pointer, the left press, the right release, the start of the drag grabbers, the
// auto-scroll of a drag and the routing of events to the grabber of a gesture.
#include "app/quavoro3dlg.h"

#include "base/messageevent.h"
#include "engine/diracbass.h"
#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/mousegrabber.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// True for Qt's own mouse events and for the chart's custom mouse event types.
// RouteEventToMouseGrabber forwards exactly these to the active grabber, so a new chart mouse
// event type must be listed here or it will bypass a running gesture.
bool isMouseEvent(QEvent* e) {
    switch (int(e->type())) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case ChartLButtonDownEventType:
    case ChartLButtonUpEventType:
    case ChartRButtonDownEventType:
    case ChartRButtonUpEventType:
    case ChartMouseMoveEventType:
        return true;
    default:
        return false;
    }
}
} // namespace

// A gesture runs only while a grabber exists and is still marked active. A grabber that has ended
// stays allocated until RouteEventToMouseGrabber frees it on the next event.
bool CQuavoro3Dlg::isCapturing() const {
    return m_pMouseGrabber && m_pMouseGrabber->m_bActive;
}

void CQuavoro3Dlg::connectChartMouseHandling() {
    // Removing objects can leave the cached nearest-object pointer aimed at a removed record, so
    // the chart's signal clears it.
    connect(mcChartCtrl, &CChartCtrl::objectsRemoved, this, &CQuavoro3Dlg::ForgetNearestObject);
}

void CQuavoro3Dlg::ForgetNearestObject() {
    m_pcccNearestObject = nullptr;
    // A drag of an object that may no longer exist ends here, leaving no undo step.
    if (m_pMouseGrabber && m_pMouseGrabber->m_bActive &&
        dynamic_cast<CObjectMoveGrabber*>(m_pMouseGrabber))
        m_pMouseGrabber->Abandon();
}

// True means the event was consumed here and *pbResult holds the value event() should return;
// false lets normal handling go on. The checks run in order: free a finished grabber, end on
// deactivation, hide or Escape, end when the mouse grab was lost, then forward mouse events.
bool CQuavoro3Dlg::RouteEventToMouseGrabber(QEvent* e, bool* pbResult) {
    if (!m_pMouseGrabber)
        return false;
    if (!m_pMouseGrabber->m_bActive) {
        // A grabber that has ended is freed here, on the first routed event after it ended.
        delete m_pMouseGrabber;
        m_pMouseGrabber = nullptr;
        return false;
    }
    switch (e->type()) {
    // Losing activation or hiding ends the gesture, but the event still goes on to normal
    // handling.
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        m_pMouseGrabber->End();
        return false;
    case QEvent::KeyPress:
        // Escape ends the gesture and is swallowed, so no other key handling sees it.
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            m_pMouseGrabber->End();
            e->accept();
            *pbResult = true;
            return true;
        }
        break;
    default:
        break;
    }
    // Someone else took the mouse: the release will never come here.
    if (QWidget::mouseGrabber() != this) {
        m_pMouseGrabber->End();
        return false;
    }
    if (isMouseEvent(e)) {
        *pbResult = m_pMouseGrabber->event(e) || QMainWindow::event(e);
        return true;
    }
    // The play line stands still during a gesture; once the song has stopped, the
    // ticks that finish its end (a loop's last pass, the repeat) still run.
    if (int(e->type()) == PositionTickEventType && m_pcdbPlayer &&
        m_pcdbPlayer->IsAudioFilePlayingOrStalled()) {
        *pbResult = QMainWindow::event(e);
        return true;
    }
    // Any other event falls through to the caller's normal processing.
    return false;
}

void CQuavoro3Dlg::DispatchChartMouseEvent(QEvent* e) {
    const int type = int(e->type());
    // Only left press, right release and move are dispatched; the other chart event types stop
    // here. The dynamic_cast skips an event of these types that is not a QMouseEvent.
    if (type != ChartLButtonDownEventType && type != ChartRButtonUpEventType &&
        type != ChartMouseMoveEventType)
        return;
    const auto* me = dynamic_cast<QMouseEvent*>(e);
    if (!me)
        return;
    const QPoint pt = me->position().toPoint();
    if (type == ChartLButtonDownEventType)
        OnChartLButtonDown(pt);
    else if (type == ChartMouseMoveEventType)
        OnChartMouseMove(pt);
    else
        OnChartRButtonUp(pt);
}

namespace {
// The time under x (seconds), limited to the song.
double timeAt(const CQuavoro3Dlg* w, int x) {
    // The axis works in thousandths of a second. !(t > 0.0) also catches NaN. For example, a point
    // left of the plot giving -0.25 s becomes 0, and 200 s in a 180 s song becomes 180.
    const double t = w->m_pBottomAxis->ScreenToValue(x) / 1000.0;
    if (!(t > 0.0))
        return 0.0;
    return t > w->m_dSongDuration ? w->m_dSongDuration : t;
}
} // namespace

void CQuavoro3Dlg::OnChartMouseMove(QPoint) {
    if (!m_pcdbPlayer->IsAudioFileOpen() || !mcChartCtrl)
        return;
    // The chart itself decides the nearest object. A repaint happens only when that pointer
    // differs from the recorded one, so a pointer that stays over one object costs nothing.
    SChartNearestObject* pNearest = mcChartCtrl->GetNearestObject();
    if (pNearest == m_pcccNearestObject)
        return;
    m_pcccNearestObject = pNearest;
    mcChartCtrl->RefreshCtrl(true);
}

void CQuavoro3Dlg::OnChartLButtonDown(QPoint pt) {
    qDebug() << "OnChartLButtonDown";
    // A press during a gesture is ignored, so a running grabber is never replaced.
    if (isCapturing() || !m_pcdbPlayer->IsAudioFileOpen() || !mcChartCtrl || !m_pBottomAxis)
        return;
    // The object under the press itself: after a deletion the record was forgotten
    // and no move may have come since.
    m_pcccNearestObject = mcChartCtrl->GetNearestObjectAt(pt);
    if (m_pcccNearestObject) {
        // An index at or past the loop count leaves the current loop unchanged.
        if (m_pcccNearestObject->nType == CCC_NEAREST_LOOP &&
            m_pcccNearestObject->nIndex < mcChartCtrl->GetLoopCount())
            m_nCurrentLoop = m_pcccNearestObject->nIndex;
        // A press on any object starts a drag of that object, whatever band it lies in.
        StartLeftClickObjectMove(pt.x(), pt.y());
        return;
    }
    const double t = timeAt(this, pt.x());
    // With no object under the press, the vertical band decides. The marker band adds a marker at
    // t, the waveform starts a grabber that watches for a highlight drag, and the time band moves
    // playback to t and selects the loop at that position.
    switch (mcChartCtrl->GetChartClickRegion(pt.x(), pt.y())->nV) {
    case CCC_CHARTREGIONV_MARKER:
        // Only a successful add marks the project unsaved and records an undo step.
        if (mcChartCtrl->AddMarker(QString(), t))
            SetProjectSaved(false, SaveForUndoProject);
        break;
    case CCC_CHARTREGIONV_WAVEDISPLAY:
        StartLeftClickMouseMoveHighlightCheck(pt.x(), pt.y());
        break;
    case CCC_CHARTREGIONV_TIMEPOSITION:
        m_nCurrentLoop = mcChartCtrl->GetLoopNumberByPosition(t);
        ChangeSongPlaybackPosition(t, CCC_PLAYPOS_REFRESH);
        break;
    default:
        break;
    }
}

void CQuavoro3Dlg::OnChartRButtonUp(QPoint pt) {
    qDebug() << "OnChartRButtonUp";
    if (!m_pcdbPlayer->IsAudioFileOpen() || !mcChartCtrl || !m_pBottomAxis)
        return;
    const double t = timeAt(this, pt.x());
    // A right release in the marker band opens the menu for the object under the pointer, or does
    // nothing if there is none. In the waveform band it adds a loop edge at t.
    switch (mcChartCtrl->GetChartClickRegion(pt.x(), pt.y())->nV) {
    case CCC_CHARTREGIONV_MARKER:
        m_pcccNearestObject = mcChartCtrl->GetNearestObjectAt(pt);
        if (!m_pcccNearestObject)
            return;
        // The current loop names a loop only, never a marker or the pending loop.
        if (m_pcccNearestObject->nType == CCC_NEAREST_LOOP &&
            m_pcccNearestObject->nIndex < mcChartCtrl->GetLoopCount())
            m_nCurrentLoop = m_pcccNearestObject->nIndex;
        PopupMenu();
        break;
    case CCC_CHARTREGIONV_WAVEDISPLAY: {
        int nLoop = -1;
        // AddLoopEdgeAt reports the loop it touched through nLoop, and that loop becomes current.
        // A false result changes nothing.
        if (AddLoopEdgeAt(false, t, &nLoop)) {
            m_nCurrentLoop = nLoop;
            SetProjectSaved(false, SaveForUndoProject);
        }
        break;
    }
    default:
        break;
    }
}

void CQuavoro3Dlg::StartLeftClickObjectMove(int x, int y) {
    qDebug() << "StartLeftClickObjectMove";
    if (!m_pcccNearestObject)
        return;
    // Object types other than marker, loop and highlight start no drag.
    switch (m_pcccNearestObject->nType) {
    case CCC_NEAREST_MARKER:
        StartLeftClickMarkerMove(x, y);
        break;
    case CCC_NEAREST_LOOP:
        StartLeftClickLoopMove(x, y);
        break;
    case CCC_NEAREST_HIGHLIGHT:
        StartLeftClickHighlightMove(x, y);
        break;
    default:
        break;
    }
}

namespace {
// Any previous grabber is deleted first. The window then grabs the mouse, so
// QWidget::mouseGrabber() returns this window, which RouteEventToMouseGrabber checks on every
// event.
void startGrabber(CQuavoro3Dlg* w, CMouseGrabber* pGrabber) {
    delete w->m_pMouseGrabber;
    w->m_pMouseGrabber = pGrabber;
    pGrabber->m_bActive = true;
    w->grabMouse();
}

void startObjectGrabber(CQuavoro3Dlg* w, CObjectMoveGrabber* pGrabber, int x, int y) {
    // The start point is set before Begin receives the nearest object's record.
    pGrabber->m_ptCurrent = QPoint(x, y);
    pGrabber->Begin(*w->m_pcccNearestObject);
    startGrabber(w, pGrabber);
}
} // namespace

void CQuavoro3Dlg::StartLeftClickMarkerMove(int x, int y) {
    qDebug() << "StartLeftClickMarkerMove";
    startObjectGrabber(this, new CMarkerMoveGrabber(this), x, y);
}

void CQuavoro3Dlg::StartLeftClickLoopMove(int x, int y) {
    qDebug() << "StartLeftClickLoopMove";
    startObjectGrabber(this, new CLoopMoveGrabber(this), x, y);
}

void CQuavoro3Dlg::StartLeftClickHighlightMove(int x, int y) {
    qDebug() << "StartLeftClickHighlightMove";
    startObjectGrabber(this, new CHighlightMoveGrabber(this), x, y);
}

void CQuavoro3Dlg::StartLeftClickMouseMoveHighlightCheck(int x, int y) {
    qDebug() << "StartLeftClickMouseMoveHighlightCheck";
    auto* pGrabber = new CMouseMoveHighlightCheckGrabber(this);
    // This grabber starts from the press point and not from an object.
    pGrabber->m_ptPress = QPoint(x, y);
    startGrabber(this, pGrabber);
}

// Scrolls the view one percent toward the side when the point lies in the left or right band.
// Nothing scrolls while playback is running or stalled.
void CQuavoro3Dlg::DoAutoScroll(QPoint* pt) {
    if (!pt || !mcChartCtrl)
        return;
    const int nH = mcChartCtrl->GetChartClickRegion(pt->x(), pt->y())->nH;
    if (m_pcdbPlayer->IsAudioFilePlayingOrStalled())
        return;
    if (nH == CCC_CHARTREGIONH_LEFT)
        mcChartCtrl->ScrollLeftByPercentage(1.0);
    else if (nH == CCC_CHARTREGIONH_RIGHT)
        mcChartCtrl->ScrollRightByPercentage(1.0);
}
