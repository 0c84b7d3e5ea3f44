// The plain per-dot rasterizer of the tests.
#include "PlainRaster.h"

#include "device/DeviceUnits.h"
#include "raster/Dithering.h"
#include "raster/Rasterizer.h"
#include "raster/TextureSampler.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace testsupport {

namespace {

// Copies the alpha channel into a grey image, so that a TextureSampler can read opacity the way it
// reads colour. Converting to ARGB32 first lets qAlpha see one layout whatever format the bitmap
// came in.
QImage alphaAsGrey(const QImage& bitmap)
{
    const QImage argb = bitmap.convertToFormat(QImage::Format_ARGB32);
    QImage grey(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            grey.scanLine(y)[x] = uchar(qAlpha(argb.pixel(x, y)));
    return grey;
}

// round(v / 255 x L) half away from zero; trunc(min(1, M / 64L + v / 255) x L).
std::uint8_t plainLevel(int mode, int levels, std::size_t row, std::size_t column, std::uint8_t value)
{
    // With one level, 128 gives 0.502 and rounds to 1, while 127 gives 0.498 and rounds to 0.
    if (mode == PrintSettings::Threshold)
        return std::uint8_t(std::round(float(value) / 255.0f * float(levels)));
    // All modes but Threshold come here. With one level and value 128, a matrix entry of 32 sums
    // to 1.002, is capped at 1 and gives 1; an entry of 31 sums to 0.986 and truncates to 0.
    const float d = float(kBayerMatrix8[row % 8][column % 8]) / float(64 * levels) + float(value) / 255.0f;
    return std::uint8_t(std::min(1.0f, d) * float(levels));
}

// Packs eight dots to a byte, leftmost dot in the highest bit. Ten dots take two bytes: dot 9 sets
// 0x40 in the second, and its six unused low bits stay 0.
RasterRow plainPacked(const RasterRow& row)
{
    RasterRow packed((row.size() + 7) / 8, 0);
    for (std::size_t k = 0; k < row.size(); ++k) {
        if (row[k] != 0)
            packed[k / 8] = std::uint8_t(packed[k / 8] | (0x80u >> (k % 8)));
    }
    return packed;
}

} // namespace

RasterRows plainValues(const RasterSnapshot& snapshot, float gamma, const Lumbra::Job::RasterChunk& extent,
                       int rowStep)
{
    const std::vector<Triangle> triangles = buildSnapshotTriangles(snapshot);
    // pointInTriangle with its terms worked out once per triangle, and only
    // where the point lies near the triangle's box (the test accepts nothing
    // beyond its tolerance of 1e-8 of the size).
    std::vector<TriangleFrame> frames;
    // Shares its index with frames and triangles, so the three must stay in build order.
    std::vector<QRectF> near;
    for (const Triangle& t : triangles) {
        frames.emplace_back(t);
        const QRectF box = QPolygonF({t.a, t.b, t.c}).boundingRect();
        // Wider than the test's tolerance, so the box only skips work and never changes a result.
        // The constant part keeps a box of zero width or height from being empty, since
        // QRectF::contains rejects every point of an empty rectangle.
        const double margin = 1e-6 * (box.width() + box.height()) + 1e-6;
        near.push_back(box.adjusted(-margin, -margin, margin, margin));
    }
    const double dotsPerMm = double(extent.dpi) / Lumbra::Job::kMillimetresPerInch;
    const PrintSettings& settings = snapshot.settings;
    // One sampler for all dots: sampleTexture's arithmetic without
    // converting the image at every dot.
    const TextureSampler colour(snapshot.bitmap, settings.textureFilter, gamma);
    const bool hasAlpha = !snapshot.bitmap.isNull() && snapshot.bitmap.hasAlphaChannel();
    // Gamma 1 here, because the caller's gamma belongs to the colour alone. Without an alpha
    // channel this sampler holds a null image and is not sampled.
    const TextureSampler alpha(hasAlpha ? alphaAsGrey(snapshot.bitmap) : QImage(), settings.textureFilter, 1.0f);
    // A step of 0 would keep the loop below from ending. Height 5 with step 2 gives rows 0, 2 and
    // 4.
    const int step = std::max(rowStep, 1);
    std::vector<int> rowIndices;
    for (int r = 0; r < extent.height; r += step)
        rowIndices.push_back(r);
    RasterRows rows(rowIndices.size(), RasterRow(std::size_t(extent.width), 0));
    for (std::size_t i = 0; i < rowIndices.size(); ++i) {
        const int r = rowIndices[i];
        for (int k = 0; k < extent.width; ++k) {
            const double x = double(extent.x + k) / dotsPerMm;
            const double y = double(extent.y + r) / dotsPerMm;
            QPointF uv(0.0, 0.0);
            bool hit = false;
            // A set, because a dot on an edge shared by two triangles of one subpath must count
            // that subpath once.
            std::set<int> holding;
            for (std::size_t t = 0; t < frames.size(); ++t) {
                QPointF at;
                if (!near[t].contains(x, y) || !frames[t].contains(x, y, &at))
                    continue;
                if (!hit)
                    uv = at;
                hit = true;
                holding.insert(triangles[t].subpath);
            }
            // Inside two overlapping subpaths is a hole, and inside none is outside; both leave
            // the dot at its initial 0.
            if (holding.size() % 2 == 0)
                continue;
            int value = snapshot.bitmap.isNull() ? 255 : colour.sample(uv.x(), uv.y());
            // Inverting comes before alpha so that transparent dots stay 0. A value of 55 becomes
            // 200, and alpha 128 then brings it to 100.
            if (settings.invertColors)
                value = 255 - value;
            if (hasAlpha)
                value = int(value * (alpha.sample(uv.x(), uv.y()) / 255.0));
            rows[i][std::size_t(k)] = std::uint8_t(value);
        }
    }
    return rows;
}

RasterRows plainRows(const RasterSnapshot& snapshot, float gamma, const Lumbra::Job::RasterChunk& extent, int rowStep)
{
    RasterRows rows = plainValues(snapshot, gamma, extent, rowStep);
    const PrintSettings& settings = snapshot.settings;
    // Must match the clamp in plainValues, so that i * step is the dot's row in the chunk and
    // picks the right matrix row even when rows are skipped.
    const int step = std::max(rowStep, 1);
    const bool oneBit = extent.mode == Lumbra::Job::RasterChunk::OneBitPerPixel;
    const int levels = oneBit ? 1 : 100;
    if (settings.ditheringMode == PrintSettings::ErrorDiffusion) {
        errorDiffuseRows(rows, levels);
    } else {
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t c = 0; c < rows[i].size(); ++c)
                rows[i][c] = plainLevel(settings.ditheringMode, levels, i * std::size_t(step), c, rows[i][c]);
    }
    // Packing has to come after dithering: plainPacked sets a bit for any nonzero value, so
    // undithered greys would all turn solid.
    if (oneBit) {
        for (RasterRow& row : rows)
            row = plainPacked(row);
    }
    return rows;
}

} // namespace testsupport
