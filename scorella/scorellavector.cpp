/*
 * The shared two-point item and its four kinds, which differ only in type, keyword, default second
 * point and drawing. A left press in idle either moves the whole item or, when it hits an anchor
 * found by the frame, reshapes that end. While being added, the item follows the pointer until a
 * first left release, then its second point follows until the next release. Changes to the points
 * run inside prepareGeometryChange and the frame's own notice, and the pointsChanged hook lets the
 * tie refresh its cached bounds. Each paint resets the ink and draws from a geometry helper.
 */
#include "scorella/scorellavector.h"

#include "scorella/itemlines.h"
#include "scorella/itemtypes.h"
#include "scorella/vectorgeometry.h"

#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// The ink of the drawn items, set on every paint: the painter may come with the page
// outlines' grey pen (a print renders the scene's background into the same painter).
void useInk(QPainter* painter) {
    painter->setPen(QPen(Qt::black));
    painter->setBrush(Qt::NoBrush);
}
} // namespace

ScorellaVectorItem::ScorellaVectorItem(bool bAdding, QPointF p1, QPointF p2, QPointF defaultP2,
                                       const QString& keyword, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_ptPressScene(0, 0), m_frame(this) {
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    setSelected(bAdding);
    m_nMouseState = bAdding ? 1 : 0;
    // A new item starts at the origin with defaultP2 as its second point, and its position follows
    // the pointer.
    if (bAdding) {
        m_p1 = QPointF(0, 0);
        m_p2 = defaultP2;
    } else {
        m_p1 = p1;
        m_p2 = p2;
    }
    // The anchor order p1 then p2 matters: an anchor index of 0 reshapes m_p1, and any other index
    // reshapes m_p2.
    QList<QPointF> anchors{m_p1, m_p2};
    m_frame.setAnchors(anchors);
    // Index 1 makes state 4, the stage after the placing click, drag m_p2. No press runs before
    // it, so nothing changes this value.
    m_nAnchor = 1;
    setData(ScorellaDataKeyword, keyword);
}

ScorellaVectorItem::~ScorellaVectorItem() = default;

QRectF ScorellaVectorItem::boundingRect() const {
    return ScorellaSpanRect(m_p1, m_p2);
}

QString ScorellaVectorItem::getParamStr() {
    return ScorellaVectorItemLine(data(ScorellaDataKeyword).toString(), pos(), m_p1, m_p2);
}

void ScorellaVectorItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "mouse press " << event->buttons();
    if (event->buttons() != Qt::LeftButton || m_nMouseState != 0)
        return;
    m_ptPressScene = event->scenePos();
    QPointF anchor;
    // Anchors are stored in item coordinates, so the scene point is mapped before the hit test.
    const int i = m_frame.getAnchor(mapFromScene(event->scenePos()), anchor);
    // A miss (-1) drags the whole item; a hit reshapes the end it stands on.
    if (i < 0) {
        m_nMouseState = 2;
    } else {
        m_nAnchor = i;
        m_nMouseState = 3;
    }
}

void ScorellaVectorItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "bitmap mouse move event";
    qDebug() << "mouse move " << event->buttons();
    switch (m_nMouseState) {
    case 1:
        if (event->buttons() == Qt::NoButton)
            setPos(event->scenePos());
        break;
    case 2:
        if (event->buttons() == Qt::LeftButton) {
            // This is the same delta drag as the time signature: scene movement since the last
            // event is added to the position.
            setPos(event->scenePos() - m_ptPressScene + pos());
            m_ptPressScene = event->scenePos();
        }
        break;
    case 3:
    case 4: {
        // Dragging an anchor needs the left button held, while the second point of a new item
        // (state 4) follows the bare pointer.
        if (m_nMouseState == 3 && event->buttons() != Qt::LeftButton)
            break;
        qDebug() << "bitmap mouse move event resize";
        const QPointF p = mapFromScene(event->scenePos());
        // Both notices come before the points change, because the item's bounds and the frame's
        // bounds are derived from them.
        prepareGeometryChange();
        m_frame.announceGeometryChange();
        if (m_nAnchor == 0)
            m_p1 = p;
        else
            m_p2 = p;
        // The hook runs after the new point is set and before update, so the tie's cached bounds
        // match what is painted.
        pointsChanged();
        // Keeps the handle on the end that moved.
        m_frame.setAnchor(m_nAnchor, p);
        update();
        break;
    }
    default:
        break;
    }
}

void ScorellaVectorItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "mouse release " << int(event->button());
    if (event->button() != Qt::LeftButton)
        return;
    qDebug() << "mouse release left button";
    switch (m_nMouseState) {
    case 1:
        qDebug() << "mouse release item add button";
        // The first click fixes the position; after it the second point follows the pointer until
        // the next left release.
        m_nMouseState = 4;
        break;
    case 3:
    case 4:
        qDebug() << "vectorgrandstaff itemresize";
        m_nMouseState = 0;
        break;
    default:
        // This covers states 0 and 2: the end of a move, or a stray release.
        m_nMouseState = 0;
        break;
    }
}

// Triplet ------------------------------------------------------------------------

ScorellaVectorTriplet::ScorellaVectorTriplet(bool bAdding, QPointF p1, QPointF p2,
                                             QGraphicsItem* parent)
    : ScorellaVectorItem(bAdding, p1, p2, QPointF(100, 0), QStringLiteral("scorella_triplet"),
                         parent) {}

int ScorellaVectorTriplet::type() const {
    return ScorellaItemType::Triplet;
}

void ScorellaVectorTriplet::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const ScorellaTripletDrawing d = ScorellaTripletGeometry(m_p1, m_p2);
    // When the helper reports nothing to draw, paint returns before touching the painter.
    if (!d.bDraws)
        return;
    useInk(painter);
    painter->setFont(QFont());
    // Draws the digit 3 in the default font at the helper's text point.
    painter->drawText(d.ptText, QString::asprintf("%d", 3));
    for (const QLine& l : d.lines)
        painter->drawLines(&l, 1);
}

// Tie ------------------------------------------------------------------------------

QRectF ScorellaTieBounds(QPointF p1, QPointF p2) {
    const ScorellaTieArc arc = ScorellaTieArcFromPoints(p1, p2);
    if (!arc.bDraws)
        return QRectF(p1, QSizeF(0, 0));
    QPainterPath path;
    // A new path starts at (0, 0), so arcTo first adds a line from the origin to the arc. The
    // bounds therefore cover the origin and the arc, whose 45-degree span is fixed here.
    path.arcTo(arc.rcArc, arc.dStartAngle, 45.0);
    return path.boundingRect();
}

ScorellaVectorNoteTie::ScorellaVectorNoteTie(bool bAdding, QPointF p1, QPointF p2,
                                             QGraphicsItem* parent)
    : ScorellaVectorItem(bAdding, p1, p2, QPointF(100, 0), QStringLiteral("scorella_notetie"),
                         parent) {
    // The bounds are computed here, once the base has set the points; after that, pointsChanged
    // keeps them current during reshaping.
    m_rcBounds = ScorellaTieBounds(m_p1, m_p2);
}

int ScorellaVectorNoteTie::type() const {
    return ScorellaItemType::NoteTie;
}

QRectF ScorellaVectorNoteTie::boundingRect() const {
    return m_rcBounds;
}

void ScorellaVectorNoteTie::pointsChanged() {
    m_rcBounds = ScorellaTieBounds(m_p1, m_p2);
}

void ScorellaVectorNoteTie::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const ScorellaTieArc arc = ScorellaTieArcFromPoints(m_p1, m_p2);
    if (!arc.bDraws)
        return;
    useInk(painter);
    // drawArc takes its start and span in sixteenths of a degree.
    painter->drawArc(arc.rcDraw, arc.nStart16, arc.nSpan16);
}

// Tablature lines ------------------------------------------------------------------

ScorellaVectorLineTab::ScorellaVectorLineTab(bool bAdding, QPointF p1, QPointF p2,
                                             QGraphicsItem* parent)
    : ScorellaVectorItem(bAdding, p1, p2, QPointF(70, 70), QStringLiteral("scorella_linetab"),
                         parent) {}

int ScorellaVectorLineTab::type() const {
    return ScorellaItemType::LineTab;
}

void ScorellaVectorLineTab::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QList<QLine> lines = ScorellaLineTabLines(m_p1, m_p2);
    useInk(painter);
    for (const QLine& l : lines)
        painter->drawLines(&l, 1);
}

// Free line ------------------------------------------------------------------------

ScorellaVectorInteractiveLine::ScorellaVectorInteractiveLine(bool bAdding, QPointF p1, QPointF p2,
                                                             QGraphicsItem* parent)
    : ScorellaVectorItem(bAdding, p1, p2, QPointF(100, 0),
                         QStringLiteral("scorella_interactiveline"), parent) {}

int ScorellaVectorInteractiveLine::type() const {
    return ScorellaItemType::InteractiveLine;
}

void ScorellaVectorInteractiveLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*,
                                          QWidget*) {
    const QLine l = ScorellaFreeLine(m_p1, m_p2);
    useInk(painter);
    painter->drawLines(&l, 1);
}
