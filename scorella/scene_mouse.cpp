// The scene's own mouse dispatch: each event goes to every selected item, to one
// owner when the pointer is on an anchor, and to the toolkit's dispatch only
// inside an edited text block.

#include "scorella/globals.h"
#include "scorella/itemtypes.h"
#include "scorella/scorellamainwin.h"
#include "scorella/scorellascene.h"
#include "scorella/selectionframe.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QPainterPath>

using scorella::g_pMainWin;

namespace {
constexpr int kEditingFlags =
    Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;

int itemStatusOf(QGraphicsItem* item) {
    const QObject* o = dynamic_cast<QObject*>(item);
    if (!o)
        return 0;
    const QVariant v = o->property("itemStatus");
    return v.isValid() ? v.toInt() : 0;
}
} // namespace

bool ScorellaIsEditedTextBlock(QGraphicsItem* item) {
    if (!item || item->type() != ScorellaItemType::TextBlock)
        return false;
    const auto* t = dynamic_cast<QGraphicsTextItem*>(item);
    return t && (int(t->textInteractionFlags()) & kEditingFlags);
}

SelectionFrame* ScorellaScene::frameAt(QPointF scenePos) const {
    QGraphicsItem* hit = itemAt(scenePos, QTransform());
    if (!hit || hit->type() != ScorellaItemType::Frame || !hit->parentItem())
        return nullptr;
    return static_cast<SelectionFrame*>(hit);
}

bool ScorellaScene::onAnchor(SelectionFrame* frame, QPointF scenePos) const {
    return frame && frame->isAnchor(frame->mapFromScene(scenePos));
}

// The edited, selected text block under the point. With bStopOthers, every other
// edited block stops editing on the way (a press elsewhere ends its editing).
QGraphicsTextItem* ScorellaScene::editedTextBlockAt(QPointF scenePos, bool bStopOthers) {
    const QList<QGraphicsItem*> sel = selectedItems();
    for (QGraphicsItem* it : sel) {
        if (!ScorellaIsEditedTextBlock(it))
            continue;
        auto* block = dynamic_cast<QGraphicsTextItem*>(it);
        if (it->sceneBoundingRect().contains(scenePos))
            return block;
        if (bStopOthers)
            block->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    return nullptr;
}

void ScorellaScene::beginRubberBand(QPointF scenePos) {
    clearSelection();
    m_bRubberBand = true;
    m_rcRubberBand = QRectF(scenePos, QSizeF(0, 0));
}

void ScorellaScene::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    const QPointF pos = e->scenePos();
    e->accept();
    if (e->button() == Qt::LeftButton && m_pTypingTextBlock) {
        m_pTypingTextBlock->setTextInteractionFlags(Qt::NoTextInteraction);
        m_pTypingTextBlock = nullptr;
        // The typed block is finished work.
        g_pMainWin->notifyQV();
    }
    if (editedTextBlockAt(pos, true)) {
        QGraphicsScene::mousePressEvent(e);
        return;
    }
    if (e->button() != Qt::LeftButton) {
        if (e->button() == Qt::RightButton)
            if (SelectionFrame* frame = frameAt(pos))
                sendEvent(frame->parentItem(), e);
        return;
    }
    QGraphicsItem* hit = itemAt(pos, QTransform());
    if (!hit) {
        beginRubberBand(pos);
        return;
    }
    if (SelectionFrame* frame = frameAt(pos)) {
        QGraphicsItem* owner = frame->parentItem();
        owner->setSelected(true);
        setFocusItem(nullptr, Qt::OtherFocusReason);
        if (onAnchor(frame, pos)) {
            sendEvent(owner, e);
            return;
        }
    }
    const QList<QGraphicsItem*> sel = selectedItems();
    for (QGraphicsItem* it : sel)
        sendEvent(it, e);
}

void ScorellaScene::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    const QPointF pos = e->scenePos();
    e->accept();
    if (m_bRubberBand) {
        m_rcRubberBand.setWidth(pos.x() - m_rcRubberBand.x());
        m_rcRubberBand.setHeight(pos.y() - m_rcRubberBand.y());
        update();
        return;
    }
    if (m_pTypingTextBlock && g_pMainWin->m_bQuickTextMode)
        m_pTypingTextBlock->setPos(pos);
    if (editedTextBlockAt(pos, false)) {
        QGraphicsScene::mouseMoveEvent(e);
        return;
    }
    if (SelectionFrame* frame = frameAt(pos); frame && onAnchor(frame, pos)) {
        sendEvent(frame->parentItem(), e);
        return;
    }
    const QList<QGraphicsItem*> sel = selectedItems();
    for (QGraphicsItem* it : sel)
        sendEvent(it, e);
}

void ScorellaScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    const QPointF pos = e->scenePos();
    e->accept();
    if (editedTextBlockAt(pos, false)) {
        QGraphicsScene::mouseReleaseEvent(e);
        return;
    }
    if (e->button() != Qt::LeftButton) {
        if (e->button() == Qt::RightButton)
            if (SelectionFrame* frame = frameAt(pos))
                sendEvent(frame->parentItem(), e);
        return;
    }
    if (m_bRubberBand) {
        setFocusItem(nullptr, Qt::OtherFocusReason);
        m_bRubberBand = false;
        QPainterPath path;
        // Dragged up or left the band has a negative size; it selects the same.
        path.addRect(m_rcRubberBand.normalized());
        setSelectionArea(path, Qt::ReplaceSelection, Qt::ContainsItemBoundingRect, QTransform());
        m_rcRubberBand = QRectF(0, 0, 0, 0);
        update();
        return;
    }
    if (SelectionFrame* frame = frameAt(pos)) {
        QGraphicsItem* owner = frame->parentItem();
        if (m_pTypingTextBlock && static_cast<QGraphicsItem*>(m_pTypingTextBlock) != owner)
            m_pTypingTextBlock = nullptr;
        if (onAnchor(frame, pos)) {
            sendEvent(owner, e);
            if (dynamic_cast<QObject*>(owner) && itemStatusOf(owner) == 0)
                g_pMainWin->notifyQV();
            return;
        }
    }
    const QList<QGraphicsItem*> sel = selectedItems();
    if (sel.isEmpty())
        return;
    for (QGraphicsItem* it : sel)
        sendEvent(it, e);
    g_pMainWin->notifyQV();
}

void ScorellaScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF pos = e->scenePos();
    QGraphicsItem* hit = itemAt(pos, QTransform());
    if (!hit) {
        beginRubberBand(pos);
        return;
    }
    if (SelectionFrame* frame = frameAt(pos)) {
        QGraphicsItem* owner = frame->parentItem();
        if (m_pTypingTextBlock && static_cast<QGraphicsItem*>(m_pTypingTextBlock) != owner)
            m_pTypingTextBlock = nullptr;
        sendEvent(owner, e);
        setFocusItem(owner, Qt::OtherFocusReason);
    }
}
