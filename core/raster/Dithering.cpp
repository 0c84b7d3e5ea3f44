// Threshold, ordered, error-diffusion and random dithering of raster rows.
#include "raster/Dithering.h"

#include "raster/DitherRandom.h"
#include "records/PrintSettings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

const std::array<std::array<std::uint8_t, 8>, 8> kBayerMatrix8 = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

namespace {

int boundedLevels(int levels)
{
    return std::clamp(levels, 1, 255);
}

// round(v / 255 x L) half away from zero, in single precision, within 0..L.
int quantize(float value, int levels)
{
    const float level = std::round(value / 255.0f * float(levels));
    return int(std::clamp(level, 0.0f, float(levels)));
}

// trunc(min(1, d) x L) for the dither offset `offset` added to v / 255.
std::uint8_t offsetLevel(float offset, int value, int levels)
{
    const float d = offset + float(value) / 255.0f;
    return std::uint8_t(std::min(1.0f, d) * float(levels));
}

// Levels every pixel, rows in parallel; random dithering draws for every
// pixel from the generator of the thread that has its row.
void mapRows(RasterRows& rows, const PixelDither& dither)
{
    const long rowCount = long(rows.size());
#pragma omp parallel for schedule(static) if (rowsWorthThreads(rows))
    for (long r = 0; r < rowCount; ++r) {
        DitherRandom& random = DitherRandom::forThisThread();
        RasterRow& row = rows[std::size_t(r)];
        const std::size_t width = row.size();
        for (std::size_t c = 0; c < width; ++c)
            row[c] = dither.level(std::size_t(r), c, row[c], dither.drawsRandoms() ? random.next() : 0);
    }
}

// The error buffer of the three rows a pixel's shares can reach, with two
// spare columns on each side so that shares beyond the edges land in cells
// that are never read.
class DiffusionErrors {
public:
    explicit DiffusionErrors(std::size_t width)
        : stride(width + 2 * kPad)
        , cells(3 * stride, 0.0f)
    {
    }

    float* row(std::size_t r) { return cells.data() + (r % 3) * stride + kPad; }
    void clearRow(std::size_t r) { std::fill_n(cells.data() + (r % 3) * stride, stride, 0.0f); }

private:
    static constexpr std::size_t kPad = 2;
    std::size_t stride;
    std::vector<float> cells;
};

} // namespace

void ditherRows(RasterRows& rows, int ditheringMode, int levels)
{
    switch (ditheringMode) {
    case PrintSettings::Threshold:
        thresholdRows(rows, levels);
        return;
    case PrintSettings::Ordered8x8:
        orderedDitherRows(rows, levels);
        return;
    case PrintSettings::ErrorDiffusion:
        errorDiffuseRows(rows, levels);
        return;
    case PrintSettings::Random:
        randomDitherRows(rows, levels);
        return;
    default:
        return;
    }
}

bool PixelDither::levelsEachPixel(int ditheringMode)
{
    return ditheringMode == PrintSettings::Threshold || ditheringMode == PrintSettings::Ordered8x8
        || ditheringMode == PrintSettings::Random;
}

PixelDither::PixelDither(int ditheringMode, int levels)
    : levels(boundedLevels(levels))
    , random(ditheringMode == PrintSettings::Random)
{
    if (random)
        return;
    // One table per matrix entry (threshold: the same one), filled by the
    // formula itself.
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t j = 0; j < 8; ++j) {
            const float offset = float(kBayerMatrix8[i][j]) / float(64 * this->levels);
            for (int v = 0; v < 256; ++v) {
                tables[i][j][std::size_t(v)] = ditheringMode == PrintSettings::Ordered8x8
                    ? offsetLevel(offset, v, this->levels)
                    : std::uint8_t(quantize(float(v), this->levels));
            }
            const LevelTable& table = tables[i][j];
            least[i][j] = std::uint8_t(
                std::find_if(table.begin(), table.end(), [](std::uint8_t l) { return l != 0; }) - table.begin());
        }
    }
}

std::uint8_t PixelDither::randomLevel(std::uint8_t value, int draw) const
{
    return offsetLevel(float(draw) / 32768.0f / float(levels), value, levels);
}

void thresholdRows(RasterRows& rows, int levels)
{
    mapRows(rows, PixelDither(PrintSettings::Threshold, levels));
}

void orderedDitherRows(RasterRows& rows, int levels)
{
    mapRows(rows, PixelDither(PrintSettings::Ordered8x8, levels));
}

void errorDiffuseRows(RasterRows& rows, int levels)
{
    levels = boundedLevels(levels);
    std::size_t width = 0;
    for (const RasterRow& row : rows)
        width = std::max(width, row.size());
    if (width == 0)
        return;
    // The value q / L x 255 that each stored level stands for.
    std::array<float, 256> levelValue{};
    for (int q = 0; q <= levels; ++q)
        levelValue[std::size_t(q)] = float(q) / float(levels) * 255.0f;
    const float toLevels = float(levels) / 255.0f;
    DiffusionErrors errors(width);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::uint8_t* values = rows[r].data();
        const std::size_t count = rows[r].size();
        float* here = errors.row(r);
        float* below = errors.row(r + 1);
        float* twoBelow = errors.row(r + 2);
        // The shares this row's own pixels pass to the next two pixels stay
        // in registers: each pixel waits only for its left neighbour's error.
        float toNext = 0.0f;
        float toSecond = 0.0f;
        for (std::size_t c = 0; c < count; ++c) {
            const float b = float(values[c]) + here[c] + toNext;
            // Half up: below zero it only ever gives 0, which the limit keeps.
            const int q = std::clamp(int(b * toLevels + 0.5f), 0, levels);
            values[c] = std::uint8_t(q);
            const float e1 = (b - levelValue[std::size_t(q)]) * (1.0f / 42.0f);
            const float e2 = e1 * 2.0f;
            const float e4 = e1 * 4.0f;
            toNext = toSecond + e1 * 8.0f;
            toSecond = e4;
            below[c - 2] += e2;
            below[c - 1] += e4;
            below[c] += e1 * 8.0f;
            below[c + 1] += e4;
            below[c + 2] += e2;
            twoBelow[c - 2] += e1;
            twoBelow[c - 1] += e2;
            twoBelow[c] += e4;
            twoBelow[c + 1] += e2;
            twoBelow[c + 2] += e1;
        }
        // This row's cells become those of row r + 3.
        errors.clearRow(r);
    }
}

void randomDitherRows(RasterRows& rows, int levels)
{
    mapRows(rows, PixelDither(PrintSettings::Random, levels));
}
