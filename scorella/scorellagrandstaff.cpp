#include "scorella/scorellagrandstaff.h"

#include "scorella/itemlines.h"
#include "scorella/itemtypes.h"
#include "scorella/vectorgeometry.h"

#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

ScorellaVectorGrandstaff::ScorellaVectorGrandstaff(bool isNew, QPointF pt1, QPointF pt2,
                                                   QGraphicsItem* parent)
    : QGraphicsObject(parent), m_ptLastScenePos(0, 0), m_cSelectionFrame(this) {
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    setSelected(isNew);
    m_nItemStatus = isNew ? 1 : 0;
    if (isNew) {
        m_pt1 = QPointF(0, 0);
        m_pt2 = QPointF(70, 70);
    } else {
        m_pt1 = pt1;
        m_pt2 = pt2;
    }
    QList<QPointF> anchors{m_pt1, m_pt2};
    m_cSelectionFrame.setAnchors(anchors);
    m_nActiveAnchor = 1;
    setData(ScorellaDataKeyword, QStringLiteral("scorella_grandstaff"));
}

ScorellaVectorGrandstaff::~ScorellaVectorGrandstaff() = default;

QRectF ScorellaVectorGrandstaff::boundingRect() const {
    return ScorellaSpanRect(m_pt1, m_pt2);
}

void ScorellaVectorGrandstaff::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine));
    const QList<QLine> lines = ScorellaGrandstaffLines(m_pt1, m_pt2);
    for (const QLine& l : lines)
        painter->drawLine(l);
}

int ScorellaVectorGrandstaff::type() const {
    return ScorellaItemType::Grandstaff;
}

QString ScorellaVectorGrandstaff::getParamStr() {
    return ScorellaVectorItemLine(data(ScorellaDataKeyword).toString(), pos(), m_pt1, m_pt2);
}

void ScorellaVectorGrandstaff::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "mouse press " << event->buttons();
    if (event->buttons() != Qt::LeftButton || m_nItemStatus != 0)
        return;
    m_ptLastScenePos = event->scenePos();
    QPointF anchor;
    const int i = m_cSelectionFrame.getAnchor(mapFromScene(event->scenePos()), anchor);
    if (i >= 0) {
        m_nActiveAnchor = i;
        m_nItemStatus = 3;
    } else {
        m_nItemStatus = 2;
    }
}

void ScorellaVectorGrandstaff::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "mouse move " << event->buttons();
    const bool bLeftOnly = event->buttons() == Qt::LeftButton;
    if (m_nItemStatus == 1) {
        if (event->buttons() == Qt::NoButton)
            setPos(event->scenePos());
    } else if (m_nItemStatus == 2) {
        if (bLeftOnly) {
            setPos(pos() + (event->scenePos() - m_ptLastScenePos));
            m_ptLastScenePos = event->scenePos();
        }
    } else if (m_nItemStatus == 4 || (m_nItemStatus == 3 && bLeftOnly)) {
        const QPointF q = mapFromScene(event->scenePos());
        prepareGeometryChange();
        m_cSelectionFrame.announceGeometryChange();
        if (m_nActiveAnchor == 0)
            m_pt1 = q;
        else
            m_pt2 = q;
        m_cSelectionFrame.setAnchor(m_nActiveAnchor, q);
        update();
    }
}

void ScorellaVectorGrandstaff::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "mouse release " << int(event->button());
    if (event->button() != Qt::LeftButton)
        return;
    qDebug() << "mouse release left button";
    if (m_nItemStatus == 1) {
        qDebug() << "mouse release item add button";
        m_nItemStatus = 4;
    } else if (m_nItemStatus >= 2) {
        if (m_nItemStatus != 2)
            qDebug() << "vectorgrandstaff itemresize";
        m_nItemStatus = 0;
    }
}
