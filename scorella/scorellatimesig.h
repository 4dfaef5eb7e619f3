#pragma once
// A time signature: numerator over denominator in bold 18-point Arial. Moved by
// dragging, never reshaped. m_nMouseState: 0 idle, 1 new and following the
// pointer, 2 dragged.

#include "scorella/selectionframe.h"

#include <QGraphicsObject>

class ScorellaTimeSig : public QGraphicsObject {
    Q_OBJECT
    Q_PROPERTY(int itemStatus READ itemStatus)
public:
    ScorellaTimeSig(int numerator, int denominator, bool bAdding, QGraphicsItem* parent = nullptr);
    ~ScorellaTimeSig() override;

    int itemStatus() const { return m_nMouseState; }
    int numerator() const { return m_nNumerator; }
    int denominator() const { return m_nDenominator; }
    const SelectionFrame& frame() const { return m_frame; }
    // The text drawn: each number right-aligned in two characters.
    QString text() const;

    int type() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

public slots:
    QString getParamStr();

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_nMouseState = 0;
    QPointF m_ptPressScene;
    SelectionFrame m_frame;
    QPointF m_p1;
    QPointF m_p2;
    int m_nNumerator;
    int m_nDenominator;
};
