// Outlines of layout items and groups.
#include "items/LayoutItemOutline.h"

#include "geometry/PolygonBasics.h"
#include "geometry/PolygonSimplification.h"
#include "items/LayoutItem.h"

#include <QPainterPath>
#include <QTransform>

namespace {

// Builds polygons for an item in its own unrotated frame, either as one simplified outline or as
// the rings that are drawn. A leaf maps its path points to the parent, subtracts its position and
// turns the result back by its rotation. A group recurses into its members, and inGroupFrame
// undoes that turn and offset for each before the group's scale is applied, so nested scales take
// effect from the inside out.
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

// The group's layout-item members. A group also holds other children, such
// as the busy indicator, which carry no outline.
QList<const LayoutItem*> membersOf(const LayoutItem* group)
{
    QList<const LayoutItem*> members;
    for (const QGraphicsItem* child : group->childItems()) {
        if (child != nullptr && child->type() == LayoutItem::Type)
            members.append(static_cast<const LayoutItem*>(child));
    }
    return members;
}

// A member's polygon in its own frame turned forward by its rotation and
// moved to its position: the group's frame before the group's scale.
QPolygonF inGroupFrame(const QPolygonF& memberFrame, const LayoutItem* member)
{
    // The negated angle cancels the turn made with the plain angle in the member's own frame.
    // Turning comes before moving, so the position itself is not turned.
    return rotatePolygon(memberFrame, -member->shape.rotation).translated(member->pos());
}

QPolygonF groupOutline(const LayoutItem* group)
{
    QPolygonF united;
    // Members are taken approximate even when the caller asked for a clean-only outline; the
    // caller's choice affects only the final pass over the union.
    for (const LayoutItem* member : membersOf(group))
        united = united.united(inGroupFrame(layoutItemOutline(member, true), member));
    return scalePolygon(united, group->shape.scale.x(), group->shape.scale.y());
}

} // namespace

QPolygonF layoutItemOutline(const LayoutItem* item, bool approximate)
{
    const int level = approximate ? kApproximateLevel : kCleanOnlyLevel;
    const QPolygonF outline = item->isGroup ? groupOutline(item) : leafOutline(item);
    return simplifyPolygon(outline, level);
}

QVector<QPolygonF> layoutItemDrawnOutlines(const LayoutItem* item)
{
    QVector<QPolygonF> rings;
    if (item->isGroup) {
        for (const LayoutItem* member : membersOf(item)) {
            for (const QPolygonF& ring : layoutItemDrawnOutlines(member))
                rings.append(scalePolygon(inGroupFrame(ring, member), item->shape.scale.x(), item->shape.scale.y()));
        }
        return rings;
    }
    const QPointF origin = item->pos();
    // The identity transform keeps the points in item coordinates, so curves are flattened before
    // mapToParent applies the item's scale.
    for (const QPolygonF& subpath : item->path().toSubpathPolygons(QTransform())) {
        QPolygonF ring;
        ring.reserve(subpath.size());
        for (const QPointF& point : subpath)
            ring.append(item->mapToParent(point) - origin);
        // No orientation is imposed here, unlike in leafOutline, because each ring must keep its
        // drawn direction.
        rings.append(rotatePolygon(ring, item->shape.rotation));
    }
    return rings;
}
