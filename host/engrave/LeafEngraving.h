// How the engraver takes one leaf of the layout: the laser settings it is
// engraved with and whether it is burned as raster, cut along its outline,
// or both. The one rule the host's engrave road and its raster command
// share.
#pragma once

#include "device/Chunk.h"
#include "records/PrintSettings.h"
#include "settings/SettingsResolver.h"

#include <QString>

#include <memory>

class LayoutItem;
class SettingsHub;

namespace host {

struct LeafEngraving {
    // The leaf's own settings when it carries them (overwriteMatched), else
    // what `resolver` makes of the settings it has, for its group first and
    // then for itself (the tool-path planner's resolveItemSettings).
    PrintSettings settings;
    // It carries a bitmap (whatever `rasterize` says: the hub's resolver
    // always clears that flag).
    bool raster = false;
    // It carries no bitmap, or it carries one and settings.alsoCut is set.
    bool cut = false;
};

// The engraving of `leaf` (a leaf layout item). `resolver` must be callable
// unless the leaf's own settings win.
LeafEngraving leafEngraving(const LayoutItem* leaf, const SettingsResolver& resolver);

// `hub`'s resolveItemSettings as a SettingsResolver; the hub must outlive
// it.
SettingsResolver hubResolver(const SettingsHub& hub);

// The raster chunk of `leaf` at `dpi` dots per inch, rasterized from a
// snapshot of the leaf that holds `settings` in place of the leaf's own, so
// the raster mode, dithering, texture filter and inversion are those of
// `settings`. Power, speed and extra value are left to the caller. Gives
// what rasterizeSnapshot gives: an empty chunk and the reason in *error when
// the rasterizer refuses the leaf. Reads the leaf on the calling thread.
std::unique_ptr<Lumbra::Job::RasterChunk> rasterizeLeaf(const LayoutItem* leaf, const PrintSettings& settings,
                                                        float dpi, QString* error);

} // namespace host
