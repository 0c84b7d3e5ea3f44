// Outlines of layout items and groups.
#include "items/LayoutItemOutline.h"

#include "geometry/PolygonBasics.h"
#include "geometry/PolygonSimplification.h"
#include "items/LayoutItem.h"

#include <QPainterPath>

namespace {

constexpr int kApproximateLevel = 3;
constexpr int kCleanOnlyLevel = 0;

QPolygonF leafOutline(const LayoutItem* item)
{
    const QPointF origin = item->pos();
    const QPainterPath path = item->path();
    QPolygonF polygon;
    polygon.reserve(path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        polygon.append(item->mapToParent(element.x, element.y) - origin);
    }
    return positivelyOriented(rotatePolygon(polygon, item->shape.rotation));
}

QPolygonF groupOutline(const LayoutItem* group)
{
    QPolygonF united;
    for (const QGraphicsItem* child : group->childItems()) {
        // Only layout items carry an outline; a group also holds non-layout
        // children such as the busy indicator.
        if (child == nullptr || child->type() != LayoutItem::Type)
            continue;
        const auto* member = static_cast<const LayoutItem*>(child);
        const QPolygonF outline = rotatePolygon(layoutItemOutline(member, true), -member->shape.rotation);
        united = united.united(outline.translated(member->pos()));
    }
    return scalePolygon(united, group->shape.scale.x(), group->shape.scale.y());
}

} // namespace

QPolygonF layoutItemOutline(const LayoutItem* item, bool approximate)
{
    const int level = approximate ? kApproximateLevel : kCleanOnlyLevel;
    const QPolygonF outline = item->isGroup ? groupOutline(item) : leafOutline(item);
    return simplifyPolygon(outline, level);
}
