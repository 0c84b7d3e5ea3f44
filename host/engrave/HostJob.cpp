// Holding a job's chunks and measuring what the job burns and cuts.
#include "HostJob.h"

#include "device/DeviceUnits.h"
#include "device/VectorCommand.h"

#include <cmath>

namespace host {
namespace {

using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;

// Keeps a job's chunk list in step with the chunks that are owned, and sums up burned dots and cut
// length. jobFigures tells the kinds of chunk apart by dynamic_cast and passes each raster chunk
// to dotsBurned and each vector chunk to cutLengthDots.
std::uint64_t dotsBurned(const RasterChunk& chunk)
{
    std::uint64_t dots = 0;
    for (const std::vector<std::uint8_t>& row : chunk.rows) {
        for (const std::uint8_t byte : row)
            dots += chunk.mode == RasterChunk::OneBitPerPixel ? std::uint64_t(__builtin_popcount(byte)) : byte > 0;
    }
    return dots;
}

double cutLengthDots(const VectorChunk& chunk)
{
    double lengthDots = 0.0;
    double x = 0.0;
    double y = 0.0;
    for (const VectorCommand& command : chunk.commands) {
        // Other commands neither move the pen nor add length, so the last position stays as it is.
        if (command.type != VectorCommand::MoveTo && command.type != VectorCommand::LineTo)
            continue;
        if (command.type == VectorCommand::LineTo)
            lengthDots += std::hypot(command.a - x, command.b - y);
        x = command.a;
        y = command.b;
    }
    return lengthDots;
}

} // namespace

void HostJob::add(std::unique_ptr<Lumbra::Job::Chunk> chunk)
{
    // The raw pointer is taken first, because `chunk` is null once it has been moved from.
    job.chunks.push_back(chunk.get());
    chunks.push_back(std::move(chunk));
}

JobFigures jobFigures(const Lumbra::Drivers::DeviceJob& job)
{
    JobFigures figures;
    figures.chunkCount = job.chunks.size();
    double lengthDots = 0.0;
    for (const Lumbra::Job::Chunk* chunk : job.chunks) {
        // A null chunk fails both casts and adds nothing beyond its place in chunkCount.
        if (const auto* raster = dynamic_cast<const RasterChunk*>(chunk))
            figures.rasterDots += dotsBurned(*raster);
        else if (const auto* vector = dynamic_cast<const VectorChunk*>(chunk))
            lengthDots += cutLengthDots(*vector);
    }
    // Dots divided by dots per inch are inches: 1000 dots at 500 dpi are 2 inches. The test also
    // avoids dividing by zero.
    if (job.resolution >= 1)
        figures.cutLengthMm = lengthDots * Lumbra::Job::kMillimetresPerInch / double(job.resolution);
    return figures;
}

} // namespace host
