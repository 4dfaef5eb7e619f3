// The drag handlers of the waveform: the click-or-drag check after a press in the
// plot, and the drags of a marker, a loop edge and an edge of the highlight.
#include "waveview/mousegrabber.h"

#include "app/quavoro3dlg.h"
#include "base/messageevent.h"
#include "engine/diracbass.h"
#include "waveview/chartaxis.h"

#include <QCursor>
#include <QDebug>
#include <QMouseEvent>

#include <cstdlib>

namespace {
enum { kCheckKind = 1, kMarkerKind = 3, kLoopKind = 4, kHighlightKind = 5 };

// More than this many pixels sideways from the press turns a click into a drag.
constexpr int kClickSlack = 2;
// A loop edge stops this far before the song's end; a marker may stand at the end.
constexpr double kLoopEndMargin = 0.01;

bool isLeftRelease(QEvent* e) {
    if (e->type() != QEvent::MouseButtonRelease)
        return false;
    return static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
}

bool isViewLeftRelease(QEvent* e) {
    if (int(e->type()) != ChartLButtonUpEventType)
        return false;
    const auto* me = dynamic_cast<QMouseEvent*>(e);
    return me && me->button() == Qt::LeftButton;
}

bool isPress(QEvent* e) {
    return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
}
} // namespace

// ---------------------------------------------------------------------------
// Base

CMouseGrabber::CMouseGrabber(CQuavoro3Dlg* pDlg, int nKind) : m_pDlg(pDlg), m_nKind(nKind) {}

CMouseGrabber::~CMouseGrabber() = default;

void CMouseGrabber::ReleaseGrab() {
    if (m_pDlg && QWidget::mouseGrabber() == m_pDlg)
        m_pDlg->releaseMouse();
}

void CMouseGrabber::End() {
    ReleaseGrab();
    m_bActive = false;
}

void CMouseGrabber::Abandon() {
    ReleaseGrab();
    m_bActive = false;
}

QPoint CMouseGrabber::CursorInView() const {
    return m_pDlg->mcChartCtrl->screenToClient(QCursor::pos());
}

double CMouseGrabber::TimeAt(int x, double dMax) const {
    const double t = m_pDlg->m_pBottomAxis->ScreenToValue(x) / 1000.0;
    if (!(t > 0.0))
        return 0.0;
    return t > dMax ? dMax : t;
}

bool CMouseGrabber::IsStrayMove(QEvent* e) {
    if (e->type() != QEvent::MouseMove)
        return false;
    return !(static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton);
}

// ---------------------------------------------------------------------------
// Click-or-drag check

CMouseMoveHighlightCheckGrabber::CMouseMoveHighlightCheckGrabber(CQuavoro3Dlg* pDlg)
    : CMouseGrabber(pDlg, kCheckKind) {}

bool CMouseMoveHighlightCheckGrabber::event(QEvent* e) {
    if (IsStrayMove(e)) {
        // The release never came: neither a click nor the end of a drag.
        End();
        return true;
    }
    if (e->type() == QEvent::MouseMove) {
        OnMove();
        return true;
    }
    if (isLeftRelease(e) || isViewLeftRelease(e)) {
        OnRelease();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease || isPress(e))
        return true;
    return false;
}

void CMouseMoveHighlightCheckGrabber::OnMove() {
    CChartCtrl* pView = m_pDlg->mcChartCtrl;
    QPoint pt = CursorInView();
    m_pDlg->DoAutoScroll(&pt);
    m_pClickRegion = pView->GetChartClickRegion(pt.x(), pt.y());
    if (m_pClickRegion->nV != CCC_CHARTREGIONV_WAVEDISPLAY)
        return;
    m_nDistance = std::abs(pt.x() - m_ptPress.x());
    if (m_nDistance > m_nMaxDistance)
        m_nMaxDistance = m_nDistance;
    if (m_nMaxDistance <= kClickSlack)
        return;
    if (m_dAnchorTime < 0.0) {
        // The press point's time as the view maps it now, after any scrolling.
        m_dAnchorTime = TimeAt(m_ptPress.x(), m_pDlg->m_dSongDuration);
        m_pDlg->update();
        return;
    }
    m_dCurrentTime = TimeAt(pt.x(), m_pDlg->m_dSongDuration);
    pView->SetHighlightPoints(m_dAnchorTime, m_dCurrentTime);
    pView->RefreshCtrl(true);
    m_pDlg->update();
}

void CMouseMoveHighlightCheckGrabber::OnRelease() {
    CChartCtrl* pView = m_pDlg->mcChartCtrl;
    const QPoint pt = CursorInView();
    m_pClickRegion = pView->GetChartClickRegion(pt.x(), pt.y());
    if (m_pClickRegion->nV == CCC_CHARTREGIONV_WAVEDISPLAY && m_nMaxDistance <= kClickSlack) {
        // A click: the loop model applies its own limits to the time.
        m_dClickTime = m_pDlg->m_pBottomAxis->ScreenToValue(pt.x()) / 1000.0;
        if (m_pDlg->AddLoopEdgeAt(true, m_dClickTime, &m_nLoopIndex)) {
            m_pDlg->m_nCurrentLoop = m_nLoopIndex;
            m_pDlg->SetProjectSaved(false, SaveForUndoProject);
        }
    }
    End();
}

