#pragma once
// A single line of text placed on the page; never edited in place. A right press
// asks for its "Edit..." menu through showTextItemMenu. m_nItemStatus: 0 placed,
// 1 new and following the pointer, 2 dragged.

#include "scorella/selectionframe.h"

#include <QGraphicsTextItem>

class ScorellaText : public QGraphicsTextItem {
    Q_OBJECT
    Q_PROPERTY(int itemStatus READ itemStatus)
public:
    explicit ScorellaText(bool isNew, QGraphicsItem* parent = nullptr);
    ~ScorellaText() override;

    int itemStatus() const { return m_nItemStatus; }
    const SelectionFrame& frame() const { return m_cSelectionFrame; }
    // Adds one anchor at the bottom-left of the current bounding rectangle.
    void updateFrame();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override;

signals:
    void showTextItemMenu(ScorellaText* item);

public slots:
    QString getParamStr();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_nItemStatus = 0;
    bool m_bGrabbing = false;
    QPointF m_ptLastScenePos;
    SelectionFrame m_cSelectionFrame;
};
