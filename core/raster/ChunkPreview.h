// Drawing a raster chunk as an image, one pixel per dot, between two
// colours: what the engraver will burn.
#pragma once

#include "device/Chunk.h"

#include <QColor>
#include <QImage>

// A width x height image in Format_ARGB32, first filled with `from`. Each
// dot's share t (mode 0: its bit, 0 or 1; mode 1: trunc(level / 100 x 255)
// mod 256, over 255) is curved to t^(1 / gamma) and the pixel takes
// lerpColor(from, to, t) with full alpha. Bytes a short row or a missing row
// lacks are not read: those pixels keep `from`, and so does every pixel of a
// chunk in any other mode. A chunk without width or height gives a null image.
QImage renderChunkPreview(const Lumbra::Job::RasterChunk& chunk, float gamma, QColor from, QColor to);
