// The item factory of the bed-view scene: layout items and groups from item
// descriptions.
#include "scene/PrintViewScene.h"

#include "items/ImageFitting.h"
#include "items/ImageReference.h"
#include "items/InformationMessage.h"
#include "items/LayoutItem.h"
#include "items/RecordUndoPause.h"
#include "records/PrintShape.h"
#include "records/ShapePositions.h"
#include "scene/PrintJob.h"
#include "scene/UserEditing.h"

#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <memory>

namespace {

const QString kImportTitle = QStringLiteral("File Import");

QPainterPath outlinePath(const std::vector<std::vector<QPointF>>& outlines)
{
    QPainterPath path;
    for (const std::vector<QPointF>& polyline : outlines) {
        if (polyline.empty())
            continue;
        path.moveTo(polyline.front());
        for (std::size_t k = 1; k < polyline.size(); ++k)
            path.lineTo(polyline[k]);
    }
    return path;
}

// The widest pen QPen::setWidth accepts; it ignores wider ones.
constexpr int kMaxPenWidth = (1 << 15) - 1;

// The pen width as QPen::setWidth takes it: truncated toward zero; NaN and
// negative widths give 0, widths beyond kMaxPenWidth that value.
int truncatedPenWidth(float width)
{
    if (!(width > 0.0f))
        return 0;
    if (width >= float(kMaxPenWidth))
        return kMaxPenWidth;
    return int(width);
}

// Whether an item in the layout holds `id`: a registered item of the job
// recorded for it, or a group nested inside one of that job's items (jobs
// do not register nested groups).
bool isItemIdLive(const PrintViewScene& scene, int id)
{
    if (scene.itemById(id))
        return true;
    const auto record = scene.itemJobs.find(id);
    if (record == scene.itemJobs.end())
        return false;
    const PrintJob* job = scene.findJob(record->second);
    if (!job)
        return false;
    for (const LayoutItem* registered : qAsConst(job->items)) {
        for (const LayoutItem* part : registered->subtreeItems()) {
            if (part->id == id)
                return true;
        }
    }
    return false;
}

// The id to ask the item id rule for: `requested`, or -1 (the next free id)
// when a live item already holds it, so no two items of the layout share
// an id.
int freeRequestedId(const PrintViewScene& scene, int requested)
{
    if (requested == -1 || !isItemIdLive(scene, requested))
        return requested;
    qDebug().noquote() << QStringLiteral("Item id %1 is already taken; the new item gets the next free id").arg(requested);
    return -1;
}

// Position, rotation and scale of the description, kept in the item's shape,
// from which the transform is rebuilt.
void placeItem(LayoutItem* item, const PrintShape& shape)
{
    item->setPos(shape.position);
    item->shape.position = shape.position;
    item->shape.rotation = shape.rotation;
    item->shape.scale = shape.scale;
    item->applyShapeTransform();
}

void addImageChild(LayoutItem* item, const QImage& image, const std::vector<std::vector<QPointF>>& outlines)
{
    auto* child = new QGraphicsPixmapItem(QPixmap::fromImage(image), item);
    const ImagePlacement placement = fitImageToOutline(outlines, child->boundingRect().size());
    child->setTransform(placement.transform());
    item->pixmapItem = child;
}

// The child's whole placement moved into its transform, so a preview can
// restore it from pixmapTransform alone.
void settlePixmapChild(LayoutItem* item)
{
    QGraphicsPixmapItem* child = item->pixmapItem;
    item->pixmapTransform = child->sceneTransform();
    child->setRotation(0.0);
    child->setPos(0.0, 0.0);
    child->setTransform(item->pixmapTransform, false);
    setUserEditing(child, false);
}

} // namespace

QList<LayoutItem*> PrintViewScene::createItems(PrintShape shape, bool normalize)
{
    if (normalize)
        normalizePositions(shape);
    QList<LayoutItem*> members;
    if (shape.children.empty()) {
        members.append(createLayoutItem(shape));
    } else {
        for (const PrintShape& child : shape.children)
            members.append(createItems(child, false));
    }
    for (LayoutItem* member : qAsConst(members)) {
        const RecordUndoPause pause(member);
        addItem(member);
    }

    LayoutItem* top = members.front();
    if (members.size() > 1) {
        top = groupItems(members, nullptr, freeRequestedId(*this, shape.id));
        const RecordUndoPause pause(top);
        if (shape.hasSettings)
            top->settings = shape.settings;
        top->overwriteMatched = shape.hasSettings;
        // The group's origin is its members' bounding corner in the
        // description's frame; placing that corner where the description
        // puts it keeps every member where the description draws it.
        const QPointF membersCorner = top->pos();
        top->shape = shape;
        top->shape.position = shape.position + shapeTransform(shape).map(membersCorner);
        placeItem(top, top->shape);
    } else if (!shape.children.empty()) {
        // The one child stands for the description and keeps its own
        // placement inside the description's.
        const RecordUndoPause pause(top);
        liftPlacement(shape, top->shape);
        placeItem(top, top->shape);
    }
    return {top};
}

LayoutItem* PrintViewScene::createLayoutItem(PrintShape shape)
{
    return newLayoutItem(outlinePath(shape.outlines), freeRequestedId(*this, shape.id), [&](LayoutItem* item) {
        const ReferencedImage referenced = loadReferencedImage(shape.imageUri);
        if (!referenced.failure.isEmpty())
            showInformationMessage(parentWidget, kImportTitle, referenced.failure);
        if (!referenced.image.isNull())
            addImageChild(item, referenced.image, shape.outlines);
        if (!item->pixmapItem)
            item->pixmapItem = new QGraphicsPixmapItem(QPixmap(), item);
        settlePixmapChild(item);
        item->loadedImage = referenced.image;

        QPen pen(shape.color);
        pen.setCosmetic(true);
        pen.setWidth(truncatedPenWidth(shape.penWidth));
        item->setPen(pen);
        item->settings = shape.hasSettings ? shape.settings : PrintSettings();
        item->overwriteMatched = shape.hasSettings;
        const QRectF bounds = item->boundingRect();
        item->baseWidth = float(bounds.width() - pen.width());
        item->baseHeight = float(bounds.height() - pen.width());
        item->isGroup = false;
        item->shape = std::move(shape);
        placeItem(item, item->shape);
    });
}

LayoutItem* PrintViewScene::newLayoutItem(const QPainterPath& path, int requestedId,
                                          const std::function<void(LayoutItem*)>& setUp)
{
    auto item = std::make_unique<LayoutItem>(path, settingsHub);
    {
        const RecordUndoPause pause(item.get());
        item->commandProcessor = commandProcessor;
        item->editView = editView;
        item->id = assignItemId(requestedId);
        setUserEditing(item.get(), true);
        if (setUp)
            setUp(item.get());
    }
    return item.release();
}
