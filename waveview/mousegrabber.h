#pragma once
// Drag handlers of the waveform. While a gesture that began with a left press on the
// view lasts, the main window holds one grabber in m_pMouseGrabber, holds the mouse
// grab, and offers the grabber every mouse event (moves, presses, releases and the
// view's events 3000..3004) before anything else. The grabber reads the pointer from
// the global cursor, maps it into the view's coordinates and moves its object.
//
// A gesture ends at the left release, and also when the mouse grab is lost, the window
// is deactivated or hidden, Escape is pressed, a move arrives without the left button
// held, or the dragged object is forgotten (deleted, cleared, reloaded): End() releases
// the grab and makes the grabber inactive; the window deletes it at its next event.
// A marker or loop-edge drag that moved its object records one undo step when it ends.
//
// Times are seconds (the view's time axis counts milliseconds). GUI thread only; the
// main window owns the grabber and deletes it through this base.

#include <QPoint>

#include "waveview/chartctrl.h"

class CQuavoro3Dlg;
class QEvent;

class CMouseGrabber {
public:
    CMouseGrabber(CQuavoro3Dlg* pDlg, int nKind);
    virtual ~CMouseGrabber();

    // True when the event was consumed; false sends it to the window's base handling.
    virtual bool event(QEvent* e) = 0;
    // Ends the gesture as it stands: releases the mouse grab, becomes inactive.
    virtual void End();
    // Ends the gesture without leaving a trace (the object it names is gone).
    virtual void Abandon();

    CQuavoro3Dlg* m_pDlg = nullptr;
    int m_nKind = 0;
    bool m_bActive = false;

protected:
    void ReleaseGrab();
    // The cursor in the view's coordinates.
    QPoint CursorInView() const;
    // The time under x (seconds), limited to 0..dMax.
    double TimeAt(int x, double dMax) const;
    // A move that arrives without the left button held: the release was missed.
    static bool IsStrayMove(QEvent* e);
};

// A press in the plot: a click sets a loop start, a drag sets the highlighted section.
class CMouseMoveHighlightCheckGrabber : public CMouseGrabber {
public:
    explicit CMouseMoveHighlightCheckGrabber(CQuavoro3Dlg* pDlg);
    bool event(QEvent* e) override;

    QPoint m_ptPress;
    SChartClickRegion* m_pClickRegion = nullptr; // the view's record
    int m_nDistance = 0;                         // pixels
    int m_nMaxDistance = 0;                      // pixels; more than 2 makes a drag
    double m_dClickTime = 0.0;
    double m_dAnchorTime = -1.0;
    double m_dCurrentTime = -1.0;
    int m_nLoopIndex = 0;

private:
    void OnMove();
    void OnRelease();
};

// Common part of the three object drags: the dragged object is copied from the
// window's nearest-object record at the start.
class CObjectMoveGrabber : public CMouseGrabber {
public:
    CObjectMoveGrabber(CQuavoro3Dlg* pDlg, int nKind);
    bool event(QEvent* e) override;
    void End() override;

    QPoint m_ptCurrent;
    double m_dCurrentTime = -1.0;
    SChartNearestObject m_sObject;

    // Copies the object and notes where it stands before the drag.
    virtual void Begin(const SChartNearestObject& object) = 0;

protected:
    virtual void OnMove() = 0;
    // Whether the object stands elsewhere than at Begin.
    virtual bool HasMoved() const { return false; }
    // Whether a view event 3001 ends this kind.
    virtual bool EndsOnViewRelease() const { return true; }
};

class CMarkerMoveGrabber : public CObjectMoveGrabber {
public:
    explicit CMarkerMoveGrabber(CQuavoro3Dlg* pDlg);
    void Begin(const SChartNearestObject& object) override;

private:
    void OnMove() override;
    bool HasMoved() const override;
    double m_dStartPosition = -1.0;
};

class CLoopMoveGrabber : public CObjectMoveGrabber {
public:
    explicit CLoopMoveGrabber(CQuavoro3Dlg* pDlg);
    void Begin(const SChartNearestObject& object) override;

private:
    void OnMove() override;
    bool HasMoved() const override;
    double m_dStartEdges[2] = {-1.0, -1.0};
};

class CHighlightMoveGrabber : public CObjectMoveGrabber {
public:
    explicit CHighlightMoveGrabber(CQuavoro3Dlg* pDlg);
    void Begin(const SChartNearestObject& object) override;

private:
    void OnMove() override;
    bool EndsOnViewRelease() const override { return false; }
};
