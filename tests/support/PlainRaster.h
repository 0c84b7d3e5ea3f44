// The rasterizer's rows worked out the plain way, as the judge of the fast
// one in tests and benchmarks: every dot tests every triangle in build order
// (pointInTriangle's test; the odd-even rule over subpaths; the first hit's
// texture coordinate), takes its value from sampleTexture's arithmetic on the
// bitmap and on its alpha channel copied into a grey image; threshold and
// ordered dithering and the bit packing follow their formulas here, error
// diffusion is errorDiffuseRows (which the rasterizer applies to whole rows
// as they are). Random dithering is not judged: its pattern depends on the
// threads.
#pragma once

#include "device/Chunk.h"
#include "raster/RasterRows.h"
#include "raster/RasterSnapshot.h"

namespace testsupport {

// The values (0 to 255, before dithering) of the rows 0, rowStep,
// 2 rowStep, ... of the chunk `extent` (its x, y, width, height and dpi) of
// the snapshot's item, with `gamma`: one row in every rowStep, in order.
RasterRows plainValues(const RasterSnapshot& snapshot, float gamma, const Lumbra::Job::RasterChunk& extent,
                       int rowStep = 1);

// Those rows dithered and, for the chunk's one-bit mode, packed. Error
// diffusion needs every row (rowStep 1).
RasterRows plainRows(const RasterSnapshot& snapshot, float gamma, const Lumbra::Job::RasterChunk& extent,
                     int rowStep = 1);

} // namespace testsupport
