// Dithering of sampled rows (values 0 to 255) to the levels 0 to L that a
// raster mode carries: L = 1 for one bit per pixel, 100 for level bytes. All
// functions work in place; no rows, or rows of no pixels, stay as they are.
// `levels` outside 1 to 255 is taken as the nearest of those bounds, so every
// level fits a byte.
//
// Threshold, ordered and random dithering run one OpenMP loop over the rows;
// error diffusion runs on the calling thread, since each pixel depends on the
// errors of the pixels before it.
#pragma once

#include "raster/RasterRows.h"

#include <array>

// The standard recursive 8 x 8 Bayer matrix of the values 0 to 63, indexed
// [row mod 8][column mod 8].
extern const std::array<std::array<std::uint8_t, 8>, 8> kBayerMatrix8;

// The modes that level every pixel on its own (threshold, ordered and
// random), one pixel at a time, for callers that dither rows as they make
// them; thresholdRows, orderedDitherRows and randomDitherRows apply it to
// whole rows. Read-only once made, so threads may share one.
class PixelDither {
public:
    // Whether the mode levels each pixel on its own (not error diffusion, not
    // an unknown mode).
    static bool levelsEachPixel(int ditheringMode);

    // `ditheringMode` one of those levelsEachPixel accepts; `levels` as the
    // functions below take it.
    PixelDither(int ditheringMode, int levels);

    // Random dithering takes one draw (0..32767) for every pixel.
    bool drawsRandoms() const { return random; }

    // The level of `value` at (row, column); `draw` is the pixel's draw in
    // random dithering and is ignored otherwise. Rises with the value.
    std::uint8_t level(std::size_t row, std::size_t column, std::uint8_t value, int draw) const
    {
        if (random)
            return randomLevel(value, draw);
        return tables[row % 8][column % 8][value];
    }

    // For levels 1 without draws: the least value that gives level 1 at
    // (row, column), for the columns 0 to 7 (the pattern repeats every
    // eight); at most 255.
    const std::array<std::uint8_t, 8>& leastBurned(std::size_t row) const { return least[row % 8]; }

private:
    std::uint8_t randomLevel(std::uint8_t value, int draw) const;

    using LevelTable = std::array<std::uint8_t, 256>;
    std::array<std::array<LevelTable, 8>, 8> tables{};
    std::array<std::array<std::uint8_t, 8>, 8> least{};
    int levels;
    bool random;
};

// Dispatches by `ditheringMode` (PrintSettings::DitheringMode): Threshold,
// Ordered8x8, ErrorDiffusion or Random; any other mode leaves the values.
void ditherRows(RasterRows& rows, int ditheringMode, int levels);

// v' = round(v / 255 x L), half away from zero: with L = 1, 0..127 give 0 and
// 128..255 give 1.
void thresholdRows(RasterRows& rows, int levels);

// v' = trunc(min(1, M / (64 L) + v / 255) x L) with M the Bayer value of the
// pixel: 255 always gives L, 0 always 0.
void orderedDitherRows(RasterRows& rows, int levels);

// Stucki error diffusion, rows top to bottom, each left to right: with
// b = v + error, the level q = (b / 255 x L) rounded half up is stored
// limited to 0..L (b can leave 0..255, and a level outside 0..L would wrap in
// its byte), and what q misses of b goes to the twelve neighbours below and
// to the right (weights 8 4 / 2 4 8 4 2 / 1 2 4 2 1 over 42; shares outside
// the raster are dropped). Runs on the calling thread alone; the result does
// not depend on the thread count.
void errorDiffuseRows(RasterRows& rows, int levels);

// v' = trunc(min(1, R / 32768 / L + v / 255) x L), R drawn for every pixel
// from the calling thread's DitherRandom (0..32767), so the pattern depends on
// how the rows fall to the threads. The mean level follows v / 255 x L.
void randomDitherRows(RasterRows& rows, int levels);
