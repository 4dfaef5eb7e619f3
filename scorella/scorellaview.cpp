#include "scorella/scorellaview.h"

#include <QApplication>
#include <QKeyEvent>

ScorellaView::ScorellaView(QWidget* parent) : QGraphicsView(parent) {
    setAttribute(Qt::WA_MouseTracking);
    // The viewport receives the pointer; without tracking there a new item would
    // follow the pointer only while a button is held.
    viewport()->setMouseTracking(true);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    scale(1, 1);
    setAlignment(Qt::AlignTop);
}

ScorellaView::~ScorellaView() = default;

QPointF ScorellaView::curScenePos() const {
    return mapToScene(pos());
}

void ScorellaView::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (scene())
            QApplication::sendEvent(scene(), e);
        return;
    default:
        QGraphicsView::keyPressEvent(e);
    }
}

void ScorellaView::scrollContentsBy(int dx, int dy) {
    QGraphicsView::scrollContentsBy(dx, dy);
    emit scrolled(curScenePos());
}
