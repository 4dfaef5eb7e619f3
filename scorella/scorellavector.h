#pragma once
// The four two-point items of the pad: triplet bracket, tie, tablature lines and
// free line. They share one state machine (placing with two clicks, moving,
// reshaping by an anchor) and one item line; each draws itself.
//
// m_nMouseState: 0 idle, 1 new and following the pointer, 2 moved, 3 an anchor
// dragged, 4 the second point following the pointer after the first click.
// The anchors always sit on m_p1 and m_p2, so a handle is where the end it drags is.

#include "scorella/selectionframe.h"

#include <QGraphicsObject>

class ScorellaVectorItem : public QGraphicsObject {
    Q_OBJECT
    Q_PROPERTY(int itemStatus READ itemStatus)
public:
    ~ScorellaVectorItem() override;

    int itemStatus() const { return m_nMouseState; }
    QPointF p1() const { return m_p1; }
    QPointF p2() const { return m_p2; }
    int anchorIndex() const { return m_nAnchor; }
    const SelectionFrame& frame() const { return m_frame; }

    QRectF boundingRect() const override;

public slots:
    QString getParamStr();

protected:
    // bAdding true: selected, state 1, points (0, 0) and defaultP2; else the given points.
    ScorellaVectorItem(bool bAdding, QPointF p1, QPointF p2, QPointF defaultP2,
                       const QString& keyword, QGraphicsItem* parent);
    // Called after the points changed, inside the geometry-change notice.
    virtual void pointsChanged() {}

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

    int m_nMouseState = 0;
    QPointF m_ptPressScene;
    SelectionFrame m_frame;
    QPointF m_p1;
    QPointF m_p2;
    int m_nAnchor = 1;
};

class ScorellaVectorTriplet : public ScorellaVectorItem {
    Q_OBJECT
public:
    ScorellaVectorTriplet(bool bAdding, QPointF p1, QPointF p2, QGraphicsItem* parent = nullptr);
    int type() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

class ScorellaVectorNoteTie : public ScorellaVectorItem {
    Q_OBJECT
public:
    ScorellaVectorNoteTie(bool bAdding, QPointF p1, QPointF p2, QGraphicsItem* parent = nullptr);
    int type() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The arc's path bounds with the item's origin, kept with the points (never
    // changed while painting, so the scene's index always holds the tie).
    QRectF boundingRect() const override;

protected:
    void pointsChanged() override;

private:
    QRectF m_rcBounds;
};

class ScorellaVectorLineTab : public ScorellaVectorItem {
    Q_OBJECT
public:
    ScorellaVectorLineTab(bool bAdding, QPointF p1, QPointF p2, QGraphicsItem* parent = nullptr);
    int type() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

class ScorellaVectorInteractiveLine : public ScorellaVectorItem {
    Q_OBJECT
public:
    ScorellaVectorInteractiveLine(bool bAdding, QPointF p1, QPointF p2,
                                  QGraphicsItem* parent = nullptr);
    int type() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// The tie's bounding rectangle: the path from the item's origin along the arc; an
// empty rectangle at the point when the two points coincide.
QRectF ScorellaTieBounds(QPointF p1, QPointF p2);
