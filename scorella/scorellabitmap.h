#pragma once
// A music symbol on the page, drawn from its picture with its centre at pos().
// A new item follows the pointer until a left click drops it; a new note shows its
// stem-down picture while the right button is held.

#include "scorella/selectionframe.h"

#include <QGraphicsPixmapItem>
#include <QObject>
#include <QPixmap>

class ScorellaBitmap : public QObject, public QGraphicsPixmapItem {
    Q_OBJECT
    Q_PROPERTY(int itemStatus READ itemStatus)
public:
    ScorellaBitmap(const QPixmap& pixmap, int id, bool isNew, QPixmap alternate,
                   QGraphicsItem* parent = nullptr);
    ~ScorellaBitmap() override;

    int type() const override;
    int itemStatus() const { return m_nItemStatus; }
    int symbolId() const { return m_nSymbolId; }
    bool isInverted() const { return m_bInverted; }
    SelectionFrame& selectionFrame() { return m_cSelectionFrame; }

    void setInverted(bool inverted);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    QString getParamStr();

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_nItemStatus = 0;
    QPointF m_ptLastScenePos;
    SelectionFrame m_cSelectionFrame;
    int m_nSymbolId;
    QPixmap m_cAltPixmap;
    QPixmap m_cPixmap;
    bool m_bInverted = false;
};
