/*
 * A child item that gives its owner a hit area and anchor handles. Its rectangle is the owner's
 * bounding rectangle grown by a margin, so it changes whenever the owner's does. It draws a green
 * square at each anchor only on screen and only while the owner is selected. Anchors are kept in
 * the owner's coordinates and hit-tested through ScorellaAnchorIndexAt.
 */
#include "scorella/selectionframe.h"

#include "scorella/anchors.h"
#include "scorella/itemtypes.h"

#include <QDebug>
#include <QPainter>
#include <QPrinter>

namespace {
// Growth on every side: an owner rectangle of (0, 0, 100, 20) gives a frame of (-5, -5, 110, 30).
constexpr double kFrameMargin = 5.0;
}

SelectionFrame::SelectionFrame(QGraphicsItem* parent) : QGraphicsItem(parent) {
    // Found by itemAt as before, but never swallows an event that the scene hands
    // to the toolkit's own dispatch (an edited text block lies below its frame).
    setAcceptedMouseButtons(Qt::NoButton);
}

SelectionFrame::~SelectionFrame() = default;

void SelectionFrame::setAnchors(QList<QPointF>& anchors) {
    m_listAnchors = anchors;
}

void SelectionFrame::addAnchor(QPointF p) {
    qDebug() << "add anchor" << p;
    m_listAnchors.append(p);
}

void SelectionFrame::setAnchor(int index, QPointF p) {
    qDebug() << "set anchor" << index << p;
    // An index out of range is ignored without a change.
    if (index >= 0 && index < m_listAnchors.size())
        m_listAnchors[index] = p;
}

int SelectionFrame::getAnchor(QPointF pos, QPointF& anchor) const {
    const int i = ScorellaAnchorIndexAt(m_listAnchors, pos);
    // On a miss, the output anchor is left as the caller passed it.
    if (i >= 0)
        anchor = m_listAnchors.at(i);
    return i;
}

bool SelectionFrame::isAnchor(QPointF pos) const {
    return ScorellaAnchorIndexAt(m_listAnchors, pos) >= 0;
}

QRectF SelectionFrame::boundingRect() const {
    const QGraphicsItem* owner = parentItem();
    // Without an owner there is nothing to frame, so the rectangle is empty.
    if (!owner)
        return QRectF(0, 0, 0, 0);
    return owner->boundingRect().adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin);
}

void SelectionFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // Handles never reach a printed page.
    if (dynamic_cast<QPrinter*>(painter->device()))
        return;
    const QGraphicsItem* owner = parentItem();
    if (!owner || !owner->isSelected())
        return;
    painter->setPen(QPen(QColor(Qt::green), 0, Qt::SolidLine));
    painter->setBrush(QBrush(Qt::green));
    // Each anchor gets a square of side 2 × kScorellaAnchorHalf centred on it.
    for (const QPointF& a : m_listAnchors)
        painter->drawRect(QRectF(a.x() - kScorellaAnchorHalf, a.y() - kScorellaAnchorHalf,
                                 2 * kScorellaAnchorHalf, 2 * kScorellaAnchorHalf));
}

int SelectionFrame::type() const {
    return ScorellaItemType::Frame;
}

// Empty handlers: with no accepted buttons, presses and moves are not handled here.
void SelectionFrame::mousePressEvent(QGraphicsSceneMouseEvent*) {}
void SelectionFrame::mouseMoveEvent(QGraphicsSceneMouseEvent*) {}
