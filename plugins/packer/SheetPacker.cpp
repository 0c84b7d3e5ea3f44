// The packing run: items to parts, no-fit polygons, placement, commands.
#include "SheetPacker.h"

#include "BinPlacement.h"
#include "NestingInitialSort.h"
#include "NfpCache.h"
#include "PartOrder.h"

#include "algorithm/AlgorithmSignalBus.h"
#include "commands/CreateCommand.h"
#include "commands/CreateJobCommand.h"
#include "commands/MoveCommand.h"
#include "commands/MoveItemToJobCommand.h"
#include "commands/RotateCommand.h"
#include "geometry/PolygonBasics.h"
#include "geometry/PolygonSimplification.h"
#include "items/LayoutItem.h"
#include "items/LayoutItemOutline.h"
#include "records/PrintShape.h"
#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

#include <QDebug>

#include <algorithm>

namespace {

QPolygonF positivelyOriented(QPolygonF polygon)
{
    if (signedArea(polygon) < 0)
        std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

// The outline of an item as it lies in its job: turned forward by its
// rotation and moved to its position.
QPolygonF outlineInJob(const QPolygonF& ownFrame, const LayoutItem* item)
{
    return rotatePolygon(ownFrame, -item->shape.rotation).translated(item->pos());
}

// Everything the run reads of the scene's bin, or why there is nothing to do.
struct BinSetup {
    NestPart bin;
    QVector<NestPart> obstacles;
    PrintJob* job = nullptr; // the job the first bin lies in
};

} // namespace

SheetPacker::SheetPacker(PrintViewScene* scene, QList<AlgorithmParameter> parameters)
    : Algorithm(scene, std::move(parameters))
{
}

QVector<NestPart> SheetPacker::buildParts(const QList<LayoutItem*>& items, double minDistMm, bool randomRotation,
                                          std::mt19937& engine, int& maxId)
{
    QVector<NestPart> parts;
    maxId = 0;
    for (LayoutItem* item : items) {
        maxId = std::max(maxId, item->id);
        const QPolygonF grown = grownPartOutline(layoutItemOutline(item, true), minDistMm);
        if (grown.isEmpty()) {
            qDebug() << "Item" << item->id << "has no area to pack; it stays where it is.";
            continue;
        }
        const double rotation = randomRotation ? drawRotationDegrees(engine) : double(item->shape.rotation);
        parts.append(NestPart(positivelyOriented(grown), item->id, rotation, item));
    }
    return parts;
}

ItemOutlines SheetPacker::itemOutline(const LayoutItem* item, bool inner)
{
    ItemOutlines result;
    if (item->isGroup) {
        QPolygonF outline;
        bool firstChild = true;
        for (const QGraphicsItem* child : item->childItems()) {
            if (child == nullptr || child->type() != LayoutItem::Type)
                continue;
            const auto* member = static_cast<const LayoutItem*>(child);
            const ItemOutlines r = itemOutline(member, firstChild ? inner : !inner);
            outline = outline.united(outlineInJob(r.outline, member));
            for (const QPolygonF& p : r.innerOutlines)
                result.innerOutlines.append(outlineInJob(p, member));
            firstChild = false;
        }
        result.outline = simplifyPolygon(scalePolygon(outline, item->shape.scale.x(), item->shape.scale.y()), 0);
        return result;
    }
    QPolygonF points;
    const QPainterPath path = item->path();
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        points.append(item->mapToParent(element.x, element.y) - item->pos());
    }
    points = simplifyPolygon(positivelyOriented(rotatePolygon(points, item->shape.rotation)), 0);
    if (inner)
        result.innerOutlines.append(points);
    else
        result.outline = points;
    return result;
}

