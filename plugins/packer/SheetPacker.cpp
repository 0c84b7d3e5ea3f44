// The packing run: items to parts, no-fit polygons, placement, commands.
#include "SheetPacker.h"

#include "BinPlacement.h"
#include "NestingInitialSort.h"
#include "NfpCache.h"
#include "PackingProgress.h"
#include "PartOrder.h"
#include "SafeOutline.h"
#include "SheetPackerNames.h"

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
#include <QHash>

#include <algorithm>

namespace {

// The outline of an item as it lies in its job: turned forward by its
// rotation and moved to its position.
QPolygonF outlineInJob(const QPolygonF& ownFrame, const LayoutItem* item)
{
    // rotatePolygon with the item's own rotation turns an outline back to rotation 0, as
    // itemOutline does, so the forward turn needs the minus sign. The move comes last because
    // pos() must not be turned.
    return rotatePolygon(ownFrame, -item->shape.rotation).translated(item->pos());
}

QVector<QPolygonF> outlinesInJob(const QVector<QPolygonF>& ownFrame, const LayoutItem* item)
{
    QVector<QPolygonF> placed;
    placed.reserve(ownFrame.size());
    for (const QPolygonF& ring : ownFrame)
        placed.append(outlineInJob(ring, item));
    return placed;
}

QVector<QPolygonF> scaled(const QVector<QPolygonF>& rings, QPointF scale)
{
    QVector<QPolygonF> result;
    result.reserve(rings.size());
    for (const QPolygonF& ring : rings)
        result.append(scalePolygon(ring, scale.x(), scale.y()));
    return result;
}

// A locked item's outline where it lies, grown and made safe like a part's.
QPolygonF lockedOutlineInJob(const LayoutItem* item, double minDistMm)
{
    const QPolygonF safe = safePartOutline(layoutItemOutline(item, true), layoutItemDrawnOutlines(item), minDistMm);
    return safe.isEmpty() ? safe : positivelyOriented(outlineInJob(safe, item));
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
    maxId = items.size();
    for (int k = 0; k < items.size(); ++k) {
        LayoutItem* item = items[k];
        const QPolygonF outline =
            safePartOutline(layoutItemOutline(item, true), layoutItemDrawnOutlines(item), minDistMm);
        if (outline.isEmpty()) {
            qDebug() << "Item" << item->id << "has no area to pack; it stays where it is.";
            continue;
        }
        const double rotation = randomRotation ? drawRotationDegrees(engine) : double(item->shape.rotation);
        parts.append(NestPart(outline, k + 1, rotation, item));
    }
    return parts;
}

ItemOutlines SheetPacker::itemOutline(const LayoutItem* item, bool inner)
{
    ItemOutlines result;
    if (!item->isGroup) {
        const QPolygonF cleaned = layoutItemOutline(item, false);
        const QVector<QPolygonF> drawn = layoutItemDrawnOutlines(item);
        if (inner) {
            result.innerOutlines.append(cleaned);
            result.drawnInnerOutlines.append(drawn);
        } else {
            result.outline = cleaned;
            result.drawnOutline = drawn;
        }
        return result;
    }
    QPolygonF outline;
    bool firstChild = true;
    for (const QGraphicsItem* child : item->childItems()) {
        if (child == nullptr || child->type() != LayoutItem::Type)
            continue;
        const auto* member = static_cast<const LayoutItem*>(child);
        const ItemOutlines r = itemOutline(member, firstChild ? inner : !inner);
        outline = outline.united(outlineInJob(r.outline, member));
        result.drawnOutline += outlinesInJob(r.drawnOutline, member);
        result.innerOutlines += outlinesInJob(r.innerOutlines, member);
        for (const QVector<QPolygonF>& drawn : r.drawnInnerOutlines)
            result.drawnInnerOutlines.append(outlinesInJob(drawn, member));
        firstChild = false;
    }
    // The group's scale reaches what is kept free inside it as it reaches
    // its outline, so both lie where the group draws them.
    const QPointF scale = item->shape.scale;
    result.outline = simplifyPolygon(scalePolygon(outline, scale.x(), scale.y()), 0);
    result.drawnOutline = scaled(result.drawnOutline, scale);
    result.innerOutlines = scaled(result.innerOutlines, scale);
    for (QVector<QPolygonF>& drawn : result.drawnInnerOutlines)
        drawn = scaled(drawn, scale);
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
    const double minDist = std::max(0.0, double(parameter<float>(sheetpacker::kMinDist)));
    const bool randomRotation = parameter<bool>(sheetpacker::kRandomRotation);

    int maxId = 0;
    QVector<NestPart> parts = buildParts(items, minDist, randomRotation, engine, maxId);
    // Commands go to the items themselves, never to an id looked up again:
    // ids can repeat (they stop at INT_MAX).
    QHash<int, LayoutItem*> itemOfRecord;
    for (const NestPart& part : parts)
        itemOfRecord.insert(part.itemId, part.item);
    emit bus->progressChanged(kProgressPartsBuilt);
    orderParts(parts, parameter<NestingInitialSort::Values>(sheetpacker::kInitialSortOrder), engine);
    emit bus->progressChanged(kProgressPartsOrdered);

    float width = parameter<float>(sheetpacker::kBedWidth);
    float height = parameter<float>(sheetpacker::kBedHeight);
    if (width < 0)
        width = float(scene->bedSize().width());
    if (height < 0)
        height = float(scene->bedSize().height());

    BinSetup setup;
    const int binId = parameter<int>(sheetpacker::kBinId);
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
        // The packing area lies inside the drawn bin, and what is kept free
        // holds the drawn inner outlines, however cleaning moved them.
        const ItemOutlines r = itemOutline(binItem, false);
        const ContainedOutline area =
            containedOutline(outlineInJob(r.outline, binItem), drawnRegion(outlinesInJob(r.drawnOutline, binItem)));
        setup.bin = NestPart(area.outline, -1, 0.0);
        for (int k = 0; k < r.innerOutlines.size(); ++k) {
            // A mirrored bin turns its inner outlines round; every record is
            // counter-clockwise.
            const QPolygonF keptFree = coveringOutline(outlineInJob(r.innerOutlines[k], binItem),
                                                       drawnRegion(outlinesInJob(r.drawnInnerOutlines[k], binItem)));
            if (!keptFree.isEmpty())
                setup.obstacles.append(NestPart(keptFree, ++maxId, 0.0));
        }
        for (const QPolygonF& hole : area.holes)
            setup.obstacles.append(NestPart(hole, ++maxId, 0.0));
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
        const QPolygonF outline = lockedOutlineInJob(item, minDist);
        if (!outline.isEmpty())
            lockedObstacles.append(NestPart(outline, ++maxId, 0.0));
    }

    NfpCache cache;
    const ProgressFunction progress = [this](int value) { emit bus->progressChanged(value); };
    fillNfpCache(setup.obstacles + lockedObstacles + parts, setup.bin, cache, progress);
    emit bus->progressChanged(kProgressNfpsDone);
    const QVector<QVector<Placement>> bins =
        placeInBins(parts, setup.obstacles, setup.bin, std::move(cache), progress, lockedObstacles);
    emit bus->progressChanged(kProgressPlaced);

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
            LayoutItem* item = itemOfRecord.value(p.itemId);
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
