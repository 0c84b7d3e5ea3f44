// Assembling a bed's device job: rasterized bitmaps first, then the planned cuts.
#include "BedJobAssembly.h"

#include "LeafEngraving.h"
#include "ToolPathPlanner.h"

#include "device/VectorCommand.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QGraphicsRectItem>

#include <algorithm>
#include <cmath>

namespace host {
namespace {

using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;

// Builds the device job for one bed from the leaf items lying on it. sortLeaves settles what
// happens to each leaf: it may be rasterized, cut, both or left out, with a note where something
// is not engraved in full. assembleBedJob then adds one raster chunk per bitmap and, after them, a
// single vector chunk with all the cuts. A leaf that cannot be used as set gets a note and the job
// goes on, whereas a bitmap that fails to rasterize throws BedJobError and ends the whole
// assembly.
std::string itemName(const LayoutItem* item)
{
    return "item " + std::to_string(item->id);
}

// Every leaf on the bed, groups passed through, in ascending id.
QList<LayoutItem*> leavesOf(const PrintJob& bed)
{
    QList<LayoutItem*> leaves;
    for (QGraphicsItem* child : bed.bedRect->childItems()) {
        // The type test is what makes the cast valid; children of the bed that are no layout items
        // are passed over.
        if (child->type() == LayoutItem::Type)
            leaves += static_cast<LayoutItem*>(child)->leafItems();
    }
    // Sorting by id makes the order of bitmaps and notes independent of the order in which the bed
    // holds its children.
    std::sort(leaves.begin(), leaves.end(), [](const LayoutItem* a, const LayoutItem* b) { return a->id < b->id; });
    return leaves;
}

std::string numberText(double value)
{
    // Six significant digits without trailing zeros: 0.5 stays "0.5", 1234567 becomes
    // "1.23457e+06".
    return QString::number(value, 'g', 6).toStdString();
}

std::string settingsText(const PrintSettings& settings)
{
    return "power " + numberText(settings.power) + ", speed " + numberText(settings.speed) + ", frequency "
        + numberText(settings.frequency) + ", extra value " + numberText(settings.extraValue);
}

// Why the planner will not cut a leaf that is to be cut; empty when it will.
std::string notCutReason(const LayoutItem* leaf)
{
    if (isCutAsVector(leaf))
        return std::string();
    if (leaf->path().elementCount() == 0)
        return "not cut: its outline is empty";
    return "not cut: its own settings say raster only (rasterize without alsoCut), but it carries no bitmap";
}

// The points of the leaf's path that the planner drops: those off `bedMm`.
int pointsOffBed(const LayoutItem* leaf, const QRectF& bedMm)
{
    // Path elements are counted, so the control points of a curve count as points too. Each is
    // mapped to the job area first, since the bed rectangle is not in the leaf's own coordinates.
    const QPainterPath path = leaf->path();
    int off = 0;
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPointF onBed = leaf->mapToItem(leaf->jobArea, QPointF(path.elementAt(k).x, path.elementAt(k).y));
        off += !pointOnPlannerBed(onBed, bedMm);
    }
    return off;
}

std::string partlyCutText(int off, int points, const QRectF& bedMm)
{
    return "cut only in part: " + std::to_string(off) + " of its " + std::to_string(points) + " points lie off the "
        + numberText(bedMm.width()) + " x " + numberText(bedMm.height()) + " mm bed";
}

std::unique_ptr<RasterChunk> rasterChunkOf(const LayoutItem* leaf, const PrintSettings& settings, float dpi)
{
    QString error;
    std::unique_ptr<RasterChunk> chunk = rasterizeLeaf(leaf, settings, dpi, &error);
    // The error text is looked at before the chunk, so a refusal with a reason is not reported as
    // a bitmap without dots.
    if (!error.isEmpty())
        throw BedJobError(itemName(leaf) + ": its bitmap does not rasterize: " + error.toStdString());
    if (!chunk || chunk->width <= 0 || chunk->height <= 0)
        throw BedJobError(itemName(leaf) + ": its bitmap gives no dots at " + std::to_string(int(dpi))
                          + " dpi (it lies off the bed or is smaller than a dot)");
    // Power and speed are whole numbers in the chunk and rounded to the nearest, 49.6 to 50; the
    // extra value is taken over unrounded.
    chunk->power = std::int32_t(std::lround(settings.power));
    chunk->speed = std::int32_t(std::lround(settings.speed));
    chunk->extraValue = settings.extraValue;
    return chunk;
}

// The bed's leaves by what is done with them; a leaf can be in both lists. Only the raster entries
// carry settings, as the planner is given the resolver itself.
struct BedLeaves {
    QList<std::pair<const LayoutItem*, PrintSettings>> raster;
    QList<LayoutItem*> cut;
    std::vector<ItemNote> notes;
};

BedLeaves sortLeaves(const PrintJob& bed, const SettingsResolver& resolver, const QRectF& plannerBedMm)
{
    BedLeaves sorted;
    for (LayoutItem* leaf : leavesOf(bed)) {
        const LeafEngraving engraving = leafEngraving(leaf, resolver);
        // Comes before both lists are filled, so a leaf with such settings is neither rasterized
        // nor cut.
        if (!hasUsableSettings(engraving.settings)) {
            sorted.notes.push_back(
                {leaf->id, "left out: settings the engraver cannot use (" + settingsText(engraving.settings) + ")"});
            continue;
        }
        if (engraving.raster)
            sorted.raster.append({leaf, engraving.settings});
        if (!engraving.cut)
            continue;
        const std::string reason = notCutReason(leaf);
        if (!reason.empty()) {
            sorted.notes.push_back({leaf->id, reason});
            continue;
        }
        sorted.cut.append(leaf);
        // A leaf partly off the bed stays in the cut list; the note only tells how many of its
        // points are lost.
        const int off = pointsOffBed(leaf, plannerBedMm);
        if (off > 0)
            sorted.notes.push_back({leaf->id, partlyCutText(off, leaf->path().elementCount(), plannerBedMm)});
    }
    return sorted;
}

void report(const BedProgress& progress, BedStage stage, int percent)
{
    if (progress)
        progress(stage, percent);
}

} // namespace

