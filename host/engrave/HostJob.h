// A device job together with the chunks it points to, as the host holds
// every job it builds (a bed's job, a job file, the demonstration job): the
// job borrows the chunks, this record owns them. And the figures of a job
// the host reports.
#pragma once

#include "device/Chunk.h"
#include "device/DeviceJob.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

struct HostJob {
    Lumbra::Drivers::DeviceJob job;
    std::vector<std::unique_ptr<Lumbra::Job::Chunk>> chunks;

    // Appends `chunk` to both the owned chunks and the job's chunk list.
    void add(std::unique_ptr<Lumbra::Job::Chunk> chunk);
};

struct JobFigures {
    std::size_t chunkCount = 0;
    std::uint64_t rasterDots = 0; // dots of the raster chunks with a set bit or a level above 0
    double cutLengthMm = 0.0;     // length of the cuts (LineTo), travel left out
};

// The figures of `job`: its chunks (null ones counted too), the burned dots
// of its raster chunks' rows and the length of its vector chunks' cuts in
// millimetres at the job's resolution (0 for a resolution below 1). Each
// vector chunk starts at the bed's origin, as the engraver's pen does.
JobFigures jobFigures(const Lumbra::Drivers::DeviceJob& job);

} // namespace host
