#pragma once
// Shared by the pad's item tests: mouse events with exact button sets sent through
// the scene, single items rendered to an image, and a driver that answers popup
// menus and modal dialogs from the event loop.

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <functional>

// One mouse event delivered to the scene as the view would deliver it.
inline void SceneMouse(QGraphicsScene* scene, QEvent::Type type, QPointF pos,
                       Qt::MouseButton button, Qt::MouseButtons buttons) {
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(pos);
    e.setScreenPos(pos.toPoint());
    e.setButtonDownScenePos(button, pos);
    e.setButton(button);
    e.setButtons(buttons);
    e.setLastScenePos(pos);
    QApplication::sendEvent(scene, &e);
}
inline void Press(QGraphicsScene* s, QPointF p, Qt::MouseButton b = Qt::LeftButton) {
    SceneMouse(s, QEvent::GraphicsSceneMousePress, p, b, b);
}
inline void Release(QGraphicsScene* s, QPointF p, Qt::MouseButton b = Qt::LeftButton) {
    SceneMouse(s, QEvent::GraphicsSceneMouseRelease, p, b, Qt::NoButton);
}
inline void Move(QGraphicsScene* s, QPointF p, Qt::MouseButtons held = Qt::NoButton) {
    SceneMouse(s, QEvent::GraphicsSceneMouseMove, p, Qt::NoButton, held);
}
inline void Click(QGraphicsScene* s, QPointF p) {
    Press(s, p);
    Release(s, p);
}
inline void DoubleClick(QGraphicsScene* s, QPointF p) {
    Press(s, p);
    Release(s, p);
    SceneMouse(s, QEvent::GraphicsSceneMouseDoubleClick, p, Qt::LeftButton, Qt::LeftButton);
    Release(s, p);
}

// The item painted alone on white at 1:1, without antialiasing, its origin at
// `origin` of the image.
inline QImage RenderItem(QGraphicsItem* item, QPoint origin = QPoint(200, 200),
                         QSize size = QSize(400, 400)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(origin);
    QStyleOptionGraphicsItem opt;
    item->paint(&p, &opt, nullptr);
    p.end();
    return img;
}

// Any dark pixel within one pixel of the item point (x, y).
inline bool InkNear(const QImage& img, QPoint origin, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = origin + QPoint(x + dx, y + dy);
            if (img.rect().contains(p) && qGray(img.pixel(p)) < 128)
                return true;
        }
    return false;
}

inline int InkCount(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

// Hands each new popup menu or modal dialog, in the order they appear, to the
// next step. Steps run queued inside the widget's own event loop, so a step may
// open the next modal widget.
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    explicit ModalDriver(QList<Step> steps) : m_steps(std::move(steps)) {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }
    int handled() const { return m_nHandled; }
    QStringList titles;

private:
    void poll() {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w || w->property("modalDriverSeen").toBool() || m_nHandled >= m_steps.size())
            return;
        w->setProperty("modalDriverSeen", true);
        titles << w->windowTitle();
        Step step = m_steps.at(m_nHandled++);
        QPointer<QWidget> pw(w);
        QMetaObject::invokeMethod(
            this,
            [pw, step] {
                if (pw)
                    step(pw);
            },
            Qt::QueuedConnection);
    }
    QList<Step> m_steps;
    int m_nHandled = 0;
    QTimer m_timer;
};

// A step that chooses the menu entry with this text, as a click would: the menu
// closes, then the entry triggers.
inline ModalDriver::Step ChooseMenuEntry(const QString& text) {
    return [text](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu)
            return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == text)
                chosen = a;
        menu->hide();
        if (chosen)
            chosen->trigger();
    };
}
