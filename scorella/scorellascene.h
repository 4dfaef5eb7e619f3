#pragma once
// The pad's one scene: a column of equal pages sized from the window's printer,
// and the mouse dispatch that decides which items receive each event. The scene
// owns every item handed to addNewItem and deletes items only through
// deleteSceneItem, which forgets them in the three item pointers first.

#include "scorella/pagegeometry.h"

#include <QGraphicsScene>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QGraphicsTextItem;
class ScorellaText;
class SelectionFrame;

class ScorellaScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit ScorellaScene(QObject* parent = nullptr);
    ~ScorellaScene() override;

    ScorellaPageGeometry geometry() const;
    float getCoordByPageNum(int nPage);
    int getPageAt(QPointF point);

    void addPage();
    void setPageNum(int n);
    void addPageAtBegining();
    void addPageBeforeCurPage(int nPage);
    void addPageAfterCurPage(int nPage);
    void addPageAtEnd();
    void deletePage(int nPage);
    void clearScene();

    void addNewItem(QGraphicsItem* item);
    bool isNewItemIsAdding();
    // Removes a top-level item from the scene and deletes it, clearing every item
    // pointer that names it. All deletion paths go through here.
    void deleteSceneItem(QGraphicsItem* item);

    QGraphicsItem* newItem() const { return m_pNewItem; }
    bool isRubberBand() const { return m_bRubberBand; }

    void DrawPageBoundary(QPainter* painter, int nIndex);

    // The page-count line, then one line per item, bottom of the stack first.
    QStringList notifyQV();
    // The same without the items still following the pointer: the page as placed.
    QStringList placedLines();
    // The placed items' lines by page, page 1 first: an item is on every page its
    // bounding rectangle reaches (a page with the gap below it).
    QVector<QStringList> placedLinesByPage();
    // Builds one item from its line. isNew makes it follow the pointer until a click
    // drops it; offset kOffsetAtPointer puts it under the pointer, any other is added
    // to the line's x and y. Lines that are not whole or known build nothing.
    static constexpr int kOffsetAtPointer = -65535;
    void constructItem(const QString& line, bool isNew, int offset);
    // Keeps the selected items' lines for a paste; an empty selection keeps the last copy.
    void copySelection();
    // Builds every copied line again, 30 units right of and below where it was.
    void onPaste();

    // Item pointers of the scene; null when they name nothing.
    QGraphicsItem* m_pNewItem = nullptr;
    bool m_bRebuilding = false;              // building a page from a list of lines
    ScorellaText* m_pMenuTextItem = nullptr; // the text whose "Edit..." menu opened last
    QGraphicsTextItem* m_pTypingTextBlock = nullptr;

    QRectF m_rcPage;
    QRectF m_rcPrintable;
    double m_dPageGap = 0;
    bool m_bRubberBand = false;
    QRectF m_rcRubberBand;
    QList<QString> m_slClipboard;

public slots:
    // A text item's menu of one entry, "Edit...", at the pointer.
    void onTextItemContextMenu(ScorellaText* item);
    // Edits the text of the last menu in the "Simple Text" dialog; an accepted
    // edit reports the page once.
    void onEditTextItem();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    QStringList pageLines(bool bPlacedOnly);
    bool m_bNudged = false; // an arrow moved the selection since the last report
    // Quick text: a new block at the pointer, in edit mode, taking the key pressed.
    void startQuickTextBlock();
    QPointF pointerScenePos() const;
    void placeConstructed(QGraphicsItem* item, int x, int y, int offset);
    void insertPage(int nIndex);
    QList<QGraphicsItem*> topLevelItemsIn(const QRectF& band) const;
    // The frame under the point, or null when the topmost item there is no frame.
    SelectionFrame* frameAt(QPointF scenePos) const;
    bool onAnchor(SelectionFrame* frame, QPointF scenePos) const;
    QGraphicsTextItem* editedTextBlockAt(QPointF scenePos, bool bStopOthers);
    void beginRubberBand(QPointF scenePos);
    void setPageCount(int n);
    int pageCount() const;
};

// True while a text block is being edited (any of its text-editor interactions on).
bool ScorellaIsEditedTextBlock(QGraphicsItem* item);
