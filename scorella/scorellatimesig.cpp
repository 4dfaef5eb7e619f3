/*
 * A movable, selectable time-signature item that draws its two numbers as stacked bold text. The
 * constructor puts it in state 1 when it is being added, and the mouse handlers move it through
 * its states: while placing, it follows the pointer with no button held until a left release; from
 * idle, a left press starts a drag. getParamStr turns the keyword, position and both numbers into
 * the item's line. The child SelectionFrame holds one anchor, at the top-left of the fixed box.
 */
#include "scorella/scorellatimesig.h"

#include "scorella/itemlines.h"
#include "scorella/itemtypes.h"
#include "scorella/vectorgeometry.h"

#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QTextOption>

ScorellaTimeSig::ScorellaTimeSig(int numerator, int denominator, bool bAdding,
                                 QGraphicsItem* parent)
    : QGraphicsObject(parent), m_ptPressScene(0, 0), m_frame(this), m_nNumerator(numerator),
      m_nDenominator(denominator) {
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    setSelected(bAdding);
    // Z 10 stacks the time signature above sibling items left at the default z of 0.
    setZValue(10.0);
    m_nMouseState = bAdding ? 1 : 0;
    // Fixed corners: nothing else assigns m_p1 or m_p2, so the box never changes and no geometry
    // notice is needed.
    m_p1 = QPointF(-10, 0);
    m_p2 = QPointF(20, 45);
    // This must come after m_p1 and m_p2 are set, because boundingRect is built from them.
    QList<QPointF> anchors{boundingRect().topLeft()};
    m_frame.setAnchors(anchors);
    setData(ScorellaDataKeyword, QStringLiteral("scorella_timesig"));
}

ScorellaTimeSig::~ScorellaTimeSig() = default;

QString ScorellaTimeSig::text() const {
    // Each number is padded to two characters: 3 over 4 gives " 3\n 4", and 12 over 8 gives "12\n
    // 8". A three-digit number widens its line.
    return QString::asprintf("%2d\n%2d", m_nNumerator, m_nDenominator);
}

int ScorellaTimeSig::type() const {
    return ScorellaItemType::TimeSig;
}

QRectF ScorellaTimeSig::boundingRect() const {
    return ScorellaSpanRect(m_p1, m_p2);
}

void ScorellaTimeSig::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // Black, as on screen: a print hands over a painter with the page outlines' pen.
    painter->setPen(QPen(Qt::black));
    painter->setFont(QFont(QStringLiteral("Arial"), 18, QFont::Bold));
    const QString t = text();
    // Measuring against an empty rectangle at the origin gives the space the two lines need in the
    // font just set; the same rectangle is used for the text and the dashed outline.
    const QRectF r = painter->boundingRect(QRectF(0, 0, 0, 0), Qt::AlignHCenter, t);
    painter->drawText(r, t, QTextOption());
    qDebug() << "timesig " << r;
    // The dashed outline appears only on screen and only while the item is selected; a printer
    // device skips it.
    if (!dynamic_cast<QPrinter*>(painter->device()) && isSelected()) {
        painter->setPen(QPen(QBrush(Qt::black), 0, Qt::DashLine));
        painter->drawRect(r);
    }
}

QString ScorellaTimeSig::getParamStr() {
    return ScorellaTimeSigLine(data(ScorellaDataKeyword).toString(), pos(), m_nNumerator,
                               m_nDenominator);
}

void ScorellaTimeSig::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "mouse press " << event->buttons();
    // A press during placement (state 1) is ignored, so the left release that follows is what ends
    // placing.
    if (event->buttons() == Qt::LeftButton && m_nMouseState == 0) {
        m_ptPressScene = event->scenePos();
        m_nMouseState = 2;
    }
}

void ScorellaTimeSig::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "bitmap mouse move event";
    qDebug() << "mouse move " << event->buttons();
    if (m_nMouseState == 1 && event->buttons() == Qt::NoButton) {
        setPos(event->scenePos());
    } else if (m_nMouseState == 2 && event->buttons() == Qt::LeftButton) {
        // Moving by the change since the last event keeps the grab offset. The stored point
        // advances on each move, so the deltas add up to the whole drag.
        setPos(pos() + (event->scenePos() - m_ptPressScene));
        m_ptPressScene = event->scenePos();
    }
}

void ScorellaTimeSig::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "mouse release " << int(event->button());
    // Other buttons leave the state unchanged, so a right click does not end placing.
    if (event->button() != Qt::LeftButton)
        return;
    qDebug() << "mouse release left button";
    if (m_nMouseState == 1)
        qDebug() << "mouse release item add button";
    // A left release ends either placing or dragging.
    m_nMouseState = 0;
}
