#include "scorella/scorellabitmap.h"

#include "scorella/itemnumbers.h"
#include "scorella/itemtypes.h"

#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QStyleOptionGraphicsItem>

ScorellaBitmap::ScorellaBitmap(const QPixmap& pixmap, int id, bool isNew, QPixmap alternate,
                               QGraphicsItem* parent)
    : QObject(nullptr), QGraphicsPixmapItem(parent), m_ptLastScenePos(0, 0),
      m_cSelectionFrame(this), m_nSymbolId(id), m_cAltPixmap(alternate), m_cPixmap(pixmap) {
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    setInverted(false);
    m_cSelectionFrame.announceGeometryChange();
    setOffset(-(m_cPixmap.width() / 2), -(m_cPixmap.height() / 2));
    setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    if (isNew) {
        m_nItemStatus = 1;
        setSelected(true);
    } else {
        m_nItemStatus = 0;
        setSelected(false);
    }
    setZValue(10.0);
    m_cSelectionFrame.setZValue(0.0);
    m_cSelectionFrame.addAnchor(boundingRect().topLeft());
    setData(ScorellaDataSymbolId, id);
    setData(ScorellaDataKeyword, QStringLiteral("scorella_bitmap"));
}

ScorellaBitmap::~ScorellaBitmap() {
    qDebug() << "bitmap destructor";
}

int ScorellaBitmap::type() const {
    return ScorellaItemType::Bitmap;
}

void ScorellaBitmap::setInverted(bool inverted) {
    m_bInverted = inverted && !m_cAltPixmap.isNull();
    const QPixmap& shown = m_bInverted ? m_cAltPixmap : m_cPixmap;
    m_cSelectionFrame.announceGeometryChange();
    setPixmap(shown);
}

QString ScorellaBitmap::getParamStr() {
    return data(ScorellaDataKeyword).toString() + QLatin1Char(' ') +
           QString::number(data(ScorellaDataSymbolId).toInt()) + QLatin1Char(' ') +
           QString::number(ScorellaTruncToInt(scenePos().x())) + QLatin1Char(' ') +
           QString::number(ScorellaTruncToInt(scenePos().y())) + QLatin1Char(' ') +
           QString::number(m_bInverted ? 1 : 0) + QLatin1Char('\n');
}

void ScorellaBitmap::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                           QWidget* widget) {
    if (dynamic_cast<QPrinter*>(painter->device())) {
        QStyleOptionGraphicsItem plain(*option);
        plain.state = QStyle::State_None;
        QGraphicsPixmapItem::paint(painter, &plain, widget);
        return;
    }
    QGraphicsPixmapItem::paint(painter, option, widget);
}

void ScorellaBitmap::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->buttons() == Qt::LeftButton) {
        m_ptLastScenePos = event->scenePos();
        if (m_nItemStatus == 0)
            m_nItemStatus = 2;
    } else if (event->buttons() == Qt::RightButton && !m_cAltPixmap.isNull() &&
               m_nItemStatus == 1) {
        setInverted(true);
    }
}

void ScorellaBitmap::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (m_nItemStatus == 1) {
        setPos(event->scenePos());
    } else if (m_nItemStatus == 2) {
        moveBy(event->scenePos().x() - m_ptLastScenePos.x(),
               event->scenePos().y() - m_ptLastScenePos.y());
        m_ptLastScenePos = event->scenePos();
    }
}

void ScorellaBitmap::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "bitmap:" << m_nSymbolId << " mouse release " << int(event->button());
    if (event->button() == Qt::LeftButton) {
        if (m_nItemStatus == 1 || m_nItemStatus == 2)
            m_nItemStatus = 0;
    } else if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton) &&
               !m_cAltPixmap.isNull() && m_nItemStatus == 1) {
        setInverted(false);
    }
}
