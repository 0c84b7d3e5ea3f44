// Turning one layout item (or a snapshot of it) into a raster chunk at a
// resolution: the dots of the item's bounding box on the bed, each sampled
// at its top-left corner against the item's outline (odd-even rule over its
// subpaths) and its bitmap, then dithered to the item's raster mode and, for
// one bit per pixel, packed.
#pragma once

#include "device/Chunk.h"
#include "raster/RasterSnapshot.h"
#include "raster/Triangulation.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class LayoutItem;

// The largest chunk the rasterizer builds: 2^28 dots (256 MiB of level
// bytes; a whole 610 x 520 mm bed at 600 dpi is 177 million dots), and no
// side longer than 2^20 dots.
constexpr std::int64_t kMaxRasterChunkDots = std::int64_t(1) << 28;
constexpr std::int64_t kMaxRasterChunkSideDots = std::int64_t(1) << 20;

// The chunk of the item that `snapshot` was taken of, at `dpi` dots per
// inch; `gamma` curves the bitmap's brightness (1.0 leaves it). Fills dpi
// (truncated), x, y, width, height, mode and rows; power, speed and
// extraValue are the caller's.
//
// The chunk spans the item's scene bounding rectangle measured from its
// bed's top-left corner, each edge and size rounded half away from zero, and
// clipped to the bed: no dot lies left of or above the bed or beyond it.
// A dot inside the outline is 255 without a bitmap, else the bitmap's
// brightness (sampleTexture with the item's filter); invertColors turns it
// to 255 minus that; a bitmap's alpha then weights it. Dots outside the
// outline, holes included, are 0 in every mode.
//
// Gives a chunk without rows (width and height 0) and the reason in *error
// (or, without `error`, on Qt's warning stream) when the snapshot names a
// problem (no item, no job, no bitmap child), the resolution is not a
// positive number, the chunk would exceed `maxDots` (at most
// kMaxRasterChunkDots) or kMaxRasterChunkSideDots or reach past the int32
// dot positions, or memory runs out while the rows are sampled, dithered or
// packed (x and y are then 0 as well; nothing is thrown, on any thread).
// *error is emptied on success. An item wholly off its bed gives an empty
// chunk without an error.
//
// The values are exactly those of the plain computation above, dot by dot
// (every triangle tested, the bitmap sampled at the dot): the rasterizer
// gets there row by row, the dots inside as runs (TriangleRowScan), each
// dot's value bounded from the bitmap's placement along the row
// (RowSampler), and where the bounds dither differently, that dot's value
// worked out exactly. Peak memory is the chunk's rows and a few rows per
// thread; error diffusion, which needs every value, a byte a dot besides.
//
// Reads only the snapshot, so it may run on any thread while the item
// changes. Rows go to the OpenMP threads, each row made whole (sampled,
// dithered, packed) by one of them; the result does not depend on the
// thread count except in random dithering, whose draws follow the rows a
// thread makes.
std::unique_ptr<Lumbra::Job::RasterChunk> rasterizeSnapshot(const RasterSnapshot& snapshot, float dpi, float gamma,
                                                            QString* error = nullptr,
                                                            std::int64_t maxDots = kMaxRasterChunkDots);

// rasterizeSnapshot of the item's snapshot taken now: the item must not
// change while this runs.
std::unique_ptr<Lumbra::Job::RasterChunk> rasterizeItem(LayoutItem* item, float dpi, float gamma,
                                                        QString* error = nullptr);

// The triangles of the snapshot's outline in its job-area frame: each
// subpath (curves flattened by Qt) cleaned by cleanPolygon and, with three
// points or more, ear clipped; triangles carry their subpath's index and
// texture coordinates in the pixmap child's frame as fractions of its size.
// A snapshot of an item without a job area gives none; without a pixmap
// child the texture coordinates stay 0.
std::vector<Triangle> buildSnapshotTriangles(const RasterSnapshot& snapshot);
// buildSnapshotTriangles of the item's snapshot taken now.
std::vector<Triangle> buildItemTriangles(const LayoutItem* item);
