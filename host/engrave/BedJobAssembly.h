// The host's side of the road to the engraver: one bed of the layout turned
// into the device job a driver sends, from the core's rasterizer and the
// tool-path planner, with every leaf engraved as LeafEngraving.h says.
#pragma once

#include "HostJob.h"

#include "settings/SettingsResolver.h"

#include <functional>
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

// A leaf of the bed that takes no part, or a smaller part than its
// engraving asks for: "left out: <why>", "not cut: <why>" or "cut only in
// part: <why>".
struct ItemNote {
    int itemId = -1;
    std::string text;
};

struct AssembledJob {
    HostJob device;
    std::vector<ItemNote> notes; // in ascending item id
};

// The two stages of an assembly, in this order.
enum class BedStage {
    Rasterizing, // the raster chunks, one leaf after another
    Planning,    // the cuts, all at once
};

// Receives the stage and the share of it done, 0 to 100, on the calling
// thread; every stage reports 0 when it starts and 100 when it ends.
using BedProgress = std::function<void(BedStage stage, int percent)>;

// The device job of `bed` at `dpi` dots per inch (resolution and the dpi of
// every chunk: the value truncated), named by `identity`.
//
// Every leaf of the bed (members of groups included) is taken as
// leafEngraving(leaf, resolver) says. Then, in ascending item id:
// - a leaf that carries a bitmap becomes one RasterChunk (rasterizeLeaf with
//   its resolved settings, so the raster options come from its profile as
//   much as power and speed do), with power and speed rounded to whole
//   percent and the extra value taken from the resolved settings;
// - the leaves to cut are planned together by buildVectorCommands at `dpi`
//   on the bed's size with the same resolver, into one VectorChunk after the
//   raster chunks (none when nothing is cut), with their resolved power,
//   speed, frequency and extra value.
// A leaf whose resolved settings the device cannot use (hasUsableSettings)
// is left out altogether; a leaf to cut that the planner would not cut (an
// empty outline, or its own settings saying raster only while it carries no
// bitmap) is not cut; a leaf with points off the bed the planner cuts in
// (plannerBedRect), which it drops, is cut only in part. Each has a note.
//
// Throws BedJobError when `dpi` is not a finite number of 1 or more, the
// resolver is empty, or a bitmap does not rasterize: the rasterizer refuses
// it ("item 12: its bitmap does not rasterize: <why>") or it gives no dots
// (off the bed, or smaller than a dot). A bed without items gives a job
// without chunks, which a driver refuses to send.
//
// Runs on the calling thread (the rasterizer's OpenMP threads inside) and
// reads the items without locks: nothing may change them meanwhile.
AssembledJob assembleBedJob(PrintJob& bed, const SettingsResolver& resolver, float dpi, const JobIdentity& identity,
                            const BedProgress& progress = {});

} // namespace host
