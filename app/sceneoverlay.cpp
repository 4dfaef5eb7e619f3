#include "app/sceneoverlay.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QWidget>

#include <cmath>

SceneOverlay::SceneOverlay(QQuickWidget* view, QQuickItem* item, QWidget* widget, QObject* parent)
    : QObject(parent), m_view(view), m_item(item), m_widget(widget) {
    if (!m_view || !m_widget)
        return;
    m_widget->setParent(m_view);
    m_view->installEventFilter(this);
    if (m_item)
        trackAncestors();
    update();
}

void SceneOverlay::trackAncestors() {
    // The item's place in the view changes when it or any ancestor moves or resizes.
    for (QQuickItem* i = m_item; i; i = i->parentItem()) {
        connect(i, &QQuickItem::xChanged, this, &SceneOverlay::update);
        connect(i, &QQuickItem::yChanged, this, &SceneOverlay::update);
        connect(i, &QQuickItem::widthChanged, this, &SceneOverlay::update);
        connect(i, &QQuickItem::heightChanged, this, &SceneOverlay::update);
        connect(i, &QQuickItem::visibleChanged, this, &SceneOverlay::update);
    }
}

QRect SceneOverlay::targetRect() const {
    if (!m_item)
        return QRect();
    const QRectF r = m_item->mapRectToScene(QRectF(0, 0, m_item->width(), m_item->height()));
    const int left = int(std::floor(r.left())), top = int(std::floor(r.top()));
    const int right = int(std::ceil(r.right())), bottom = int(std::ceil(r.bottom()));
    return QRect(QPoint(left, top), QSize(std::max(0, right - left), std::max(0, bottom - top)));
}

void SceneOverlay::update() {
    if (!m_widget)
        return;
    if (!m_item || !m_view) {
        m_widget->hide();
        return;
    }
    const QRect r = targetRect();
    if (m_widget->geometry() != r)
        m_widget->setGeometry(r);
    const bool visible = m_item->isVisible() && !r.isEmpty();
    if (m_widget->isVisibleTo(m_view) != visible)
        m_widget->setVisible(visible);
    emit geometryChanged(r);
}

bool SceneOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The root item follows the view's size; catch the view's own resize too, so the
    // widget is right even before the scene has re-laid itself out.
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        update();
    return QObject::eventFilter(watched, event);
}
