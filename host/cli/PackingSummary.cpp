// Bins and unplaced parts of a packing run.
#include "PackingSummary.h"

#include "commands/CommandGroup.h"
#include "commands/MoveItemToJobCommand.h"
#include "geometry/ClipperUnits.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

#include <QGraphicsRectItem>
#include <QPolygonF>

#include <cstdio>
#include <map>
#include <set>

namespace host {
namespace {

// Sorts the parts of a packing run into bins and leftovers, and measures how full each bin is. The
// run's commands, searched through nested groups, tell which parts were moved; the scene tells
// which job each of them sits in now, so the commands must already have been executed. The
// outlines of a bin's parts are then united and compared with their common bounding rectangle.
void collectMovedItems(const QList<std::shared_ptr<EditCommand>>& commands, std::set<const LayoutItem*>& moved)
{
    for (const std::shared_ptr<EditCommand>& command : commands) {
        if (const auto* move = dynamic_cast<const MoveItemToJobCommand*>(command.get()))
            moved.insert(move->item);
        else if (const auto* group = dynamic_cast<const CommandGroup*>(command.get()))
            collectMovedItems(group->children, moved);
    }
}

// The outlines of each leaf of `part` in the coordinates of its job's bed.
QList<QList<QPolygonF>> leafOutlines(const LayoutItem& part)
{
    QList<QList<QPolygonF>> leaves;
    if (part.jobArea == nullptr)
        return leaves;
    for (const LayoutItem* leaf : part.leafItems())
        leaves.append(leaf->path().toSubpathPolygons(leaf->itemTransform(part.jobArea)));
    return leaves;
}

// The region one leaf's subpaths enclose, read as the layout reads them: a
// point is inside when it lies in an odd number of subpaths, whichever way
// each runs. Clipper gives the outer rings positive and the holes negative.
ClipperLib::Paths leafRegion(const QList<QPolygonF>& subpaths)
{
    ClipperLib::Clipper clipper;
    for (const QPolygonF& subpath : subpaths) {
        ClipperLib::Path path;
        path.reserve(std::size_t(subpath.size()));
        polygonToIntPath(subpath.begin(), subpath.end(), path);
        clipper.AddPath(path, ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths region;
    clipper.Execute(ClipperLib::ctUnion, region, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return region;
}

std::string percent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", value);
    return text;
}

// Clipper cannot hold every coordinate a design may give.
std::string fillText(const QList<QList<QPolygonF>>& outlines)
{
    try {
        return percent(fillPercent(outlines));
    } catch (const std::exception&) {
        return "an unmeasurable part";
    }
}

} // namespace

double fillPercent(const QList<QList<QPolygonF>>& leaves)
{
    QRectF bounds;
    for (const QList<QPolygonF>& leaf : leaves) {
        for (const QPolygonF& subpath : leaf)
            bounds |= subpath.boundingRect();
    }
    const double boundsAreaMm2 = bounds.width() * bounds.height();
    if (!(boundsAreaMm2 > 0.0))
        return 0.0;
    // Each leaf's region runs positive, so their union by the positive rule
    // is what any of them fills, and a hole stays a hole unless another leaf
    // covers it.
    ClipperLib::Clipper clipper;
    for (const QList<QPolygonF>& leaf : leaves)
        clipper.AddPaths(leafRegion(leaf), ClipperLib::ptSubject, true);
    ClipperLib::Paths filled;
    clipper.Execute(ClipperLib::ctUnion, filled, ClipperLib::pftPositive, ClipperLib::pftPositive);
    double filledClipperUnits2 = 0.0;
    for (const ClipperLib::Path& ring : filled)
        filledClipperUnits2 += ClipperLib::Area(ring);
    return 100.0 * filledClipperUnits2 / (clipperScale * clipperScale) / boundsAreaMm2;
}

PackingOutcome packingOutcome(const PrintViewScene& scene, const QList<LayoutItem*>& parts,
                              const QList<std::shared_ptr<EditCommand>>& commands)
{
    std::set<const LayoutItem*> moved;
    collectMovedItems(commands, moved);
    std::map<int, QList<const LayoutItem*>> bins;
    PackingOutcome outcome;
    for (LayoutItem* part : parts) {
        if (moved.count(part) != 0)
            bins[scene.jobIdOfItem(part)].append(part);
        else
            outcome.unplacedIds.append(part->id);
    }
    for (const auto& [jobId, binParts] : bins) {
        QList<QList<QPolygonF>> outlines;
        for (const LayoutItem* part : binParts)
            outlines += leafOutlines(*part);
        outcome.bins.push_back({jobId, int(binParts.size()), fillText(outlines)});
    }
    return outcome;
}

std::string binText(const PackedBin& bin)
{
    return "job " + std::to_string(bin.jobId) + ", " + std::to_string(bin.partCount)
        + (bin.partCount == 1 ? " part, " : " parts, ") + bin.fill + " of the used area filled";
}

void printPackingSummary(std::ostream& out, const PrintViewScene& scene, const QList<LayoutItem*>& parts,
                         const QList<std::shared_ptr<EditCommand>>& commands)
{
    const PackingOutcome outcome = packingOutcome(scene, parts, commands);
    for (const PackedBin& bin : outcome.bins)
        out << "bin: " << binText(bin) << '\n';
    const QList<int>& unplaced = outcome.unplacedIds;
    if (unplaced.isEmpty()) {
        out << "fits nowhere: none\n";
        return;
    }
    out << "fits nowhere: " << unplaced.size() << (unplaced.size() == 1 ? " part (id " : " parts (ids ");
    for (int k = 0; k < unplaced.size(); ++k)
        out << (k ? ", " : "") << unplaced[k];
    out << ")\n";
}

} // namespace host
