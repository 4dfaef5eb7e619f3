// The scene's keyboard: rest mode while Control is held, nudging, deleting, copying
// and pasting the selection, and repeating the last item placed.

#include "scorella/globals.h"
#include "scorella/scorellamainwin.h"
#include "scorella/scorellascene.h"
#include "scorella/scorellatextblock.h"

#include <QCursor>

#include <QDebug>
#include <QGraphicsItem>
#include <QKeyEvent>

using scorella::g_pMainWin;

namespace {
bool anyEdited(const QList<QGraphicsItem*>& items) {
    for (QGraphicsItem* it : items)
        if (ScorellaIsEditedTextBlock(it))
            return true;
    return false;
}

bool isTextEditingKey(QKeyEvent* e) {
    return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) ||
           e->matches(QKeySequence::Cut) || e->matches(QKeySequence::SelectAll);
}

QString lineOf(QGraphicsItem* item) {
    QString line;
    QObject* o = dynamic_cast<QObject*>(item);
    if (o && o->metaObject()->indexOfMethod("getParamStr()") >= 0)
        QMetaObject::invokeMethod(o, "getParamStr", Qt::DirectConnection,
                                  Q_RETURN_ARG(QString, line));
    return line;
}
} // namespace

void ScorellaScene::keyPressEvent(QKeyEvent* e) {
    qDebug() << "key press" << e->key() << e->isAutoRepeat();
    if (e->key() == Qt::Key_Control) {
        g_pMainWin->setRestMode(true);
        QGraphicsScene::keyPressEvent(e);
        return;
    }
    // In the text block being edited these keys are its text's, and only its text's:
    // the page's copy would replace the copied items with the block, its paste would
    // add them (or a block) beside the text pasted.
    if (isTextEditingKey(e) && ScorellaIsEditedTextBlock(focusItem())) {
        QGraphicsScene::keyPressEvent(e);
        return;
    }
    // Copy and paste act as the keys go down, as in any editor: by the letter's release
    // Ctrl may be up already.
    if (e->matches(QKeySequence::Copy)) {
        copySelection();
        QGraphicsScene::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        onPaste();
        QGraphicsScene::keyPressEvent(e);
        return;
    }
    const int key = e->key();
    if (g_pMainWin->m_bQuickTextMode && key >= 0x20 && key <= 0x5A) {
        if (!anyEdited(items()))
            startQuickTextBlock();
        QGraphicsScene::keyPressEvent(e);
        return;
    }
    if (key == Qt::Key_F5) {
        g_pMainWin->onQuickTextAction(!g_pMainWin->m_bQuickTextMode);
        if (!g_pMainWin->m_bQuickTextMode)
            m_pTypingTextBlock = nullptr;
        return;
    }
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        QGraphicsScene::keyPressEvent(e);
        return;
    }
    const QList<QGraphicsItem*> selected = selectedItems();
    if (!selected.isEmpty() && !anyEdited(selected)) {
        for (QGraphicsItem* it : selected)
            it->moveBy(dx, dy);
        m_bNudged = true;
    }
    QGraphicsScene::keyPressEvent(e);
}

void ScorellaScene::keyReleaseEvent(QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        const QList<QGraphicsItem*> selected = selectedItems();
        if (selected.isEmpty())
            return;
        if (anyEdited(selected)) {
            QGraphicsScene::keyReleaseEvent(e);
            return;
        }
        for (QGraphicsItem* it : selected) {
            if (!it->parentItem())
                deleteSceneItem(it);
        }
        g_pMainWin->notifyQV();
        return;
    }
    if (key == Qt::Key_Control) {
        g_pMainWin->setRestMode(false);
        return;
    }
    if (key == Qt::Key_Space) {
        if (anyEdited(items())) {
            QGraphicsScene::keyReleaseEvent(e);
            return;
        }
        if (!m_pNewItem)
            return;
        const QString line = lineOf(m_pNewItem);
        qDebug() << "add same item" << line;
        constructItem(line, true, kOffsetAtPointer);
        return;
    }
    // The nudged positions are reported once, when the key is let go.
    if ((key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) &&
        !e->isAutoRepeat() && m_bNudged) {
        m_bNudged = false;
        QGraphicsScene::keyReleaseEvent(e);
        g_pMainWin->notifyQV();
        return;
    }
    QGraphicsScene::keyReleaseEvent(e);
}

void ScorellaScene::startQuickTextBlock() {
    auto* block = new ScorellaTextBlock(false, QStringLiteral(" "), QRectF(0, 0, 0, 0), nullptr);
    m_pTypingTextBlock = block;
    addNewItem(block);
    const QPoint global = QCursor::pos();
    const QPointF scenePos = pointerScenePos();
    qDebug() << "1:" << global;
    qDebug() << "2:" << scenePos;
    block->setPos(scenePos);
    block->setSelected(true);
    block->setTextInteractionFlags(Qt::TextEditorInteraction);
    block->setFocus();
    block->adjustSize();
    block->updateFrame();
}

void ScorellaScene::copySelection() {
    const QList<QGraphicsItem*> selected = selectedItems();
    // A copy replaces what an earlier one left, so a paste makes only these.
    if (!selected.isEmpty()) {
        m_slClipboard.clear();
        for (QGraphicsItem* it : selected)
            m_slClipboard.append(lineOf(it));
    }
    qDebug() << "copy" << m_slClipboard;
}

void ScorellaScene::onPaste() {
    if (m_slClipboard.isEmpty())
        return;
    for (const QString& line : std::as_const(m_slClipboard))
        constructItem(line, false, 30);
    g_pMainWin->notifyQV();
}
