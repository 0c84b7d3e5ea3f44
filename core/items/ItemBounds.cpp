// Scene bounding rectangles of path items.
#include "items/ItemBounds.h"

#include "items/LayoutItem.h"

#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <limits>

namespace {

// Unites the point rectangles of an item's subpaths, and then those of several items, starting
// from a null rectangle each time. Opposite extremes as start values let the first point set both
// corners; an empty polygon would leave them inverted, so the caller filters those out.
QRectF pointBounds(const QPolygonF& polygon)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    QPointF lowest(kMax, kMax);
    QPointF highest(-kMax, -kMax);
    for (const QPointF& point : polygon) {
        lowest.setX(std::min(lowest.x(), point.x()));
        lowest.setY(std::min(lowest.y(), point.y()));
        highest.setX(std::max(highest.x(), point.x()));
        highest.setY(std::max(highest.y(), point.y()));
    }
    return QRectF(lowest, highest);
}

} // namespace

QRectF itemSceneBoundingRect(const QGraphicsPathItem* item)
{
    QRectF bounds;
    // Mapping comes before measuring: the box of a turned item then encloses its turned points,
    // not the corners of a turned box.
    const QPainterPath scenePath = item->mapToScene(item->path());
    for (const QPolygonF& subpath : scenePath.toSubpathPolygons()) {
        if (!subpath.isEmpty())
            bounds = bounds.united(pointBounds(subpath));
    }
    return bounds;
}

QRectF itemsBoundingRect(const QList<LayoutItem*>& items)
{
    QRectF bounds;
    for (const LayoutItem* item : items)
        bounds = bounds.united(itemSceneBoundingRect(item));
    return bounds;
}
