// Assembling a bed's device job: rasterized leaves first, then the planned cuts.
#include "BedJobAssembly.h"

#include "ToolPathPlanner.h"

#include "device/DeviceUnits.h"
#include "device/VectorCommand.h"
#include "items/LayoutItem.h"
#include "raster/Rasterizer.h"
#include "scene/PrintJob.h"

#include <QGraphicsRectItem>

#include <algorithm>
#include <cmath>

namespace host {
namespace {

using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;

std::string itemName(const LayoutItem* item)
{
    return "item " + std::to_string(item->id);
}

// Every leaf on the bed, groups passed through, in ascending id.
QList<LayoutItem*> leavesOf(const PrintJob& bed)
{
    QList<LayoutItem*> leaves;
    for (QGraphicsItem* child : bed.bedRect->childItems()) {
        if (child->type() == LayoutItem::Type)
            leaves += static_cast<LayoutItem*>(child)->leafItems();
    }
    std::sort(leaves.begin(), leaves.end(), [](const LayoutItem* a, const LayoutItem* b) { return a->id < b->id; });
    return leaves;
}

bool isRasterOnly(const PrintSettings& settings)
{
    return settings.rasterize && !settings.alsoCut;
}

std::string settingsText(const PrintSettings& settings)
{
    return "power " + std::to_string(settings.power) + ", speed " + std::to_string(settings.speed) + ", frequency "
        + std::to_string(settings.frequency) + ", extra value " + std::to_string(settings.extraValue);
}

std::uint64_t dotsBurned(const RasterChunk& chunk)
{
    std::uint64_t dots = 0;
    for (const std::vector<std::uint8_t>& row : chunk.rows) {
        for (std::uint8_t byte : row)
            dots += chunk.mode == RasterChunk::OneBitPerPixel ? std::uint64_t(__builtin_popcount(byte)) : byte > 0;
    }
    return dots;
}

double cutLengthMm(const std::vector<VectorCommand>& commands, float dpi)
{
    double lengthDots = 0.0;
    double x = 0.0;
    double y = 0.0;
    for (const VectorCommand& command : commands) {
        if (command.type != VectorCommand::MoveTo && command.type != VectorCommand::LineTo)
            continue;
        if (command.type == VectorCommand::LineTo)
            lengthDots += std::hypot(command.a - x, command.b - y);
        x = command.a;
        y = command.b;
    }
    return lengthDots * Lumbra::Job::kMillimetresPerInch / double(dpi);
}

std::unique_ptr<RasterChunk> rasterChunkOf(LayoutItem* leaf, const PrintSettings& settings, float dpi)
{
    const char* what = leaf->loadedImage.isNull() ? "its filled outline" : "its bitmap";
    QString error;
    std::unique_ptr<RasterChunk> chunk = rasterizeItem(leaf, dpi, 1.0f, &error);
    if (!error.isEmpty())
        throw BedJobError(itemName(leaf) + ": " + what + " does not rasterize: " + error.toStdString());
    if (!chunk || chunk->width <= 0 || chunk->height <= 0)
        throw BedJobError(itemName(leaf) + ": " + what + " gives no dots at " + std::to_string(int(dpi))
                          + " dpi (it lies off the bed or is smaller than a dot)");
    chunk->power = std::int32_t(std::lround(settings.power));
    chunk->speed = std::int32_t(std::lround(settings.speed));
    chunk->extraValue = settings.extraValue;
    return chunk;
}

} // namespace

void AssembledJob::add(std::unique_ptr<Lumbra::Job::Chunk> chunk)
{
    job.chunks.push_back(chunk.get());
    chunks.push_back(std::move(chunk));
}

AssembledJob assembleBedJob(PrintJob& bed, const SettingsResolver& resolver, float dpi, const JobIdentity& identity,
                            const BedProgress& progress)
{
    if (!std::isfinite(dpi) || dpi < 1.0f)
        throw BedJobError("the resolution " + std::to_string(dpi) + " is not a number of 1 or more dots per inch");
    if (!resolver)
        throw BedJobError("no settings resolver to give the items' laser settings");
    AssembledJob assembled;
    assembled.job.name = identity.name;
    assembled.job.number = identity.number;
    assembled.job.user = identity.user;
    assembled.job.resolution = std::int32_t(dpi);
    BedJobSummary& summary = assembled.summary;

    const QList<LayoutItem*> leaves = leavesOf(bed);
    QList<LayoutItem*> cut;
    int done = 0;
    for (LayoutItem* leaf : leaves) {
        const PrintSettings settings = resolveItemSettings(leaf, resolver);
        if (!hasUsableSettings(settings)) {
            summary.skipped.push_back({leaf->id, "settings the engraver cannot use (" + settingsText(settings) + ")"});
        } else {
            if (settings.rasterize) {
                auto chunk = rasterChunkOf(leaf, settings, dpi);
                summary.rasterDots += dotsBurned(*chunk);
                assembled.add(std::move(chunk));
            }
            if (!isRasterOnly(settings) && isCutAsVector(leaf))
                cut.append(leaf);
            else if (!isRasterOnly(settings))
                summary.skipped.push_back({leaf->id, "not cut: its outline is empty or its own settings engrave it "
                                                     "as raster only"});
        }
        if (progress)
            progress(int(90 * ++done / leaves.size()));
    }

    const QSize bedSizeMm(bed.device.bedWidth, bed.device.bedHeight);
    const QList<VectorCommand> commands = buildVectorCommands(cut, dpi, resolver, bedSizeMm);
    if (!commands.isEmpty()) {
        auto chunk = std::make_unique<VectorChunk>();
        chunk->commands.assign(commands.begin(), commands.end());
        summary.vectorLengthMm = cutLengthMm(chunk->commands, dpi);
        assembled.add(std::move(chunk));
    }
    summary.chunkCount = assembled.chunks.size();
    if (progress)
        progress(100);
    return assembled;
}

} // namespace host
