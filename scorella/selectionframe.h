#pragma once
// The hit area and anchors of a pad item. Each item holds one by value as a child;
// its rectangle is the owner's bounding rectangle grown by 5 units, so the scene
// finds the frame above its owner and routes events to the owner.

#include <QGraphicsItem>
#include <QList>
#include <QPointF>

class SelectionFrame : public QGraphicsItem {
public:
    explicit SelectionFrame(QGraphicsItem* parent);
    ~SelectionFrame() override;

    void setAnchors(QList<QPointF>& anchors);
    void addAnchor(QPointF p);
    void setAnchor(int index, QPointF p);
    // Index of the anchor hit by pos (owner's coordinates) and its point, or -1.
    int getAnchor(QPointF pos, QPointF& anchor) const;
    bool isAnchor(QPointF pos) const;
    const QList<QPointF>& anchors() const { return m_listAnchors; }

    // The owner calls this right before its own bounding rectangle changes, so the
    // scene's index never keeps a stale frame (the frame is the hit area).
    void announceGeometryChange() { prepareGeometryChange(); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QList<QPointF> m_listAnchors;
};
