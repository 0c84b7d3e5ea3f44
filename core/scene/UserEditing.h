// The flags that let the user move, select and focus an item directly.
#pragma once

#include <QGraphicsItem>

// Turns all four on (a top item of the layout) or off (a group's member, a
// bitmap child): movable, selectable, focusable, and sending geometry changes.
inline void setUserEditing(QGraphicsItem* item, bool on)
{
    item->setFlag(QGraphicsItem::ItemIsMovable, on);
    item->setFlag(QGraphicsItem::ItemIsSelectable, on);
    item->setFlag(QGraphicsItem::ItemIsFocusable, on);
    item->setFlag(QGraphicsItem::ItemSendsGeometryChanges, on);
}
