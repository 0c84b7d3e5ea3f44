// The rasterizer's rows worked out the plain way, as the judge of the fast
// one: every dot tests every triangle in build order (pointInTriangle; the
// odd-even rule over subpaths; the first hit's texture coordinate), takes
// its value from sampleTexture's arithmetic on the bitmap and on its alpha
// channel copied into a grey image; threshold and ordered dithering and the
// bit packing follow their formulas here, error diffusion is
// errorDiffuseRows (which the rasterizer applies to whole rows as they are).
// Random dithering is not judged: its pattern depends on the threads.
#pragma once

#include "device/Chunk.h"
#include "raster/RasterRows.h"
#include "raster/RasterSnapshot.h"

namespace rastertest {

// The rows of the chunk `extent` (its x, y, width, height and mode) of the
// snapshot's item, with `gamma`.
RasterRows plainRows(const RasterSnapshot& snapshot, float gamma, const Lumbra::Job::RasterChunk& extent);

} // namespace rastertest
