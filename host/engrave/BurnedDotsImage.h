// A picture of what the engraver burns from decoded raster rows: one pixel
// per dot at the dot's place on the bed, white where nothing is burned.
#pragma once

#include "RasterReadback.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace host {

// The largest picture drawn: 2^28 pixels (a whole 610 x 520 mm bed at 600 dpi
// is 177 million).
constexpr qint64 kMaxBurnedDotsPixels = qint64(1) << 28;

// A Format_Grayscale8 image in which pixel (x, y) is dot (x, y) from the
// bed's top-left corner: a set bit of a one-bit row is black (0); a level L
// of a level row (already scaled by the power, as sent) is 255 - round(L ×
// 255 / 100), levels above 100 drawn as 100; where rows overlap the darker
// value stays. The image is `canvasDots` large or, when that is empty, just
// large enough to hold every row from the origin.
//
// Gives a null image and the reason in `error` when a burned dot of a row
// lies beyond a given canvas (dots a row does not burn, such as the padding
// of its last byte, may reach past it) or the image would exceed kMaxBurnedDotsPixels; a null image
// without error when there are no rows and no canvas.
QImage burnedDotsImage(const std::vector<DecodedRaster>& rasters, QSize canvasDots, QString* error);

} // namespace host
