#pragma once
// A sized, word-wrapped block of plain text. Dropped like any new item, resized by
// its bottom-right handle, edited in place after a double click, and given a point
// size from its own menu (right release). The frame m_p1..m_p2 is its bounding
// rectangle, one unit wider than the text; it is a cache that only the
// constructor, updateFrame, a resize, a size change and setStoredFrame change.
//
// Once laid out (updateFrame, a resize, a size change, setStoredFrame) the frame is in
// whole units, and the text wraps at its width less one: the item line (whole units)
// then gives back the same width, line breaks and height. The frame clips the
// painting; updateFrame makes it as high as the text.
//
// m_nMouseState: 0 idle, 1 new and following the pointer, 2 moved, 3 resized.
// Editing is the text interaction Qt::TextEditorInteraction; the state machine
// rests while it is on.

#include "scorella/selectionframe.h"

#include <QGraphicsTextItem>
#include <QMenu>

class ScorellaTextBlock : public QGraphicsTextItem {
    Q_OBJECT
    Q_PROPERTY(int itemStatus READ itemStatus)
public:
    // An empty text with a zero-sized rect shows the hint text at its natural size;
    // otherwise the rect's width and height are the text's (its x and y are unused).
    ScorellaTextBlock(bool bAdding, const QString& text, const QRectF& rect,
                      QGraphicsItem* parent = nullptr);
    ~ScorellaTextBlock() override;

    int itemStatus() const { return m_nMouseState; }
    const SelectionFrame& frame() const { return m_frame; }
    QMenu& fontSizeMenu() { return m_fontSizeMenu; }
    // The size chosen from the menu, 0 while none was.
    int chosenPointSize() const { return m_nPointSize; }
    bool isEditing() const;
    // Sets the text's point size (1..999) and lays the text out again in the frame.
    void setPointSize(int n);
    // Takes the frame of an item line: w x h whole units, the text laid out at w - 1.
    // A frame an older pad stored with its width cut to whole units would wrap the
    // text onto lines its height has no room for; such a frame is widened by the one
    // or two units that cut took, when that brings the text back within its height.
    void setStoredFrame(int w, int h);
    // Starts editing in place, remembering the text so its end can tell a change.
    void beginEditing();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override;

public slots:
    QString getParamStr();
    void onFontSizeChange();
    void updateFrame();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Inserts the clipboard's plain text at the cursor, replacing the selected text; an
    // empty clipboard or one without text inserts nothing.
    void pasteText();
    // Rounds the frame to whole units and lays the text out at its width less one.
    void fitTextWidth();
    // Sets the frame to (0, 0)..(w, h), moving both anchors.
    void setFrame(double w, double h);
    double textHeight() const;

    QString m_csTextAtEditStart;
    int m_nMouseState = 0;
    QPointF m_ptPressScene;
    SelectionFrame m_frame;
    QPointF m_p1;
    QPointF m_p2;
    int m_nAnchor = 1;
    QMenu m_fontSizeMenu;
    int m_nPointSize = 0;
    bool m_bGrabbing = false;
};

// The smallest frame a resize leaves: the dragged corner stays this far right of
// and below the top-left corner.
constexpr double kScorellaMinBlockSize = 10.0;
