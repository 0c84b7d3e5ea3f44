// Scene bounding rectangles of path items, from their outline points.
#pragma once

#include <QList>
#include <QRectF>

class LayoutItem;
class QGraphicsPathItem;

// The union of the bounding rectangles of the item's own path (child items do
// not count), each subpath mapped to scene coordinates. A path without
// elements gives a null rectangle, and so does a subpath of a single point
// (QRectF::united skips null rectangles). Layout items pass as path items.
// Reads the item tree: call it while the tree does not change.
QRectF itemSceneBoundingRect(const QGraphicsPathItem* item);

// The union of itemSceneBoundingRect of every item, in list order; an empty
// list gives a null rectangle.
QRectF itemsBoundingRect(const QList<LayoutItem*>& items);
