// Bins and unplaced parts of a packing run.
#include "PackingSummary.h"

#include "commands/CommandGroup.h"
#include "commands/MoveItemToJobCommand.h"
#include "geometry/PolygonBasics.h"
#include "geometry/PolygonBoolean.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

#include <QGraphicsRectItem>
#include <QPolygonF>

#include <cmath>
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

// The leaf outlines of `part` in the coordinates of its job's bed.
QList<QPolygonF> bedOutlines(const LayoutItem& part)
{
    QList<QPolygonF> outlines;
    // Without a job area there is no bed to map to, so the part adds no outline.
    if (part.jobArea == nullptr)
        return outlines;
    for (const LayoutItem* leaf : part.leafItems())
        outlines += leaf->path().toSubpathPolygons(leaf->itemTransform(part.jobArea));
    return outlines;
}

std::string percent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", value);
    return text;
}

// Clipper cannot hold every coordinate a design may give.
std::string fillText(const QList<QPolygonF>& outlines)
{
    try {
        // A failed measurement costs only this bin's figure; the other bins and the leftovers are
        // still printed.
        return percent(fillPercent(outlines));
    } catch (const std::exception&) {
        return "an unmeasurable part";
    }
}

} // namespace

double fillPercent(const QList<QPolygonF>& polygons)
{
    QRectF bounds;
    for (const QPolygonF& polygon : polygons)
        bounds |= polygon.boundingRect();
    const double boundsArea = bounds.width() * bounds.height();
    // Written as a negation so that a NaN area also ends here, before the division.
    if (!(boundsArea > 0.0))
        return 0.0;
    double area = 0.0;
    // The union counts overlaps once: two 10 x 10 squares shifted by 5 cover 150 of a 15 x 10
    // rectangle, so 100%, not 133%. Areas are summed with their sign because Clipper winds holes
    // against outer rings, which subtracts them.
    for (const QPolygonF& ring : clipPolygonLists(polygons, {}, ClipperLib::ctUnion))
        area += signedArea(ring);
    // The sign of the sum depends only on the winding direction, hence fabs.
    return 100.0 * std::fabs(area) / boundsArea;
}

void printPackingSummary(std::ostream& out, const PrintViewScene& scene, const QList<LayoutItem*>& parts,
                         const QList<std::shared_ptr<EditCommand>>& commands)
{
    std::set<const LayoutItem*> moved;
    collectMovedItems(commands, moved);
    // An ordered map, which gives the bins in ascending job id.
    std::map<int, QList<const LayoutItem*>> bins;
    QList<int> unplaced;
    for (LayoutItem* part : parts) {
        if (moved.count(part) != 0)
            bins[scene.jobIdOfItem(part)].append(part);
        else
            unplaced.append(part->id);
    }
    for (const auto& [jobId, binParts] : bins) {
        QList<QPolygonF> outlines;
        // All parts of a bin share one bed, so their outlines can be united directly.
        for (const LayoutItem* part : binParts)
            outlines += bedOutlines(*part);
        out << "bin: job " << jobId << ", " << binParts.size() << (binParts.size() == 1 ? " part, " : " parts, ")
            << fillText(outlines) << " of the used area filled\n";
    }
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