AssembledJob assembleBedJob(PrintJob& bed, const SettingsResolver& resolver, float dpi, const JobIdentity& identity,
                            const BedProgress& progress)
{
    // The finiteness test also catches NaN, which the comparison alone would let through. From 1
    // up, the whole-number resolution stored below is at least 1.
    if (!std::isfinite(dpi) || dpi < 1.0f)
        throw BedJobError("the resolution " + std::to_string(dpi) + " is not a number of 1 or more dots per inch");
    if (!resolver)
        throw BedJobError("no settings resolver to give the items' laser settings");
    AssembledJob assembled;
    Lumbra::Drivers::DeviceJob& job = assembled.device.job;
    job.name = identity.name;
    job.number = identity.number;
    job.user = identity.user;
    job.resolution = std::int32_t(dpi);

    const QSize bedSizeMm(bed.device.bedWidth, bed.device.bedHeight);
    // The planner gets this same bed size further down, so the points counted in the notes are
    // measured against the bed it plans for.
    BedLeaves leaves = sortLeaves(bed, resolver, plannerBedRect(bedSizeMm));
    assembled.notes = std::move(leaves.notes);
    report(progress, BedStage::Rasterizing, 0);
    for (int k = 0; k < leaves.raster.size(); ++k) {
        assembled.device.add(rasterChunkOf(leaves.raster[k].first, leaves.raster[k].second, dpi));
        // Integer percentages of the bitmaps done: three of them report 33, 66 and 100.
        report(progress, BedStage::Rasterizing, 100 * (k + 1) / leaves.raster.size());
    }
    // Without bitmaps the loop reports nothing, so this line is what completes the stage.
    report(progress, BedStage::Rasterizing, 100);

    report(progress, BedStage::Planning, 0);
    const QList<VectorCommand> commands = buildVectorCommands(leaves.cut, dpi, resolver, bedSizeMm);
    // With nothing to cut no vector chunk is added, so the job never carries an empty one.
    if (!commands.isEmpty()) {
        auto chunk = std::make_unique<VectorChunk>();
        chunk->commands.assign(commands.begin(), commands.end());
        assembled.device.add(std::move(chunk));
    }
    report(progress, BedStage::Planning, 100);
    return assembled;
}

} // namespace host
