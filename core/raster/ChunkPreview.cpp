// The raster preview image of a chunk.
#include "raster/ChunkPreview.h"

#include "raster/TextureSampler.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

using Lumbra::Job::RasterChunk;

namespace {

// The colour of every byte value (mode 1) or bit (mode 0, entries 0 and 1).
using Palette = std::array<QRgb, 256>;

// Truncates before the modulo, so levels above 100 wrap round: 50 gives 127 / 255, 100 gives 1,
// and 101 gives 257 mod 256, that is 1 / 255.
float levelShare(int level)
{
    return float(int(float(level) / 100.0f * 255.0f) % 256) / 255.0f;
}

Palette palette(std::int32_t mode, float gamma, QColor from, QColor to)
{
    // A gamma above 1 lifts the middle shares: with 2, a share of 0.25 becomes 0.5.
    const float exponent = 1.0f / gamma;
    Palette colours{};
    for (int value = 0; value < 256; ++value) {
        const float base = mode == RasterChunk::OneBitPerPixel ? float(value != 0) : levelShare(value);
        const float t = float(std::pow(double(base), double(exponent)));
        colours[std::size_t(value)] = lerpColor(from, to, t).rgb() | 0xFF000000u;
    }
    return colours;
}

void drawBits(const std::vector<std::uint8_t>& row, int width, const Palette& colours, QRgb* line)
{
    // Stops at the shorter of row and image: one byte for a width of 10 draws eight pixels and
    // leaves two at the fill colour.
    const std::size_t available = std::min(row.size() * 8, std::size_t(width));
    for (std::size_t k = 0; k < available; ++k)
        line[k] = colours[(row[k / 8] >> (7 - k % 8)) & 1u];
}

void drawLevels(const std::vector<std::uint8_t>& row, int width, const Palette& colours, QRgb* line)
{
    const std::size_t available = std::min(row.size(), std::size_t(width));
    for (std::size_t k = 0; k < available; ++k)
        line[k] = colours[row[k]];
}

} // namespace

QImage renderChunkPreview(const RasterChunk& chunk, float gamma, QColor from, QColor to)
{
    if (chunk.width <= 0 || chunk.height <= 0)
        return QImage();
    QImage image(chunk.width, chunk.height, QImage::Format_ARGB32);
    // QImage is null when its memory cannot be allocated, and there would be no scan lines to
    // write.
    if (image.isNull())
        return image;
    // Filling comes before the mode check and the drawing, since pixels that get no data rely on
    // it.
    image.fill(from.rgb() | 0xFF000000u);
    if (chunk.mode != RasterChunk::OneBitPerPixel && chunk.mode != RasterChunk::LevelPerPixel)
        return image;
    const Palette colours = palette(chunk.mode, gamma, from, to);
    // Rows beyond the height are ignored, which keeps scanLine within the image.
    const std::size_t rowCount = std::min(chunk.rows.size(), std::size_t(chunk.height));
    for (std::size_t r = 0; r < rowCount; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(r)));
        if (chunk.mode == RasterChunk::OneBitPerPixel)
            drawBits(chunk.rows[r], chunk.width, colours, line);
        else
            drawLevels(chunk.rows[r], chunk.width, colours, line);
    }
    return image;
}