// ---------------------------------------------------------------------------
// Object drags

CObjectMoveGrabber::CObjectMoveGrabber(CQuavoro3Dlg* pDlg, int nKind)
    : CMouseGrabber(pDlg, nKind) {}

bool CObjectMoveGrabber::event(QEvent* e) {
    if (IsStrayMove(e)) {
        End();
        return true;
    }
    if (e->type() == QEvent::MouseMove) {
        // The object is gone (deleted, cleared or reloaded) when the record was forgotten.
        if (!m_pDlg->m_pcccNearestObject) {
            Abandon();
            return true;
        }
        m_ptCurrent = CursorInView();
        m_pDlg->DoAutoScroll(&m_ptCurrent);
        OnMove();
        return true;
    }
    if (isLeftRelease(e) || (EndsOnViewRelease() && isViewLeftRelease(e))) {
        End();
        return true;
    }
    return false;
}

void CObjectMoveGrabber::End() {
    const bool bWasActive = m_bActive;
    CMouseGrabber::End();
    // One undo step for the whole drag, holding the state after it.
    if (bWasActive && HasMoved())
        m_pDlg->SetProjectSaved(false, SaveForUndoProject);
}

CMarkerMoveGrabber::CMarkerMoveGrabber(CQuavoro3Dlg* pDlg)
    : CObjectMoveGrabber(pDlg, kMarkerKind) {}

void CMarkerMoveGrabber::Begin(const SChartNearestObject& object) {
    m_sObject = object;
    m_dStartPosition = m_pDlg->mcChartCtrl->GetMarkerPosition(object.nIndex);
}

void CMarkerMoveGrabber::OnMove() {
    const double t = TimeAt(m_ptCurrent.x(), m_pDlg->m_dSongDuration);
    m_dCurrentTime = t;
    // Two markers never share a time (a drag to 0 or to the end would make them).
    if (!m_pDlg->IsMarkerTimeTaken(m_sObject.nIndex, t))
        m_pDlg->mcChartCtrl->SetMarkerPosition(m_sObject.nIndex, t);
    m_pDlg->mcChartCtrl->RefreshCtrl(true);
}

bool CMarkerMoveGrabber::HasMoved() const {
    return m_pDlg->mcChartCtrl->GetMarkerPosition(m_sObject.nIndex) != m_dStartPosition;
}

CLoopMoveGrabber::CLoopMoveGrabber(CQuavoro3Dlg* pDlg) : CObjectMoveGrabber(pDlg, kLoopKind) {}

void CLoopMoveGrabber::Begin(const SChartNearestObject& object) {
    m_sObject = object;
    const CChartCtrl* pView = m_pDlg->mcChartCtrl;
    m_dStartEdges[0] = pView->GetStartPosition(object.nIndex);
    m_dStartEdges[1] = pView->GetEndPosition(object.nIndex);
}

void CLoopMoveGrabber::OnMove() {
    double t = TimeAt(m_ptCurrent.x(), m_pDlg->m_dSongDuration);
    if (t >= m_pDlg->m_dSongDuration)
        t = m_pDlg->m_dSongDuration - kLoopEndMargin;
    m_dCurrentTime = t;
    m_pDlg->mcChartCtrl->SetLoopPosition(m_sObject.nIndex, m_sObject.nSubItem, t);
    // The edge may have taken the play position into the loop or out of it. During
    // playback the next position tick after the gesture applies the new values (and
    // restarts there); a stopped engine takes them now.
    m_pDlg->ShowLoopValuesAtPlayPosition(m_pDlg->m_pcdbPlayer->IsAudioFilePlayingOrStalled());
}

bool CLoopMoveGrabber::HasMoved() const {
    const CChartCtrl* pView = m_pDlg->mcChartCtrl;
    return pView->GetStartPosition(m_sObject.nIndex) != m_dStartEdges[0] ||
           pView->GetEndPosition(m_sObject.nIndex) != m_dStartEdges[1];
}

CHighlightMoveGrabber::CHighlightMoveGrabber(CQuavoro3Dlg* pDlg)
    : CObjectMoveGrabber(pDlg, kHighlightKind) {}

void CHighlightMoveGrabber::Begin(const SChartNearestObject& object) {
    m_sObject = object;
}

void CHighlightMoveGrabber::OnMove() {
    const double t = TimeAt(m_ptCurrent.x(), m_pDlg->m_dSongDuration);
    m_dCurrentTime = t;
    // A dragged edge that crosses the other one carries on as the other edge.
    m_sObject.nSubItem =
        m_pDlg->mcChartCtrl->SetHighlightPosition(m_sObject.nIndex, m_sObject.nSubItem, t);
    if (m_pDlg->m_pcccNearestObject)
        m_pDlg->m_pcccNearestObject->nSubItem = m_sObject.nSubItem;
    m_pDlg->mcChartCtrl->RefreshCtrl(true);
}
