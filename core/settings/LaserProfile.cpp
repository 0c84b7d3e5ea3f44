// Comparison of laser profiles.
#include "settings/LaserProfile.h"

namespace {

// Decides whether two laser profiles are interchangeable: both public operators go through this
// helper, which compares the settings field by field, so a field added to PrintSettings counts
// only once it is listed here.
bool sameSettings(const PrintSettings& a, const PrintSettings& b)
{
    return a.extraValue == b.extraValue && a.frequency == b.frequency && a.power == b.power
        && a.speed == b.speed && a.rasterize == b.rasterize && a.alsoCut == b.alsoCut
        && a.invertColors == b.invertColors && a.rasterizationMode == b.rasterizationMode
        && a.ditheringMode == b.ditheringMode && a.textureFilter == b.textureFilter;
}

} // namespace

bool operator==(const LaserProfile& a, const LaserProfile& b)
{
    return a.name == b.name && sameSettings(a.settings, b.settings);
}

bool operator!=(const LaserProfile& a, const LaserProfile& b)
{
    return !(a == b);
}
