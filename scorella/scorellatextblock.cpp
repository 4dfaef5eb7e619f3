#include "scorella/scorellatextblock.h"

#include "scorella/globals.h"
#include "scorella/itemlines.h"
#include "scorella/scorellamainwin.h"
#include "scorella/itemtypes.h"
#include "scorella/mousegrab.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {
// The scene hands events on with sendEvent, which leaves the item position unset;
// the text item's own handlers read it (caret, word, and its edge test, which
// would otherwise take every event for a press on the edge and drag the selection).
void mapEventToItem(QGraphicsItem* item, QGraphicsSceneMouseEvent* event) {
    event->setPos(item->mapFromScene(event->scenePos()));
    event->setLastPos(item->mapFromScene(event->lastScenePos()));
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        event->setButtonDownPos(b, item->mapFromScene(event->buttonDownScenePos(b)));
}

const char* const kHintText =
    "Text Block:\r\n\r\nSet the size with the Mouse.\r\nDouble-click to Edit.";
const char* const kSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18", "20",
                              "22", "24", "26", "28", "30", "32", "34", "36"};
constexpr int kEditingBits =
    Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
} // namespace

ScorellaTextBlock::ScorellaTextBlock(bool bAdding, const QString& text, const QRectF& rect,
                                     QGraphicsItem* parent)
    : QGraphicsTextItem(parent), m_ptPressScene(0, 0), m_frame(this), m_p1(0, 0), m_p2(0, 0) {
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    m_nMouseState = bAdding ? 1 : 0;
    setZValue(10.0);
    m_frame.setZValue(0.0);
    setSelected(bAdding);
    qDebug() << "scrltextblock " << text;
    double w = rect.width();
    double h = rect.height();
    if (text.isEmpty() && rect.width() == 0.0 && rect.height() == 0.0) {
        setPlainText(QString::fromLatin1(kHintText));
        // Whole units, as every laid-out frame: the line carries them exactly.
        w = std::ceil(document()->size().width());
        h = std::ceil(document()->size().height());
    } else {
        setPlainText(text);
    }
    m_p1 = QPointF(0, 0);
    m_p2 = QPointF(w + 1.0, h);
    QList<QPointF> anchors{boundingRect().topLeft(), boundingRect().bottomRight()};
    m_frame.setAnchors(anchors);
    m_nAnchor = 1;
    setTextWidth(boundingRect().width() - 1.0);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setData(ScorellaDataKeyword, QStringLiteral("scorella_textblock_begin"));

    m_fontSizeMenu.addAction(QStringLiteral("Font point size"));
    m_fontSizeMenu.addSeparator();
    for (const char* size : kSizes) {
        qDebug() << size;
        QAction* a = m_fontSizeMenu.addAction(QString::fromLatin1(size));
        connect(a, &QAction::triggered, this, &ScorellaTextBlock::onFontSizeChange);
    }
}

ScorellaTextBlock::~ScorellaTextBlock() = default;

bool ScorellaTextBlock::isEditing() const {
    return int(textInteractionFlags()) & kEditingBits;
}

QRectF ScorellaTextBlock::boundingRect() const {
    return QRectF(m_p1, QSizeF(m_p2.x() - m_p1.x(), m_p2.y() - m_p1.y()));
}

void ScorellaTextBlock::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                              QWidget* widget) {
    if (dynamic_cast<QPrinter*>(painter->device())) {
        QStyleOptionGraphicsItem plain(*option);
        plain.state = QStyle::State_None;
        QGraphicsTextItem::paint(painter, &plain, widget);
        return;
    }
    QGraphicsTextItem::paint(painter, option, widget);
}

int ScorellaTextBlock::type() const {
    return ScorellaItemType::TextBlock;
}

QString ScorellaTextBlock::getParamStr() {
    return ScorellaTextBlockLines(data(ScorellaDataKeyword).toString(), pos(),
                                  boundingRect().size(), toPlainText(), m_nPointSize);
}

void ScorellaTextBlock::updateFrame() {
    // The layout's width rounded up: at that width the lines break where they do now.
    const double w = std::ceil(document()->size().width());
    setTextWidth(w);
    setFrame(w + 1.0, std::ceil(textHeight()));
}

void ScorellaTextBlock::fitTextWidth() {
    const double w = std::max(1.0, std::round(m_p2.x() - m_p1.x()));
    setTextWidth(w - 1.0);
    setFrame(w, std::round(m_p2.y() - m_p1.y()));
}

void ScorellaTextBlock::setStoredFrame(int w, int h) {
    const double dW = std::max(1.0, double(w));
    const double dH = std::max(0.0, double(h));
    // The cut took less than one unit of the frame, which was then as wide as the
    // text (not one wider): at the right width the text's height lies within one
    // unit of the stored one, at a narrower one a wrapped line adds a whole line.
    double extra = 0.0;
    for (double e = 0.0; e <= 2.0; e += 1.0) {
        setTextWidth(dW - 1.0 + e);
        if (textHeight() < dH + 1.0) {
            extra = e;
            break;
        }
    }
    setTextWidth(dW - 1.0 + extra);
    // The same cut took less than one unit of the height: that much is given back. A
    // text longer than that overflows a frame its user made short, and stays so.
    const double textH = textHeight();
    setFrame(dW + extra, textH < dH + 1.0 ? std::max(dH, std::ceil(textH)) : dH);
}

void ScorellaTextBlock::setFrame(double w, double h) {
    prepareGeometryChange();
    m_frame.announceGeometryChange();
    m_p1 = QPointF(0, 0);
    m_p2 = QPointF(w, h);
    m_frame.setAnchor(0, m_p1);
    m_frame.setAnchor(1, m_p2);
}

