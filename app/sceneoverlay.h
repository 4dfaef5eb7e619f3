#pragma once
// Keeps a widget exactly over a scene item of a QQuickWidget: the widget is made a
// child of the view and follows the item's rectangle (mapped into the view) and its
// visibility live, through window resizes and maximising. The scene is never moved
// from here. GUI thread only. Owns nothing: the widget belongs to the view, the
// overlay to whoever creates it.

#include <QObject>
#include <QPointer>
#include <QRect>

class QQuickItem;
class QQuickWidget;
class QWidget;

class SceneOverlay : public QObject {
    Q_OBJECT
public:
    // item may be null (a scene without it): the widget is then hidden.
    SceneOverlay(QQuickWidget* view, QQuickItem* item, QWidget* widget, QObject* parent = nullptr);

    // The item's rectangle in the view's coordinates (pixels), rounded outward.
    QRect targetRect() const;

signals:
    // After every change of the widget's place or size (view coordinates).
    void geometryChanged(const QRect& rect);

public slots:
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trackAncestors();

    // Held as a plain widget: the view notifies its children and filters while its
    // QQuickWidget part is already gone, and a guard of the derived type would then
    // downcast a half-destroyed object.
    QPointer<QWidget> m_view;
    QPointer<QQuickItem> m_item;
    QPointer<QWidget> m_widget;
};
