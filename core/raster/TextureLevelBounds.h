// Bounds on what a TextureSampler gives along a line of dots, found without
// its exact arithmetic at every dot: for each dot two levels low <= high
// such that the sampler's level at the dot lies between them. They are equal
// for almost every dot; the caller works out the others exactly.
//
// Why the bounds hold (bilinear): the sampler interpolates each colour
// component in 16 bits, rounding at each of its three steps, so its
// brightness m lies within 1/65535 of the exact interpolation of the pixels'
// (red + green + blue) / 765; that exact value moves by at most 1 per pixel
// of position, and the estimate (TexelKernels) lies within
// bilinearEstimateError of it. Widening the estimate by all of these and by
// the caller's position error, the curve's levels at the two ends bound the
// level. Nearest: the pixel is the sampler's unless the position lies within
// the error of a border between pixels, and a pixel's level depends on its
// texel sum alone, (red + green + blue) / 765 being within 1e-15 of the
// sampler's m, except where the single-precision rounding of m could go
// either way: a table of the 766 sums, those left open.
#pragma once

#include "raster/TexelKernels.h"
#include "raster/TextureSampler.h"

#include <cstdint>
#include <vector>

class TextureLevelBounds {
public:
    // Bounds for `sampler` (which must outlive this) along lines of steps
    // dx, dy; `positionError` bounds, in pixels on each axis, how far the
    // sampler's own position of a dot, (width - 1) u and (height - 1) v from
    // the texture coordinate the caller gives it, lies from the line's.
    TextureLevelBounds(const TextureSampler& sampler, double dx, double dy, double positionError);

    // low[k] <= sampler level at dot k <= high[k] for k < count. The line's
    // positions must be finite and below 2^23 in size (linesFit). Gives 0
    // and 255 where it cannot tell; `scratch` is working space.
    void bound(const TexelLine& line, int count, std::uint8_t* low, std::uint8_t* high,
               std::vector<float>& scratch) const;

    // The same at the sampler's own positions of the dots, x[k] and y[k]
    // pixels, free of the position error (and any size).
    void boundAt(const double* x, const double* y, int count, std::uint8_t* low, std::uint8_t* high,
                 std::vector<float>& scratch) const;

    // Whether positions of this size are ones `bound` takes.
    static bool linesFit(double largestPosition);

private:
    bool readsBlack() const;
    void fillBlack(int count, std::uint8_t* low, std::uint8_t* high) const;
    void boundNearest(const TexelLine& line, int count, std::uint8_t* low, std::uint8_t* high) const;
    void fillSumLevels();
    void levelsOfEstimates(const float* m, int count, float wide, std::uint8_t* low, std::uint8_t* high) const;

    const TextureSampler& sampler;
    TexelGrid grid;
    double positionError;
    float widening;   // of a bilinear estimate along a line, either way
    float wideningAt; // of one at the sampler's own position
    bool vectorKernel;
    // For a gamma other than 1: the level range of each of kBins equal bins
    // of estimates from 0 to 1, each widened.
    std::vector<TextureSampler::LevelRange> binLevels;
    // Nearest: the level of each texel sum, -1 where it is open.
    std::vector<std::int16_t> sumLevels;
};
