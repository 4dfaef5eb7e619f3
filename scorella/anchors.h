#pragma once
// Anchor hit test: a point hits an anchor inside the 10 x 10 square centred on it,
// edges included. Pure, so the rule is tested without any item.

#include <QList>
#include <QPointF>

constexpr double kScorellaAnchorHalf = 5.0;

// Index of the first anchor whose square holds pos (overlaps resolve to the lower
// index), or -1.
int ScorellaAnchorIndexAt(const QList<QPointF>& anchors, const QPointF& pos);
