// Layout items and groups made directly for tests and benchmarks.
#include "TestScene.h"

#include "items/LayoutItem.h"
#include "scene/UserEditing.h"

#include <QPainterPath>
#include <QPen>

namespace testsupport {

LayoutItem* TestScene::makeItem(const QRectF& rectMm, QColor color, float penWidth, int requestedId)
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(0.0, 0.0), rectMm.size()));
    auto* item = new LayoutItem(path, &settingsHub);
    item->recordUndo = false;
    QPen pen(color);
    pen.setCosmetic(true);
    pen.setWidth(int(penWidth));
    item->setPen(pen);
    item->commandProcessor = &commandProcessor;
    item->editView = scene.editView;
    item->id = scene.assignItemId(requestedId);
    item->shape.id = requestedId;
    item->shape.color = color;
    item->shape.penWidth = penWidth;
    item->shape.position = rectMm.topLeft();
    item->baseWidth = float(rectMm.width());
    item->baseHeight = float(rectMm.height());
    setUserEditing(item, true);
    item->setPos(rectMm.topLeft());
    item->applyShapeTransform();
    item->recordUndo = true;
    return item;
}

LayoutItem* TestScene::makeGroup(const QList<LayoutItem*>& members, int requestedId)
{
    auto* group = new LayoutItem(QPainterPath(), &settingsHub);
    group->recordUndo = false;
    group->isGroup = true;
    group->commandProcessor = &commandProcessor;
    group->editView = scene.editView;
    group->id = scene.assignItemId(requestedId);
    group->shape.id = requestedId;
    setUserEditing(group, true);
    for (LayoutItem* member : members)
        member->setParentItem(group);
    const QRectF bounds = group->childrenBoundingRect();
    group->baseWidth = float(bounds.width());
    group->baseHeight = float(bounds.height());
    group->recordUndo = true;
    return group;
}

} // namespace testsupport
