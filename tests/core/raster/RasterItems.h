// Layout items for the rasterizer tests, set up the way the item factory
// leaves them: in job 0 of a test scene, with a pixmap child that spans
// the outline's bounding box.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class LayoutItem;

namespace testsupport {
class TestScene;
}

namespace rastertest {

// A leaf at `positionMm` on the bed of job 0 with outline `pathMm` (item
// coordinates) and, when `image` is not null, that bitmap stretched over the
// path's bounding rectangle; otherwise an empty pixmap child.
LayoutItem* addRasterItem(testsupport::TestScene& fixture, const QPainterPath& pathMm, QPointF positionMm,
                          const QImage& image = QImage());

// A rectangle path from the origin.
QPainterPath rectPath(double widthMm, double heightMm);

// An image of one grey value.
QImage greyImage(int width, int height, int grey);

// An ARGB32 image of a random colour and alpha in every pixel (the same for
// the same seed): the harshest picture for interpolation.
QImage noiseImage(int width, int height, unsigned seed);

} // namespace rastertest
