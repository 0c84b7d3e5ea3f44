// Drawing decoded raster rows dot by dot.
#include "BurnedDotsImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host {
namespace {

// Dots a row covers: 8 a byte in the one-bit mode.
qint64 rowDots(const DecodedRaster& raster, const DecodedRasterRow& row)
{
    const qint64 bytes = qint64(row.bytes.size());
    return raster.mode == DecodedRaster::OneBitPerDot ? bytes * 8 : bytes;
}

std::uint8_t grey(const DecodedRaster& raster, const DecodedRasterRow& row, qint64 dot)
{
    if (raster.mode == DecodedRaster::OneBitPerDot)
        return (row.bytes[std::size_t(dot / 8)] >> (7 - dot % 8)) & 1 ? 0 : 255;
    const int level = std::min<int>(row.bytes[std::size_t(dot)], 100);
    return std::uint8_t(255 - std::lround(level * 255.0 / 100.0));
}

// Dots of the row up to its last burned one: a one-bit row is padded to a
// whole byte, and a row may end in dots it does not burn, which reach past
// the bed harmlessly.
qint64 burnedDots(const DecodedRaster& raster, const DecodedRasterRow& row)
{
    for (qint64 dot = rowDots(raster, row); dot > 0; --dot) {
        if (grey(raster, row, dot - 1) != 255)
            return dot;
    }
    return 0;
}

QSize extentOf(const std::vector<DecodedRaster>& rasters)
{
    qint64 width = 0;
    qint64 height = 0;
    for (const DecodedRaster& raster : rasters) {
        for (const DecodedRasterRow& row : raster.rows) {
            width = std::max(width, qint64(row.xDots) + rowDots(raster, row));
            height = std::max(height, qint64(row.yDots) + 1);
        }
    }
    const qint64 limit = std::numeric_limits<int>::max();
    return QSize(int(std::min(width, limit)), int(std::min(height, limit)));
}

} // namespace

QImage burnedDotsImage(const std::vector<DecodedRaster>& rasters, QSize canvasDots, QString* error)
{
    error->clear();
    const QSize size = canvasDots.isEmpty() ? extentOf(rasters) : canvasDots;
    if (size.isEmpty())
        return QImage();
    if (qint64(size.width()) * size.height() > kMaxBurnedDotsPixels) {
        *error = QStringLiteral("a picture of %1 x %2 dots is larger than the %3 dots drawn at most")
                     .arg(size.width()).arg(size.height()).arg(kMaxBurnedDotsPixels);
        return QImage();
    }
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(255);
    for (const DecodedRaster& raster : rasters) {
        for (const DecodedRasterRow& row : raster.rows) {
            const qint64 dots = burnedDots(raster, row);
            if (dots == 0)
                continue;
            if (qint64(row.xDots) + dots > size.width() || qint64(row.yDots) >= size.height()) {
                *error = QStringLiteral("a raster row at dot (%1, %2) reaches beyond the %3 x %4 dots of the bed")
                             .arg(row.xDots).arg(row.yDots).arg(size.width()).arg(size.height());
                return QImage();
            }
            std::uint8_t* line = image.scanLine(int(row.yDots)) + row.xDots;
            for (qint64 dot = 0; dot < dots; ++dot)
                line[dot] = std::min(line[dot], grey(raster, row, dot));
        }
    }
    return image;
}

} // namespace host
