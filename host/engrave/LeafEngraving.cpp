// Settings and treatment of a leaf, and its raster chunk with those settings.
#include "LeafEngraving.h"

#include "ToolPathPlanner.h"

#include "items/LayoutItem.h"
#include "raster/Rasterizer.h"
#include "settings/SettingsHub.h"

namespace host {

// Decides from a leaf's bitmap and resolved settings whether it is burned, cut or both, and
// rasterizes it. The caller passes the resolved settings on to rasterizeLeaf, which does not
// resolve them again.
LeafEngraving leafEngraving(const LayoutItem* leaf, const SettingsResolver& resolver)
{
    LeafEngraving engraving;
    engraving.settings = resolveItemSettings(leaf, resolver);
    engraving.raster = !leaf->loadedImage.isNull();
    engraving.cut = !engraving.raster || engraving.settings.alsoCut;
    return engraving;
}

SettingsResolver hubResolver(const SettingsHub& hub)
{
    // Captures the hub by reference, so each call asks the hub as it is at that moment.
    return [&hub](PrintShape shape, int itemId, PrintSettings settings, bool inGroup) {
        return hub.resolveItemSettings(shape, itemId, settings, inGroup);
    };
}

std::unique_ptr<Lumbra::Job::RasterChunk> rasterizeLeaf(const LayoutItem* leaf, const PrintSettings& settings,
                                                        float dpi, QString* error)
{
    RasterSnapshot snapshot = takeRasterSnapshot(leaf);
    // Replaces the settings in the snapshot only; the leaf is const and keeps its own.
    snapshot.settings = settings;
    return rasterizeSnapshot(snapshot, dpi, 1.0f, error);
}

} // namespace host
