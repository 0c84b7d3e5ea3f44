// The cheap half of TextureLevelBounds, along a line of dots: single-
// precision estimates of a bitmap's bilinear brightness, which it turns into
// level bounds that hold whatever the estimates' rounding, and the pixels
// that Nearest reads, with their levels from a table.
#pragma once

#include <cstddef>
#include <cstdint>

// The pixels read: rows of ARGB32 (or RGB32) values.
struct TexelGrid {
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0; // pixels from one row to the next
    int lastX = 0;             // width - 1, at least 0
    int lastY = 0;             // height - 1, at least 0
    // The weight of each byte of a pixel in its texel sum, in memory order
    // (blue, green, red, alpha), each 0 to 3, the sum at most 765: 1 1 1 0
    // sums the colour, 0 0 0 3 counts the alpha three times.
    std::uint8_t weights[4] = {1, 1, 1, 0};
};

// Dot k of the line lies at texel position (x + k dx, y + k dy), positions
// in pixels as TextureSampler's (width - 1) u and (height - 1) v.
struct TexelLine {
    double x = 0.0;
    double y = 0.0;
    double dx = 0.0;
    double dy = 0.0;
};

// For k < count: m[k], the texel sums interpolated bilinearly at dot k's
// position (clamped to the pixels as TextureSampler clamps them) and divided
// by 765, within bilinearEstimateError of the exact value. The line's
// positions must be finite and below 2^23 in size; count may be 0.
void estimateBilinearScalar(const TexelGrid& grid, const TexelLine& line, int count, float* m);

// The same estimates at given positions: dot k at (x[k], y[k]) pixels.
void estimateBilinearAtScalar(const TexelGrid& grid, const double* x, const double* y, int count, float* m);

// The same estimates eight dots at a time; only on a CPU with AVX2 and FMA
// (cpuHasAvx2 of CpuFeatures.h) and a grid of at least two pixels each way.
void estimateBilinearAvx2(const TexelGrid& grid, const TexelLine& line, int count, float* m);

// Nearest: for k < count, the level of the pixel dot k reads, the pixel on
// each axis being trunc(position + 0.5) limited to 0..last, as
// TextureSampler's Nearest reads it: low[k] = high[k] = sumLevels[sum] of
// its texel sum. A dot whose position lies within `slack` pixels (plus the
// kernel's own nearestPositionError) of a border between two pixels, or
// whose entry is -1, gets low 0 and high 255. `sumLevels` has 766 entries.
void nearestLevelsScalar(const TexelGrid& grid, const TexelLine& line, int count, double slack,
                         const std::int16_t* sumLevels, std::uint8_t* low, std::uint8_t* high);
// The same eight dots at a time; only where cpuHasAvx2.
void nearestLevelsAvx2(const TexelGrid& grid, const TexelLine& line, int count, double slack,
                       const std::int16_t* sumLevels, std::uint8_t* low, std::uint8_t* high);
// How far either form's positions may lie from the line's, for steps dx, dy.
double nearestPositionError(double dx, double dy);

// For k < count, the levels of gamma 1 (trunc(m x 255), TextureSampler's
// curveLevel) at the ends of the widened estimates, each limited to 0..1:
// low[k] at m[k] - widening, high[k] at m[k] + widening.
void gammaOneLevelsScalar(const float* m, int count, float widening, std::uint8_t* low, std::uint8_t* high);
void gammaOneLevelsAvx2(const float* m, int count, float widening, std::uint8_t* low, std::uint8_t* high);

void estimateBilinearAtAvx2(const TexelGrid& grid, const double* x, const double* y, int count, float* m);

// A bound on |m[k] - exact| for lines of steps dx, dy: the single-precision
// positions and interpolation; the value changes by at most 1 a pixel of
// position, so position errors count as they are.
double bilinearEstimateError(double dx, double dy);
// The same for estimates at given positions.
double bilinearEstimateErrorAt();
