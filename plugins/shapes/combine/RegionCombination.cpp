// Operands of the region combination and their Boolean operations.
#include "RegionCombination.h"

#include "geometry/ClipperPaths.h"
#include "items/LayoutItemOutline.h"
#include "geometry/PolygonBasics.h"
#include "geometry/PolygonBoolean.h"
#include "items/LayoutItem.h"

#include <QGraphicsRectItem>

namespace {

QPolygonF placed(const PositionedPolygon& polygon)
{
    return polygon.outline.translated(polygon.position);
}

QList<QPolygonF> placedAll(const QList<PositionedPolygon>& polygons)
{
    QList<QPolygonF> result;
    result.reserve(polygons.size());
    for (const PositionedPolygon& polygon : polygons)
        result.append(placed(polygon));
    return result;
}

// A point of the item's parent frame in the frame of its job area (or of the
// scene when the item lies in no job).
QPointF parentPointInJob(const LayoutItem* item, QPointF pointInParent)
{
    const QGraphicsItem* parent = item->parentItem();
    const QPointF inScene = parent ? parent->mapToScene(pointInParent) : pointInParent;
    return item->jobArea ? item->jobArea->mapFromScene(inScene) : inScene;
}

} // namespace

PositionedPolygon positionedPolygonFromItem(const LayoutItem* item)
{
    // layoutItemOutline turns the outline back to rotation 0; turning it
    // forward again and mapping through the parents puts it where it lies.
    const QPolygonF turned = rotatePolygon(layoutItemOutline(item, true), -double(item->shape.rotation));
    PositionedPolygon result;
    result.position = parentPointInJob(item, item->pos());
    result.outline.reserve(turned.size());
    for (const QPointF& point : turned)
        result.outline.append(parentPointInJob(item, item->pos() + point) - result.position);
    return result;
}

ClipperLib::Path positionedPolygonToPath(const PositionedPolygon& polygon)
{
    return toClipperPath(placed(polygon));
}

QList<QPolygonF> clipPositionedPolygons(const QList<PositionedPolygon>& subjects,
                                        const QList<PositionedPolygon>& clips, ClipperLib::ClipType type)
{
    return clipPolygonLists(placedAll(subjects), placedAll(clips), type);
}

QList<QPolygonF> uniteRegions(const PositionedPolygon& a, const PositionedPolygon& b)
{
    return clipPositionedPolygons({a, b}, {}, ClipperLib::ctUnion);
}

QList<QPolygonF> subtractRegions(const PositionedPolygon& a, const PositionedPolygon& b)
{
    return clipPositionedPolygons({a}, {b}, ClipperLib::ctDifference);
}

QList<QPolygonF> intersectRegions(const PositionedPolygon& a, const PositionedPolygon& b)
{
    return clipPositionedPolygons({a}, {b}, ClipperLib::ctIntersection);
}
