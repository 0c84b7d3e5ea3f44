// The host's side of the road to the engraver: one bed of the layout turned
// into the device job a driver sends, from the core's rasterizer and the
// tool-path planner, with every item's laser settings resolved first.
#pragma once

#include "device/Chunk.h"
#include "device/DeviceJob.h"
#include "settings/SettingsResolver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class PrintJob;

namespace host {

// A bed that cannot become a device job; what() is one line naming the item
// (by its id) or the value at fault.
class BedJobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JobIdentity {
    std::string name;
    std::string number; // decimal digits: the driver refuses anything else
    std::string user;
};

// An item that is part of the bed but takes no part in the job, and why.
struct SkippedItem {
    int itemId = -1;
    std::string reason;
};

struct BedJobSummary {
    std::size_t chunkCount = 0;
    std::uint64_t rasterDots = 0; // dots of the raster chunks with a set bit or a level above 0
    double vectorLengthMm = 0.0;  // length of the cuts (LineTo), travel left out
    std::vector<SkippedItem> skipped;
};

// A device job together with the chunks it points to: the job borrows them,
// this record owns them.
struct AssembledJob {
    Lumbra::Drivers::DeviceJob job;
    std::vector<std::unique_ptr<Lumbra::Job::Chunk>> chunks;
    BedJobSummary summary;

    // Appends `chunk` to both the owned chunks and the job's chunk list.
    void add(std::unique_ptr<Lumbra::Job::Chunk> chunk);
};

// Receives the share of the bed done, 0 to 100, on the calling thread.
using BedProgress = std::function<void(int percent)>;

// The device job of `bed` at `dpi` dots per inch (resolution and the dpi of
// every chunk: the value truncated), named by `identity`.
//
// Every leaf of the bed (members of groups included) has its settings
// resolved as the planner resolves them (resolveItemSettings): the item's
// own when it overrides mappings, else the resolver's for its group first,
// then for itself. Then, in ascending item id:
// - a leaf that resolves to rasterize becomes one RasterChunk from
//   rasterizeItem at `dpi` (its bitmap, or its filled outline where it has
//   none; raster mode, dithering, filter and inversion are the item's own, as
//   the rasterizer reads them), with power and speed rounded to whole
//   percent and the extra value taken from the resolved settings;
// - the leaves that do not resolve to raster only (rasterize without
//   alsoCut) are planned together by buildVectorCommands at `dpi` on the
//   bed's size with the same resolver, into one VectorChunk after the raster
//   chunks (none when nothing is cut).
// A leaf whose resolved settings the device cannot use (hasUsableSettings)
// is left out of the raster chunks and, by the planner, of the cuts; so is a
// leaf the planner does not cut (an empty outline, raster only by its own
// settings). Each is listed in summary.skipped.
//
// Throws BedJobError when `dpi` is not a finite number of 1 or more, the
// resolver is empty, or a leaf does not rasterize: the rasterizer refuses it
// ("item 12: its bitmap does not rasterize: <why>") or it gives no dots (off
// the bed, or smaller than a dot). A bed without items gives a job without
// chunks, which a driver refuses to send.
//
// Runs on the calling thread (the rasterizer's OpenMP threads inside) and
// reads the items without locks: nothing may change them meanwhile.
AssembledJob assembleBedJob(PrintJob& bed, const SettingsResolver& resolver, float dpi, const JobIdentity& identity,
                            const BedProgress& progress = {});

} // namespace host
