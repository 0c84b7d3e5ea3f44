// The host's job record and its built-in demonstration job.
#include "HostJob.h"

#include "device/DeviceUnits.h"
#include "device/VectorCommand.h"

#include <cmath>

namespace host {
namespace {

using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;


// Whole dots of `mm` at the demo's resolution; only used on the small
// constants below, which lie far inside the int32 range.
std::int32_t dotsOf(double mm)
{
    // Rounding comes last, after the whole conversion: 12.5 mm gives 12.5 * 600 / 25.4 = 295.28,
    // hence dot 295.
    return static_cast<std::int32_t>(std::lround(mm * Lumbra::Job::kEngraverDotsPerInch / Lumbra::Job::kMillimetresPerInch));
}

VectorCommand vectorCommand(std::int32_t type, double a, double b = 0.0)
{
    VectorCommand command;
    command.type = type;
    command.a = a;
    command.b = b;
    return command;
}

// A square of levels rising from left to right.
std::unique_ptr<RasterChunk> gradientSquare(double leftMm, double topMm, double sizeMm)
{
    auto chunk = std::make_unique<RasterChunk>();
    chunk->dpi = Lumbra::Job::kEngraverDotsPerInch;
    chunk->power = 60;
    chunk->speed = 100;
    chunk->extraValue = 1.0;
    chunk->mode = RasterChunk::LevelPerPixel;
    chunk->x = dotsOf(leftMm);
    chunk->y = dotsOf(topMm);
    chunk->width = dotsOf(sizeMm);
    chunk->height = chunk->width;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(chunk->width));
    // Multiplying before dividing keeps the integer division from yielding 0 everywhere: a 5 mm
    // square has 118 columns, so the levels climb from 0 to 117 * 100 / 118 = 99.
    for (std::size_t k = 0; k < row.size(); ++k)
        row[k] = static_cast<std::uint8_t>(k * 100 / row.size());
    chunk->rows.assign(static_cast<std::size_t>(chunk->height), row);
    return chunk;
}

std::unique_ptr<VectorChunk> squareOutline(double leftMm, double topMm, double sizeMm)
{
    // Each edge is rounded from its own position in millimetres, so the far edges do not add up
    // two roundings; 10 mm and 20 mm become dots 236 and 472.
    const double left = dotsOf(leftMm);
    const double top = dotsOf(topMm);
    const double right = dotsOf(leftMm + sizeMm);
    const double bottom = dotsOf(topMm + sizeMm);
    auto chunk = std::make_unique<VectorChunk>();
    // The settings stand ahead of the first line. The fourth line returns to the starting corner,
    // which closes the square, and the last move goes back to the origin.
    chunk->commands = {
        vectorCommand(VectorCommand::SetSpeed, 20),     vectorCommand(VectorCommand::SetPower, 80),
        vectorCommand(VectorCommand::SetFrequency, 1600), vectorCommand(VectorCommand::SetExtraValue, 1.0),
        vectorCommand(VectorCommand::MoveTo, left, top), vectorCommand(VectorCommand::LineTo, right, top),
        vectorCommand(VectorCommand::LineTo, right, bottom), vectorCommand(VectorCommand::LineTo, left, bottom),
        vectorCommand(VectorCommand::LineTo, left, top), vectorCommand(VectorCommand::MoveTo, 0, 0),
    };
    return chunk;
}

} // namespace

void HostJob::add(std::unique_ptr<Lumbra::Job::Chunk> chunk)
{
    // The bare pointer must be taken before the move below, which leaves `chunk` null. It points
    // to the heap object and not into `chunks`, so it stays valid when that vector grows or the
    // whole HostJob is moved.
    job.chunks.push_back(chunk.get());
    chunks.push_back(std::move(chunk));
}

HostJob demoJob()
{
    HostJob demo;
    demo.job.name = "layouthost demo";
    demo.job.number = "001";
    demo.job.user = "layouthost";
    demo.job.resolution = Lumbra::Job::kEngraverDotsPerInch;
    // The square covers 12.5 to 17.5 mm each way, which leaves 2.5 mm to the outline at 10 and 20
    // mm.
    demo.add(gradientSquare(12.5, 12.5, 5.0));
    demo.add(squareOutline(10.0, 10.0, 10.0));
    return demo;
}

} // namespace host
