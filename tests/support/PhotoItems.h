// Layout items with a photo-like bitmap for the rasterizer's benchmarks: the
// bitmap and the leaf that carries it, set up the way the item factory
// leaves a fitted bitmap.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QSizeF>

class LayoutItem;

namespace testsupport {

class TestScene;

// A `sizePixels` square of smooth shading with grain and a checkerboard of
// edges, as a scanned photograph has; the same picture on every run. Its
// features keep their share of the picture at any size.
QImage photoLikeBitmap(int sizePixels);

// A leaf with outline `outlineMm`, `bitmap` stretched over `bitmapMm` from
// the item's origin, one bit a dot with ordered dithering and bilinear
// sampling, an id from the scene; in no job and no scene yet.
LayoutItem* makeBitmapItem(TestScene& scene, const QPainterPath& outlineMm, const QImage& bitmap, QSizeF bitmapMm);

} // namespace testsupport
