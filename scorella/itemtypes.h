#pragma once
// type() of every pad item. Only the frame's value is tested by the scene; the
// others keep the classes apart for callers holding a bare QGraphicsItem pointer.

#include <QGraphicsItem>

namespace ScorellaItemType {
enum : int {
    Bitmap = QGraphicsItem::UserType + 0,
    Text = QGraphicsItem::UserType + 1,
    TextBlock = QGraphicsItem::UserType + 2,
    TimeSig = QGraphicsItem::UserType + 3,
    Grandstaff = QGraphicsItem::UserType + 4,
    InteractiveLine = QGraphicsItem::UserType + 5,
    LineTab = QGraphicsItem::UserType + 6,
    NoteTie = QGraphicsItem::UserType + 7,
    Triplet = QGraphicsItem::UserType + 8,
    Frame = QGraphicsItem::UserType + 1365, // 66901
};
}

// Item data keys shared by all items.
enum ScorellaItemData : int {
    ScorellaDataSymbolId = 256, // int, bitmaps only
    ScorellaDataKeyword = 257,  // the item line's keyword
};
