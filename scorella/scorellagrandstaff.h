#pragma once
// The grand staff: two five-line staves between two points set with two clicks and
// reshaped by dragging either point. m_nItemStatus as the vector items: 0 placed,
// 1 new and following the pointer, 2 dragged, 3 an anchor dragged, 4 the second
// point following the pointer. Z value 0, so symbols and texts lie above it.

#include "scorella/selectionframe.h"

#include <QGraphicsObject>

class ScorellaVectorGrandstaff : public QGraphicsObject {
    Q_OBJECT
    Q_PROPERTY(int itemStatus READ itemStatus)
public:
    ScorellaVectorGrandstaff(bool isNew, QPointF pt1, QPointF pt2, QGraphicsItem* parent = nullptr);
    ~ScorellaVectorGrandstaff() override;

    int itemStatus() const { return m_nItemStatus; }
    QPointF p1() const { return m_pt1; }
    QPointF p2() const { return m_pt2; }
    const SelectionFrame& frame() const { return m_cSelectionFrame; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override;

public slots:
    QString getParamStr();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_nItemStatus = 0;
    QPointF m_pt1;
    QPointF m_pt2;
    QPointF m_ptLastScenePos;
    SelectionFrame m_cSelectionFrame;
    int m_nActiveAnchor = 1;
};
