// Grouping, ungrouping and clustering of the bed-view scene's layout items.
#include "scene/PrintViewScene.h"

#include "geometry/PolygonBasics.h"
#include "items/ItemBounds.h"
#include "items/LayoutItem.h"
#include "items/RecordUndoPause.h"
#include "records/ShapePositions.h"
#include "scene/ItemClustering.h"
#include "scene/PrintJob.h"
#include "scene/UserEditing.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QSet>

namespace {

// Nests layout items under a group and takes them out again, converting each member's position,
// rotation and scale between the bed's frame and the group's. groupItems gathers the members in
// one job before it measures them. ungroup reverses the nesting but leaves the emptied group to
// its caller. clusterItems relies on that: it opens each group, deletes it and passes the
// resulting one-item clusters to mergeOverlappingClusters.
const QColor kGroupOutlineColor(120, 161, 123, 200);
constexpr double kGroupOutlineWidth = 0.75;

QPen groupPen()
{
    QPen pen(kGroupOutlineColor);
    pen.setCosmetic(true);
    pen.setStyle(Qt::DotLine);
    pen.setWidthF(kGroupOutlineWidth);
    return pen;
}

ItemCluster singleCluster(LayoutItem* item)
{
    return ItemCluster{itemSceneBoundingRect(item), QList<LayoutItem*>{item}};
}

} // namespace

// `id` matters only when a group has to be made; a `group` passed in keeps its own id and
// placement. Returns null when no non-null item is left.
LayoutItem* PrintViewScene::groupItems(QList<LayoutItem*> items, LayoutItem* group, int id)
{
    items.removeAll(nullptr);
    if (items.isEmpty())
        return nullptr;
    // The group and all its members live in one job: the first member's.
    const int jobId = items.first()->jobArea ? jobIdOfItem(items.first()) : currentJobId;
    const PrintJob* job = findJob(jobId);
    if (job) {
        // Changing the parent leaves pos() as it was, so an item at (10, 20) on its old bed lands
        // at (10, 20) on the new one. It shifts in the scene, so the bounds must be taken after
        // this loop.
        for (LayoutItem* member : items) {
            if (member->jobArea != job->bedRect)
                moveItemToJob(member, jobId);
        }
    }
    // From scene to bed coordinates: with the bed at (370, 0), a corner at (380, 20) becomes (10,
    // 20).
    const QRectF bounds = ::itemsBoundingRect(items).translated(job ? -job->bedPos() : QPointF());
    const QPointF topLeft = bounds.topLeft();

    if (!group) {
        QPainterPath outline;
        outline.addRect(QRectF(QPointF(0.0, 0.0), bounds.size()));
        group = newLayoutItem(outline, id, [&](LayoutItem* made) {
            made->setPos(topLeft);
            made->shape.position = topLeft;
            made->shape.scale = QPointF(1.0, 1.0);
            made->applyShapeTransform();
            made->setTransformOriginPoint(0.0, 0.0);
            made->settings = PrintSettings();
            // Must be set before moveItemToJob registers the group, because a group counts only
            // its id as a property use, not a colour or pen width.
            made->isGroup = true;
            made->pixmapItem = nullptr;
            made->setPen(groupPen());
        });
    }
    const RecordUndoPause groupPause(group);
    group->setParentItem(nullptr);
    if (job)
        moveItemToJob(group, jobId);

    const QPointF groupPos = group->pos();
    const double groupRotation = group->shape.rotation;
    // The inverse keeps a member's overall scale: under a group scaled by 2, a member scale of 1
    // becomes 0.5. Neither group scale may be zero.
    const double inverseX = 1.0 / group->shape.scale.x();
    const double inverseY = 1.0 / group->shape.scale.y();
    for (LayoutItem* member : items) {
        const RecordUndoPause pause(member);
        setUserEditing(member, false);
        const QPointF before = member->pos();
        member->setParentItem(group);
        member->shape.scale = QPointF(member->shape.scale.x() * inverseX, member->shape.scale.y() * inverseY);
        member->applyShapeTransform();
        // For a group at (10, 10) scaled by 2 and a member at (30, 50), the offset is (10, 20)
        // before rotation.
        const QPointF offset((before.x() - groupPos.x()) * inverseX, (before.y() - groupPos.y()) * inverseY);
        const QPointF inGroup = rotatePoint(offset, groupRotation);
        member->setPos(inGroup);
        member->shape.position = inGroup;
        member->shape.rotation = float(double(member->shape.rotation) - groupRotation);
        member->applyShapeTransform();
    }
    const QRectF groupRect = group->boundingRect();
    group->baseWidth = float(groupRect.width() - group->pen().width());
    group->baseHeight = float(groupRect.height() - group->pen().width());
    return group;
}

QList<LayoutItem*> PrintViewScene::ungroup(LayoutItem* group)
{
    if (!group || !group->isGroup)
        return {};
    PrintShape groupPlacement;
    groupPlacement.position = group->pos();
    groupPlacement.rotation = group->shape.rotation;
    groupPlacement.scale = group->shape.scale;
    QGraphicsItem* formerParent = group->parentItem();
    QList<LayoutItem*> members;
    // childItems() returns its own list, so members can change parent while the loop runs.
    for (QGraphicsItem* child : group->childItems()) {
        auto* member = qgraphicsitem_cast<LayoutItem*>(child);
        if (!member)
            continue;
        const RecordUndoPause pause(member);
        setUserEditing(member, true);
        member->shape.position = member->pos();
        liftPlacement(groupPlacement, member->shape);
        member->setPos(member->shape.position);
        member->applyShapeTransform();
        member->setParentItem(formerParent);
        members.append(member);
    }
    // Comes after the members have left, since removal unregisters the whole subtree. The group is
    // not destroyed here.
    removeItem(group);
    return members;
}

QList<ItemCluster> PrintViewScene::clusterItems(QList<LayoutItem*> items)
{
    QList<ItemCluster> clusters;
    QSet<LayoutItem*> dissolved;
    for (LayoutItem* item : items) {
        // A group listed twice is already deleted at its second entry, so the pointer is looked up
        // before anything is read through it.
        if (!item || dissolved.contains(item))
            continue;
        if (!item->isGroup) {
            clusters.append(singleCluster(item));
            continue;
        }
        for (LayoutItem* member : ungroup(item))
            clusters.append(singleCluster(member));
        // Nobody holds a dissolved group any longer.
        dissolved.insert(item);
        delete item;
    }
    return mergeOverlappingClusters(std::move(clusters));
}
