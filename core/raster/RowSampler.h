// The values (0 to 255, before dithering) of a raster row's dots, found a
// row at a time: two bounds per dot that agree for almost every dot, and the
// exact value of any dot on request, which is what testing every triangle
// and sampling the bitmap at that dot alone would give.
//
// A dot inside the outline is 255 without a bitmap, else the bitmap's level
// (TextureSampler with the item's filter and the gamma) at the texture
// coordinate of the first triangle that holds it; inversion turns it to 255
// minus that, and a bitmap's alpha (the alpha channel sampled the same way)
// then weights it: trunc(value x alpha / 255). Dots outside are 0.
//
// The bounds come from the scan's runs and TextureLevelBounds along the row,
// the texture coordinate taken from the pixmap child's placement itself
// (which every triangle interpolates). Where the first triangle holding a
// dot may stray from that placement by more than kPositionErrorPixels (a
// sliver, whose weights round badly), the dot's texture coordinate is that
// triangle's own, worked out as pointInTriangle does, and bounded there.
// Every dot gets 0 and 255 when the placement is not affine or lies too far
// out for single-precision positions.
#pragma once

#include "raster/RasterSnapshot.h"
#include "raster/TextureLevelBounds.h"
#include "raster/TextureSampler.h"
#include "raster/TriangleRowScan.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class RowSampler {
public:
    // How far a triangle's interpolated texture position may lie from the
    // placement's, in pixels, for its dots to be bounded along the line: the
    // bounds widen by twice this, which beside the sampler's own rounding
    // (1 / 65535) leaves them pinning as many dots.
    static constexpr double kPositionErrorPixels = 1e-6;

    // One thread's row: where it stands in the triangles, and its buffers.
    struct Work {
        TriangleRowScan::Cursor cursor;
        RowRuns runs;
        std::vector<std::uint8_t> low;
        std::vector<std::uint8_t> high;
        std::vector<std::uint8_t> alphaLow;
        std::vector<std::uint8_t> alphaHigh;
        std::vector<float> scratch;
        std::vector<double> pixelX;
        std::vector<double> pixelY;
        int rowDot = 0;
        int firstDot = 0;
    };

    // Samples `snapshot`'s bitmap inside `triangles` (its outline's, as
    // buildSnapshotTriangles gives them) with `gamma` at `dotsPerMm`, for
    // the dots of `dots` (whole dots from the bed's corner) only. Keeps what
    // it needs of both (the bitmap shared, not copied, when it is ARGB32 or
    // RGB32).
    RowSampler(const RasterSnapshot& snapshot, const std::vector<Triangle>& triangles, float gamma,
               double dotsPerMm, const QRect& dots);

    // Fills work.low and work.high (count entries) with bounds on the values
    // of dots firstDot .. firstDot + count - 1 of row `rowDot`, within the
    // sampler's dots: low <= value <= high. Several threads may bound rows
    // at once, each with its own work; rows go fastest in increasing order.
    void boundRow(int rowDot, int firstDot, int count, Work& work) const;

    // The exact value of dot firstDot + k of the row that `work` last bounded.
    std::uint8_t exactValue(const Work& work, int k) const;

private:
    // One axis of the pixmap child's placement in pixels: the position
    // (width - 1) u (or (height - 1) v) of the point (x, y) mm is
    // perX x + perY y + offset.
    struct PixelAxis {
        double perX = 0.0;
        double perY = 0.0;
        double offset = 0.0;
        double at(double xMm, double yMm) const { return perX * xMm + perY * yMm + offset; }
    };

    TexelLine lineAt(int rowDot, int firstDot) const;
    void boundRun(const DotRun& run, Work& work) const;
    void boundAlongLine(const DotRun& run, Work& work) const;
    void boundAtHolder(int triangle, const DotRun& run, Work& work) const;
    void weightByAlpha(const DotRun& run, const TexelLine* line, Work& work) const;

    double dotsPerMm;
    int firstColumn;
    std::vector<double> columnMm; // x of each of the dots' columns, dot / dotsPerMm
    TriangleRowScan scan;
    bool hasBitmap;
    bool invert;
    TextureSampler texture;
    std::optional<TextureSampler> alphaTexture;
    PixelAxis across;
    PixelAxis down;
    bool linesUsable = false;
    std::unique_ptr<TextureLevelBounds> textureBounds;
    std::unique_ptr<TextureLevelBounds> alphaBounds;
    std::vector<bool> trusted; // by triangle: its dots get bounds
};
