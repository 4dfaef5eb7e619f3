// Window chrome: moving the window by its header and body, minimise, maximise and
// restore, the geometry nudge after start-up, and Bring All to Front.
#include "app/quavoro3dlg.h"

#include "app/sceneoverlay.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace {
constexpr int kTopLimit = 20; // the header never goes above this screen y

// Ends a header drag when the window loses activation (another window or a box took
// the input, so the release will not come here).
class DragCanceller : public QObject {
public:
    explicit DragCanceller(bool* released) : m_released(released) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowDeactivate)
            *m_released = true;
        return false;
    }

private:
    bool* m_released;
};
} // namespace

void CQuavoro3Dlg::on_header_pressed() {
    m_bHeaderReleased = false;
    // Where the window manager can move the window, it does: smoother, and the only
    // way on platforms where a window cannot place itself.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        m_bHeaderReleased = true;
        return;
    }
    if (m_bHeaderDragging)
        return; // a press delivered during a drag: the running drag follows the cursor
    m_bHeaderDragging = true;
    const QPoint c0 = QCursor::pos();
    // The frame's corner, as move() takes it: the window does not jump by its border.
    const QPoint w0 = pos();
    // Wakes the loop while the cursor is still, so a lost release is seen.
    QTimer wake;
    wake.start(10);
    DragCanceller canceller(&m_bHeaderReleased);
    installEventFilter(&canceller);
    while (!m_bHeaderReleased) {
        const QPoint c = QCursor::pos();
        QPoint p = w0 + (c - c0);
        if (p.y() < kTopLimit)
            p.setY(kTopLimit);
        move(p);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // The release may never arrive here (it went to another window, or a box or
        // popup opened): the drag ends with the button all the same.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) ||
            QApplication::activeModalWidget() || QApplication::activePopupWidget())
            m_bHeaderReleased = true;
    }
    removeEventFilter(&canceller);
    m_bHeaderDragging = false;
}

void CQuavoro3Dlg::on_header_released() {
    m_bHeaderReleased = true;
}

void CQuavoro3Dlg::mousePressEvent(QMouseEvent* e) {
    qDebug() << "CQuavoro3Dlg::mousePressEvent\n";
    m_ptDragStart = e->position().toPoint();
    m_bBodyPressed = e->button() == Qt::LeftButton;
}

void CQuavoro3Dlg::mouseMoveEvent(QMouseEvent* e) {
    // Only a drag that began with a left press on the body moves the window.
    if (!m_bBodyPressed || !(e->buttons() & Qt::LeftButton)) {
        m_bBodyPressed = false;
        return;
    }
    qDebug() << "CQuavoro3Dlg::mouseMoveEvent LB\n";
    move(pos() + (e->position().toPoint() - m_ptDragStart));
}

void CQuavoro3Dlg::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        m_bBodyPressed = false;
}

void CQuavoro3Dlg::on_maxButton_clicked() {
    qDebug() << "on_maxButton_clicked";
    QObject* button = qmlObject(QStringLiteral("maxButton"));
    if (button && button->property("state").toString() == QLatin1String("pos2"))
        showMaximized();
    else
        showNormal();
}

void CQuavoro3Dlg::on_minButton_clicked() {
    qDebug() << "on_minButton_clicked";
    showMinimized();
}

void CQuavoro3Dlg::fixGeometry() {
    ++m_nGeometryFixes;
    // The waveform view fits its frame from the first frame on: the nudge only makes
    // sure it still does, and changes nothing that shows (a resize would rescale the
    // view's axes and move the scene's lower half). The frame is anchored in the scene,
    // so it is never shifted by hand: that would lay the view over the header.
    if (m_pChartOverlay)
        m_pChartOverlay->update();
}

void CQuavoro3Dlg::on_userMousePosChanged() {
    qDebug() << "CQuavoro3Dlg::on_userMousePosChanged\n";
}

void CQuavoro3Dlg::on_bringToFrontButton_clicked() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w == this || !w->isVisible() || w->windowType() == Qt::Popup ||
            w->windowType() == Qt::ToolTip)
            continue;
        w->raise();
        w->activateWindow();
    }
    raise();
    activateWindow();
}