double ScorellaTextBlock::textHeight() const {
    return document()->size().height();
}

void ScorellaTextBlock::beginEditing() {
    m_csTextAtEditStart = toPlainText();
    setTextInteractionFlags(Qt::TextEditorInteraction);
}

void ScorellaTextBlock::setPointSize(int n) {
    if (n <= 0)
        return;
    QFont f = font();
    f.setPointSize(n);
    setFont(f);
    m_nPointSize = n;
    fitTextWidth();
    update();
}

void ScorellaTextBlock::onFontSizeChange() {
    qDebug() << "textblock on font size change";
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || action->text().toInt() <= 0)
        return;
    setPointSize(action->text().toInt());
    if (scorella::g_pMainWin)
        scorella::g_pMainWin->notifyQV();
}

void ScorellaTextBlock::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (textInteractionFlags() == Qt::TextEditorInteraction) {
        mapEventToItem(this, event);
        QGraphicsTextItem::mousePressEvent(event);
        return;
    }
    if (event->buttons() != Qt::LeftButton)
        return;
    m_ptPressScene = event->scenePos();
    if (m_nMouseState != 0)
        return;
    m_bGrabbing = ScorellaGrabMouse(this);
    m_nMouseState = 2;
    QPointF anchor;
    if (m_frame.getAnchor(mapFromScene(event->scenePos()), anchor) == 1) {
        m_nAnchor = 1;
        m_nMouseState = 3;
    }
}

void ScorellaTextBlock::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (textInteractionFlags() == Qt::TextEditorInteraction) {
        mapEventToItem(this, event);
        QGraphicsTextItem::mouseMoveEvent(event);
        return;
    }
    if (m_nMouseState == 1) {
        setPos(event->scenePos());
    } else if (m_nMouseState == 2 && event->buttons() == Qt::LeftButton) {
        setPos(event->scenePos() - m_ptPressScene + pos());
        m_ptPressScene = event->scenePos();
    } else if (m_nMouseState == 3 && event->buttons() == Qt::LeftButton) {
        qDebug() << "bitmap mouse move event resize";
        QPointF p = mapFromScene(event->scenePos());
        // Past the top-left corner the frame would turn inside out.
        p.setX(std::max(p.x(), m_p1.x() + kScorellaMinBlockSize));
        p.setY(std::max(p.y(), m_p1.y() + kScorellaMinBlockSize));
        prepareGeometryChange();
        m_frame.announceGeometryChange();
        m_p2 = p;
        m_frame.setAnchor(m_nAnchor, p);
        // No event processing here: a queued page or a Delete could delete the
        // block while this handler runs.
        fitTextWidth();
        update();
    }
}

void ScorellaTextBlock::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << "sctbl mouse release event " << int(event->button());
    if (textInteractionFlags() == Qt::TextEditorInteraction) {
        mapEventToItem(this, event);
        QGraphicsTextItem::mouseReleaseEvent(event);
    }
    if (event->button() == Qt::LeftButton) {
        if (m_nMouseState == 1 || m_nMouseState == 2) {
            m_nMouseState = 0;
            ScorellaUngrabMouse(this, m_bGrabbing);
        } else if (m_nMouseState == 3) {
            m_nMouseState = 0;
            ScorellaUngrabMouse(this, m_bGrabbing);
            fitTextWidth();
            update();
        }
    } else if (event->button() == Qt::RightButton) {
        qDebug() << "status = " << m_nMouseState;
        if (m_nMouseState == 0)
            m_fontSizeMenu.exec(QCursor::pos());
    }
}

void ScorellaTextBlock::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    qDebug() << " ScorellaTextBlock::mouseDoubleClickEvent";
    if (textInteractionFlags() == Qt::NoTextInteraction)
        beginEditing();
    mapEventToItem(this, event);
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}

void ScorellaTextBlock::keyPressEvent(QKeyEvent* event) {
    if (!isEditing())
        return;
    if (event->matches(QKeySequence::Paste)) {
        pasteText();
        event->accept();
    } else {
        QGraphicsTextItem::keyPressEvent(event);
    }
    qDebug() << "ScorellaTextBlock::keyPressEvent  TextEditorInteraction";
    adjustSize();
    updateFrame();
    update();
}

void ScorellaTextBlock::pasteText() {
    // Not the text control's own paste: Qt 6.4 reads the first format of the clipboard's
    // list without looking whether there is one, and an empty clipboard (X11's when no
    // program owns it) has none. The block holds plain text, which is all it takes.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!(textInteractionFlags() & Qt::TextEditable) || !data || !data->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(data->text());
    setTextCursor(cursor);
}

void ScorellaTextBlock::keyReleaseEvent(QKeyEvent* event) {
    if (!isEditing())
        return;
    QGraphicsTextItem::keyReleaseEvent(event);
    qDebug() << "ScorellaTextBlock::keyReleaseEvent  TextEditorInteraction";
    // The press laid the text out; a layout here would leave the frame behind it.
    update();
}

void ScorellaTextBlock::focusOutEvent(QFocusEvent* event) {
    const bool wasEditing = isEditing();
    setTextInteractionFlags(Qt::NoTextInteraction);
    QGraphicsTextItem::focusOutEvent(event);
    // Typed text is work: it leaves with the block's edit.
    if (wasEditing && toPlainText() != m_csTextAtEditStart && scorella::g_pMainWin)
        scorella::g_pMainWin->notifyQV();
}