bool SheetPacker::run()
{
    QList<LayoutItem*> items;
    QList<LayoutItem*> locked;
    for (LayoutItem* item : scene->selectedLayoutItems()) {
        if (item == nullptr)
            continue;
        // Commands move an item whatever its lock, so a locked item is left
        // out here and kept clear of instead.
        (item->positionLocked ? locked : items).append(item);
    }
    std::random_device device;
    std::mt19937 engine(device());
    const double minDist = std::max(0.0, double(parameter<float>("MinDist")));
    const bool randomRotation = parameter<bool>("RandomRotation");

    int maxId = 0;
    QVector<NestPart> parts = buildParts(items, minDist, randomRotation, engine, maxId);
    for (const LayoutItem* item : locked)
        maxId = std::max(maxId, item->id);
    emit bus->progressChanged(1);
    orderParts(parts, parameter<NestingInitialSort::Values>("InitialSortOrder"), engine);
    emit bus->progressChanged(5);

    float width = parameter<float>("BedWidth");
    float height = parameter<float>("BedHeight");
    if (width < 0)
        width = float(scene->bedSize().width());
    if (height < 0)
        height = float(scene->bedSize().height());

    BinSetup setup;
    const int binId = parameter<int>("BinId");
    if (binId == -1) {
        setup.job = scene->currentJob();
        if (setup.job == nullptr) {
            qDebug() << "No current job to pack into; nothing is packed.";
            return true;
        }
        setup.bin = NestPart(rectToPolygon(QRectF(0, 0, width, height)), -1, 0.0, nullptr, true);
    } else {
        const LayoutItem* binItem = scene->itemById(binId);
        if (binItem == nullptr) {
            qDebug() << "No item with id" << binId << "to pack into; nothing is packed.";
            return true;
        }
        setup.job = scene->findJob(scene->jobIdOfItem(binItem));
        if (setup.job == nullptr) {
            qDebug() << "The item to pack into lies in no job; nothing is packed.";
            return true;
        }
        const ItemOutlines r = itemOutline(binItem, false);
        setup.bin = NestPart(positivelyOriented(outlineInJob(r.outline, binItem)), -1, 0.0);
        for (const QPolygonF& p : r.innerOutlines) {
            const QPolygonF scaled = scalePolygon(p, binItem->shape.scale.x(), binItem->shape.scale.y());
            // A mirrored bin turns its inner outlines round; every record is
            // counter-clockwise.
            setup.obstacles.append(NestPart(positivelyOriented(outlineInJob(scaled, binItem)), ++maxId, 0.0));
        }
        // The packing area in green and what is kept free in red.
        PrintShape marker;
        marker.children.push_back(shapeFromPolygon(setup.bin.outline, QColor(0, 255, 0, 255)));
        for (const NestPart& obstacle : setup.obstacles)
            marker.children.push_back(shapeFromPolygon(obstacle.outline, QColor(255, 0, 0, 255)));
        children.append(std::make_shared<CreateCommand>(scene, marker, false));
    }

    // A locked item lying in the first bin's job is kept clear of there.
    QVector<NestPart> lockedObstacles;
    for (LayoutItem* item : locked) {
        if (scene->jobIdOfItem(item) != setup.job->id)
            continue;
        const QPolygonF grown = grownPartOutline(layoutItemOutline(item, true), minDist);
        if (!grown.isEmpty())
            lockedObstacles.append(NestPart(positivelyOriented(outlineInJob(grown, item)), ++maxId, 0.0));
    }

    NfpCache cache;
    const ProgressFunction progress = [this](int value) { emit bus->progressChanged(value); };
    fillNfpCache(setup.obstacles + lockedObstacles + parts, setup.bin, cache, progress);
    emit bus->progressChanged(90);
    const QVector<QVector<Placement>> bins =
        placeInBins(parts, setup.obstacles, setup.bin, cache, progress, lockedObstacles);
    emit bus->progressChanged(100);

    int column = setup.job->gridColumn;
    const int row = setup.job->gridRow;
    for (const QVector<Placement>& placements : bins) {
        int* pending = &scene->jobIdAt(column, row);
        if (*pending == -1) {
            auto create = std::make_shared<CreateJobCommand>(scene, column, row);
            pending = create->jobIdPointer();
            children.append(create);
        }
        ++column;
        for (const Placement& p : placements) {
            LayoutItem* item = scene->itemById(p.itemId);
            if (item == nullptr)
                continue;
            children.append(std::make_shared<MoveItemToJobCommand>(scene, item, pending));
            children.append(std::make_shared<MoveCommand>(scene, QList<LayoutItem*>{item}, p.position - item->pos()));
            children.append(std::make_shared<RotateCommand>(scene, QList<LayoutItem*>{item}, item->shape.rotation,
                                                            float(p.rotation)));
        }
    }
    return true;
}
