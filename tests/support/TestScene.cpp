// Layout items and groups made directly for tests and benchmarks.
#include "TestScene.h"

#include "items/LayoutItem.h"

#include <QPainterPath>
#include <QPen>

namespace testsupport {

LayoutItem* TestScene::makeItem(const QRectF& rectMm, QColor color, float penWidth, int requestedId)
{
    QPainterPath path;
    // The outline carries only the size and the position goes to setPos, so the offset is not
    // applied twice. A rectangle at (10, 20) sized 30 x 40 becomes a 30 x 40 outline at the
    // origin, moved to (10, 20).
    path.addRect(QRectF(QPointF(0.0, 0.0), rectMm.size()));
    return scene.newLayoutItem(path, requestedId, [&](LayoutItem* item) {
        QPen pen(color);
        pen.setCosmetic(true);
        // The drawn pen drops the fraction, 1.5 becoming 1, while shape.penWidth keeps the full
        // value.
        pen.setWidth(int(penWidth));
        item->setPen(pen);
        item->shape.id = requestedId;
        item->shape.color = color;
        item->shape.penWidth = penWidth;
        item->shape.position = rectMm.topLeft();
        item->baseWidth = float(rectMm.width());
        item->baseHeight = float(rectMm.height());
        item->setPos(rectMm.topLeft());
        item->applyShapeTransform();
    });
}

LayoutItem* TestScene::makeGroup(const QList<LayoutItem*>& members, int requestedId)
{
    return scene.newLayoutItem(QPainterPath(), requestedId, [&](LayoutItem* group) {
        group->isGroup = true;
        group->shape.id = requestedId;
        // Reparenting keeps each member's position numbers, now read relative to the group.
        for (LayoutItem* member : members)
            member->setParentItem(group);
        // Measured after the members are attached, since only children count. With no members the
        // base size is 0 x 0.
        const QRectF bounds = group->childrenBoundingRect();
        group->baseWidth = float(bounds.width());
        group->baseHeight = float(bounds.height());
    });
}

} // namespace testsupport
