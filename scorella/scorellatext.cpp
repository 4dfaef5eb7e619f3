/*
 * A movable, selectable single-line text item driven by m_nItemStatus. A new item (1) follows the
 * pointer until a left release. A left press on a placed item (0) grabs the mouse and drags it (2)
 * by each move's delta, and the release ungrabs and returns it to 0. A right press emits
 * showTextItemMenu for the scene to handle. getParamStr writes the keyword, position, size, text,
 * font, colour and rotation into one item line.
 */
#include "scorella/scorellatext.h"

#include "scorella/itemlines.h"
#include "scorella/itemtypes.h"
#include "scorella/mousegrab.h"

#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QStyleOptionGraphicsItem>

ScorellaText::ScorellaText(bool isNew, QGraphicsItem* parent)
    : QGraphicsTextItem(parent), m_ptLastScenePos(0, 0), m_cSelectionFrame(this) {
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    m_nItemStatus = isNew ? 1 : 0;
    setZValue(10.0);
    m_cSelectionFrame.setZValue(0.0);
    // Always selected here; the item-line reader sets the selection again.
    setSelected(true);
    // The keyword stored here becomes the keyword field of getParamStr's line.
    setData(ScorellaDataKeyword, QStringLiteral("scorella_text"));
}

ScorellaText::~ScorellaText() = default;

void ScorellaText::updateFrame() {
    const QRectF r = boundingRect();
    m_cSelectionFrame.addAnchor(QPointF(r.left(), r.top() + r.height()));
}

int ScorellaText::type() const {
    return ScorellaItemType::Text;
}

void ScorellaText::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                         QWidget* widget) {
    // On a printer the style state is cleared, so selection and focus outlines stay off the paper.
    if (dynamic_cast<QPrinter*>(painter->device())) {
        QStyleOptionGraphicsItem plain(*option);
        plain.state = QStyle::State_None;
        QGraphicsTextItem::paint(painter, &plain, widget);
        return;
    }
    QGraphicsTextItem::paint(painter, option, widget);
}

QString ScorellaText::getParamStr() {
    const QFont f = font();
    ScorellaTextLineFields fields;
    fields.keyword = data(ScorellaDataKeyword).toString();
    fields.pos = pos();
    fields.size = boundingRect().size();
    fields.text = toPlainText();
    fields.family = f.family();
    fields.pointSize = f.pointSize();
    fields.rgb = defaultTextColor().rgb();
    fields.rotation = rotation();
    fields.bold = f.weight() > QFont::Normal;
    fields.italic = f.style() != QFont::StyleNormal;
    fields.underline = f.underline();
    return ScorellaTextItemLine(fields);
}

void ScorellaText::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // buttons() must be exactly LeftButton: a press with another button also held does nothing.
    if (event->buttons() == Qt::LeftButton) {
        if (m_nItemStatus == 0) {
            m_bGrabbing = ScorellaGrabMouse(this);
            m_nItemStatus = 2;
            m_ptLastScenePos = event->scenePos();
        }
    } else if (event->buttons() == Qt::RightButton) {
        qDebug() << "item showTextItemMenu";
        emit showTextItemMenu(this);
    }
}

void ScorellaText::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (m_nItemStatus == 1) {
        setPos(event->scenePos());
    } else if (m_nItemStatus == 2 && event->buttons() == Qt::LeftButton) {
        // Moves by the change since the last event: going from (100, 50) to (103, 48) moves the
        // item by (3, -2).
        moveBy(event->scenePos().x() - m_ptLastScenePos.x(),
               event->scenePos().y() - m_ptLastScenePos.y());
        m_ptLastScenePos = event->scenePos();
    }
}

void ScorellaText::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (m_nItemStatus == 1 || m_nItemStatus == 2)) {
        // Kept, the grab would take the presses the scene hands to the toolkit's
        // own dispatch (inside an edited text block).
        ScorellaUngrabMouse(this, m_bGrabbing);
        m_nItemStatus = 0;
    }
}
