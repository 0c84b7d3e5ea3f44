// A device job together with the chunks it points to, as the stand-in host
// holds one: the job borrows the chunks, this record owns them.
#pragma once

#include "device/Chunk.h"
#include "device/DeviceJob.h"

#include <memory>
#include <vector>

namespace host {

struct HostJob {
    Lumbra::Drivers::DeviceJob job;
    std::vector<std::unique_ptr<Lumbra::Job::Chunk>> chunks;

    // Appends `chunk` to both the owned chunks and the job's chunk list.
    void add(std::unique_ptr<Lumbra::Job::Chunk> chunk);
};

// The job the host sends when it is given no job file: a small grey-level
// square with a cut outline around it, at 600 dots per inch.
HostJob demoJob();

} // namespace host
