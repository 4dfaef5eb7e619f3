#pragma once
// The item mouse grab of the text items. Only the first of several selected items
// grabs, and the grab ends with the left release: a grab left behind would take
// the presses that the scene hands to the toolkit's own dispatch (inside an edited
// text block), and a stack of grabs from one press could not be unwound without
// ungrabbing items that are no longer grabbers.

#include <QGraphicsItem>
#include <QGraphicsScene>

// Grabs when no item grabs yet; true when the item now holds the grab.
inline bool ScorellaGrabMouse(QGraphicsItem* item) {
    QGraphicsScene* s = item->scene();
    if (!s || s->mouseGrabberItem() || !item->isVisible())
        return false;
    item->grabMouse();
    return s->mouseGrabberItem() == item;
}

inline void ScorellaUngrabMouse(QGraphicsItem* item, bool& bGrabbing) {
    if (!bGrabbing)
        return;
    bGrabbing = false;
    if (item->scene() && item->scene()->mouseGrabberItem() == item)
        item->ungrabMouse();
}
