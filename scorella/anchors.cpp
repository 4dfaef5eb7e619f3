/*
 * Scans the anchors in list order and returns the first one whose square holds the point. For
 * example, anchor (10,10) takes (15,5) but not (15.1,5).
 */
#include "scorella/anchors.h"

int ScorellaAnchorIndexAt(const QList<QPointF>& anchors, const QPointF& pos) {
    for (int i = 0; i < anchors.size(); ++i) {
        const QPointF& a = anchors.at(i);
        if (pos.x() >= a.x() - kScorellaAnchorHalf && pos.x() <= a.x() + kScorellaAnchorHalf &&
            pos.y() >= a.y() - kScorellaAnchorHalf && pos.y() <= a.y() + kScorellaAnchorHalf)
            return i;
    }
    return -1;
}
