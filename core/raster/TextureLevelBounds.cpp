// Level bounds of a texture along a line of dots.
#include "raster/TextureLevelBounds.h"

#include "raster/CpuFeatures.h"
#include "records/PrintSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// The 16-bit rounding of the sampler's bilinear steps: at most one unit of
// 65535 in each component, so in their mean.
constexpr double kSamplerRounding = 1.0 / 65535.0;
// What the analysis leaves out (the single-precision rounding of m and of
// the weights, the widening's own rounding), with room to spare.
constexpr double kSmallTerms = 2e-6;

constexpr int kBins = 16384;
constexpr double kBinEdgeRounding = 1e-7;
constexpr double kLargestPosition = double(1 << 23);

TexelGrid gridOf(const TextureSampler& sampler)
{
    TexelGrid grid;
    const QImage& texels = sampler.texels();
    if (texels.isNull())
        return grid;
    grid.pixels = reinterpret_cast<const std::uint32_t*>(texels.constBits());
    grid.stride = texels.bytesPerLine() / 4;
    grid.lastX = texels.width() - 1;
    grid.lastY = texels.height() - 1;
    if (sampler.channelRead() == TextureSampler::Alpha) {
        grid.weights[0] = grid.weights[1] = grid.weights[2] = 0;
        grid.weights[3] = 3;
    }
    return grid;
}

} // namespace

TextureLevelBounds::TextureLevelBounds(const TextureSampler& sampler, double dx, double dy, double positionError)
    : sampler(sampler)
    , grid(gridOf(sampler))
    , positionError(positionError)
    , widening(float(kSamplerRounding + bilinearEstimateError(dx, dy) + 2.0 * positionError + kSmallTerms))
    , wideningAt(float(kSamplerRounding + bilinearEstimateErrorAt() + kSmallTerms))
    , vectorKernel(cpuHasAvx2() && grid.lastX >= 1 && grid.lastY >= 1)
{
    if (sampler.filterMode() == PrintSettings::Nearest)
        fillSumLevels();
    if (sampler.filterMode() != PrintSettings::Bilinear || sampler.texels().isNull() || sampler.plainCurve())
        return;
    // Another gamma gets its levels from bins of the estimates; the bins'
    // ends are widened past their rounding to single precision as well.
    binLevels.reserve(kBins);
    const double binWidening = double(widening) + kBinEdgeRounding;
    for (int bin = 0; bin < kBins; ++bin) {
        const double from = std::max(double(bin) / kBins - binWidening, 0.0);
        const double to = std::min(double(bin + 1) / kBins + binWidening, 1.0);
        binLevels.push_back(sampler.curveLevelRange(float(from), float(to)));
    }
}

// The sampler's m of a pixel is (F[r] + F[g] + F[b]) / 3 (F the 16-bit
// components as fractions), within 1e-15 of sum / 765, rounded to single
// precision: any m the rounding can give lies between those of sum / 765
// moved by far more either way.
void TextureLevelBounds::fillSumLevels()
{
    constexpr double kAround = 1e-12;
    sumLevels.resize(766);
    for (int sum = 0; sum < 766; ++sum) {
        const double m = sum / 765.0;
        const TextureSampler::LevelRange range =
            sampler.curveLevelRange(float(std::max(m - kAround, 0.0)), float(std::min(m + kAround, 1.0)));
        sumLevels[std::size_t(sum)] = std::int16_t(range.low == range.high ? range.low : -1);
    }
}

bool TextureLevelBounds::readsBlack() const
{
    const int filter = sampler.filterMode();
    return sampler.texels().isNull() || (filter != PrintSettings::Nearest && filter != PrintSettings::Bilinear);
}

void TextureLevelBounds::fillBlack(int count, std::uint8_t* low, std::uint8_t* high) const
{
    const std::uint8_t level = std::uint8_t(sampler.sample(0.0, 0.0));
    std::fill_n(low, count, level);
    std::fill_n(high, count, level);
}

void TextureLevelBounds::bound(const TexelLine& line, int count, std::uint8_t* low, std::uint8_t* high,
                               std::vector<float>& scratch) const
{
    if (readsBlack())
        return fillBlack(count, low, high);
    if (sampler.filterMode() == PrintSettings::Nearest)
        return boundNearest(line, count, low, high);
    scratch.resize(std::size_t(std::max(count, 0)));
    if (vectorKernel)
        estimateBilinearAvx2(grid, line, count, scratch.data());
    else
        estimateBilinearScalar(grid, line, count, scratch.data());
    levelsOfEstimates(scratch.data(), count, widening, low, high);
}

void TextureLevelBounds::boundAt(const double* x, const double* y, int count, std::uint8_t* low,
                                 std::uint8_t* high, std::vector<float>& scratch) const
{
    if (readsBlack())
        return fillBlack(count, low, high);
    if (sampler.filterMode() == PrintSettings::Nearest) {
        for (int k = 0; k < count; ++k)
            low[k] = high[k] = std::uint8_t(sampler.nearestLevelAt(x[k], y[k]));
        return;
    }
    scratch.resize(std::size_t(std::max(count, 0)));
    if (vectorKernel)
        estimateBilinearAtAvx2(grid, x, y, count, scratch.data());
    else
        estimateBilinearAtScalar(grid, x, y, count, scratch.data());
    levelsOfEstimates(scratch.data(), count, wideningAt, low, high);
}

void TextureLevelBounds::levelsOfEstimates(const float* m, int count, float wide, std::uint8_t* low,
                                           std::uint8_t* high) const
{
    if (binLevels.empty()) {
        if (vectorKernel)
            gammaOneLevelsAvx2(m, count, wide, low, high);
        else
            gammaOneLevelsScalar(m, count, wide, low, high);
        return;
    }
    for (int k = 0; k < count; ++k) {
        // m x kBins is exact (a power of two), so the bin holds m.
        const int bin = std::clamp(int(m[k] * float(kBins)), 0, kBins - 1);
        const TextureSampler::LevelRange range = binLevels[std::size_t(bin)];
        low[k] = std::uint8_t(range.low);
        high[k] = std::uint8_t(range.high);
    }
}

void TextureLevelBounds::boundNearest(const TexelLine& line, int count, std::uint8_t* low,
                                      std::uint8_t* high) const
{
    if (cpuHasAvx2())
        nearestLevelsAvx2(grid, line, count, positionError, sumLevels.data(), low, high);
    else
        nearestLevelsScalar(grid, line, count, positionError, sumLevels.data(), low, high);
}

bool TextureLevelBounds::linesFit(double largestPosition)
{
    return largestPosition < kLargestPosition;
}
