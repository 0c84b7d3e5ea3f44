// The region combination run.
#include "RegionCombiner.h"

#include "CSGOperation.h"
#include "CreateInJobCommand.h"
#include "RegionCombination.h"
#include "ShapeResult.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "scene/PrintViewScene.h"

#include <QDebug>

namespace {

QList<QPolygonF> combine(CSGOperation::Values operation, const PositionedPolygon& a, const PositionedPolygon& b)
{
    switch (operation) {
    case CSGOperation::UNION:
        return uniteRegions(a, b);
    case CSGOperation::SUBTRACT:
        return subtractRegions(a, b);
    case CSGOperation::INTERSECT:
        return intersectRegions(a, b);
    }
    // A value outside the enum, such as 7, matches no case and gives an empty list, which run()
    // reports as false.
    return {};
}

} // namespace

bool RegionCombiner::run()
{
    const QList<LayoutItem*> selected = scene->selectedLayoutItems();
    if (selected.size() < 2)
        return false;
    // The order matters for SUBTRACT: the first selected item loses the area it shares with the
    // second. Further selected items take no part.
    const PositionedPolygon a = positionedPolygonFromItem(selected[0]);
    const PositionedPolygon b = positionedPolygonFromItem(selected[1]);
    emit bus->progressChanged(50);

    QList<QPolygonF> regions;
    try {
        regions = combine(parameter<CSGOperation::Values>(kOperationParameter), a, b);
    } catch (const ClipperLib::clipperException& error) {
        qDebug() << "Region combination failed:" << error.what();
        return false;
    }
    // INTERSECT on items that do not overlap, or SUBTRACT with the first item wholly covered by
    // the second, ends here.
    if (regions.isEmpty())
        return false;
    // The regions are in bed coordinates, so the result has to go to the first item's job,
    // whichever job is current.
    const int jobId = bedJobId(*scene, selected[0]);
    children.append(std::make_shared<CreateInJobCommand>(scene, redOutlinesShape(regions), jobId));
    return true;
}
