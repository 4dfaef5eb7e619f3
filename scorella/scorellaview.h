#pragma once
// The view of the pad's pages: one scene unit per pixel, mouse tracking on, arrow
// keys go to the scene (they nudge the selection instead of scrolling).

#include <QGraphicsView>

class ScorellaView : public QGraphicsView {
    Q_OBJECT
public:
    explicit ScorellaView(QWidget* parent = nullptr);
    ~ScorellaView() override;

    // The scene point a few pixels inside the top-left corner of the visible area
    // (the viewport point at the view's own position in its parent).
    QPointF curScenePos() const;

signals:
    void scrolled(QPointF p);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
};
