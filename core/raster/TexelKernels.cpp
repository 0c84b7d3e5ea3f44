// The texel kernels, one dot at a time and eight at a time.
#include "raster/TexelKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSumScale = 1.0f / 765.0f;

float texelSum(const TexelGrid& grid, int x, int y)
{
    const std::uint32_t pixel = grid.pixels[std::ptrdiff_t(y) * grid.stride + x];
    int sum = 0;
    for (int byte = 0; byte < 4; ++byte)
        sum += int((pixel >> (8 * byte)) & 0xFFu) * grid.weights[byte];
    return float(sum);
}

// The lower pixel of the pair that position p falls between, and the weight
// of the upper one, clamped as TextureSampler clamps them: positions before
// 0 read pixel 0, from the last pixel on the last one.
struct Pair {
    int lower;
    int upper;
    float weight;
};

Pair pairAt(double position, int last)
{
    const double clamped = std::clamp(position, 0.0, double(last));
    const int lower = std::min(int(clamped), std::max(last - 1, 0));
    return Pair{lower, std::min(lower + 1, last), float(clamped - lower)};
}

std::uint32_t weightWord(const TexelGrid& grid)
{
    return std::uint32_t(grid.weights[0]) | std::uint32_t(grid.weights[1]) << 8 | std::uint32_t(grid.weights[2]) << 16
        | std::uint32_t(grid.weights[3]) << 24;
}

float estimateAt(const TexelGrid& grid, double x, double y)
{
    const Pair px = pairAt(x, grid.lastX);
    const Pair py = pairAt(y, grid.lastY);
    const float s00 = texelSum(grid, px.lower, py.lower);
    const float s10 = texelSum(grid, px.upper, py.lower);
    const float s01 = texelSum(grid, px.lower, py.upper);
    const float s11 = texelSum(grid, px.upper, py.upper);
    const float top = s00 + px.weight * (s10 - s00);
    const float bottom = s01 + px.weight * (s11 - s01);
    return (top + py.weight * (bottom - top)) * kSumScale;
}

} // namespace

void estimateBilinearScalar(const TexelGrid& grid, const TexelLine& line, int count, float* m)
{
    for (int k = 0; k < count; ++k)
        m[k] = estimateAt(grid, line.x + double(k) * line.dx, line.y + double(k) * line.dy);
}

void estimateBilinearAtScalar(const TexelGrid& grid, const double* x, const double* y, int count, float* m)
{
    for (int k = 0; k < count; ++k)
        m[k] = estimateAt(grid, x[k], y[k]);
}

void nearestLevelsScalar(const TexelGrid& grid, const TexelLine& line, int count, double slack,
                         const std::int16_t* sumLevels, std::uint8_t* low, std::uint8_t* high)
{
    const double open = slack + nearestPositionError(line.dx, line.dy);
    const auto index = [open](double p, int last, bool* border) {
        const double shifted = p + 0.5;
        const double whole = std::floor(shifted);
        *border = *border || shifted - whole < open || whole + 1.0 - shifted < open;
        return !(shifted >= 0.0) ? 0 : shifted >= last ? last : int(shifted);
    };
    for (int k = 0; k < count; ++k) {
        bool border = false;
        const int x = index(line.x + double(k) * line.dx, grid.lastX, &border);
        const int y = index(line.y + double(k) * line.dy, grid.lastY, &border);
        const int level = border ? -1 : sumLevels[int(texelSum(grid, x, y))];
        low[k] = level < 0 ? 0 : std::uint8_t(level);
        high[k] = level < 0 ? 255 : std::uint8_t(level);
    }
}

void gammaOneLevelsScalar(const float* m, int count, float widening, std::uint8_t* low, std::uint8_t* high)
{
    for (int k = 0; k < count; ++k) {
        low[k] = std::uint8_t(int(std::clamp(m[k] - widening, 0.0f, 1.0f) * 255.0f));
        high[k] = std::uint8_t(int(std::clamp(m[k] + widening, 0.0f, 1.0f) * 255.0f));
    }
}

double bilinearEstimateErrorAt()
{
    // The weights rounded to single precision, then the interpolation.
    return 2 * 3e-8 + 1e-6;
}

double bilinearEstimateError(double dx, double dy)
{
    // Per axis: the fraction of the start rounded to single precision, the
    // step's rounding over a group of up to 32 dots and the rounding of
    // positions up to 1 + 31 steps (scalar positions are closer); then the
    // interpolation of sums up to 765 in single precision.
    const auto position = [](double step) { return 2e-7 + 4e-6 * std::abs(step); };
    return position(dx) + position(dy) + 1e-6;
}

double nearestPositionError(double dx, double dy)
{
    // The single-precision positions of a group, half a pixel added.
    return 4e-7 + 4e-6 * std::max(std::abs(dx), std::abs(dy));
}

// Eight dots at a time, with AVX2 and FMA.

namespace {

__attribute__((target("avx2,fma"))) inline __m128i loadTwoPairs(const std::uint32_t* first, const std::uint32_t* second)
{
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(second)));
}

// The texel sums of eight pixels as floats.
__attribute__((target("avx2,fma"))) inline __m256 texelSums(__m256i pixels, __m256i weights)
{
    const __m256i pairs = _mm256_maddubs_epi16(pixels, weights);
    return _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, _mm256_set1_epi16(1)));
}

// What the eight-dot loops keep at hand.
struct VectorGrid {
    const std::uint32_t* pixels;
    std::ptrdiff_t stride;
    __m256i strides;
    __m256i weights;
};

__attribute__((target("avx2,fma"))) inline VectorGrid vectorGrid(const TexelGrid& grid)
{
    return VectorGrid{grid.pixels, grid.stride, _mm256_set1_epi32(int(grid.stride)),
                      _mm256_set1_epi32(int(weightWord(grid)))};
}

// Eight dots' lower pixels and the upper ones' weights on one axis.
struct EightPairs {
    __m256i lower;
    __m256 weight;
};

// Dots 0 and 1 of a group of four: the pixel pairs of their top and bottom
// rows.
__attribute__((target("avx2,fma"))) inline void twoDots(const VectorGrid& g, std::int64_t offsets, __m128i* top,
                                                        __m128i* bottom)
{
    const std::uint32_t* first = g.pixels + std::int32_t(offsets);
    const std::uint32_t* second = g.pixels + std::int32_t(offsets >> 32);
    *top = loadTwoPairs(first, second);
    *bottom = loadTwoPairs(first + g.stride, second + g.stride);
}

// The estimates of eight dots.
__attribute__((target("avx2,fma"))) inline __m256 estimateEight(const VectorGrid& g, const EightPairs& px,
                                                                const EightPairs& py)
{
    const __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(py.lower, g.strides), px.lower);
    const __m128i low = _mm256_castsi256_si128(offsets);
    const __m128i high = _mm256_extracti128_si256(offsets, 1);
    // Dots 0 1 4 5 and 2 3 6 7 side by side, so that taking every other sum
    // of the two gives the dots in order.
    __m128i top01, bottom01, top23, bottom23, top45, bottom45, top67, bottom67;
    twoDots(g, _mm_cvtsi128_si64(low), &top01, &bottom01);
    twoDots(g, _mm_cvtsi128_si64(high), &top45, &bottom45);
    const __m256 topA = texelSums(_mm256_set_m128i(top45, top01), g.weights);
    const __m256 bottomA = texelSums(_mm256_set_m128i(bottom45, bottom01), g.weights);
    twoDots(g, _mm_extract_epi64(low, 1), &top23, &bottom23);
    twoDots(g, _mm_extract_epi64(high, 1), &top67, &bottom67);
    const __m256 topB = texelSums(_mm256_set_m128i(top67, top23), g.weights);
    const __m256 bottomB = texelSums(_mm256_set_m128i(bottom67, bottom23), g.weights);
    const __m256 s00 = _mm256_shuffle_ps(topA, topB, 0x88);
    const __m256 s10 = _mm256_shuffle_ps(topA, topB, 0xDD);
    const __m256 s01 = _mm256_shuffle_ps(bottomA, bottomB, 0x88);
    const __m256 s11 = _mm256_shuffle_ps(bottomA, bottomB, 0xDD);
    const __m256 upper = _mm256_fmadd_ps(px.weight, _mm256_sub_ps(s10, s00), s00);
    const __m256 lower = _mm256_fmadd_ps(px.weight, _mm256_sub_ps(s11, s01), s01);
    const __m256 value = _mm256_fmadd_ps(py.weight, _mm256_sub_ps(lower, upper), upper);
    return _mm256_mul_ps(value, _mm256_set1_ps(kSumScale));
}

// One axis of up to kGroup dots of a line in single precision: positions
// counted from the whole pixel `origin` at or below the first dot's, so
// they stay small, with the clamps to the pixels in the same frame.
constexpr int kGroup = 32;

struct LocalAxis {
    __m256 start;
    __m256 step;
    __m256 least;
    __m256 most;
    __m256 highestLower;
    __m256i origin;
};

__attribute__((target("avx2,fma"))) inline LocalAxis localAxis(double start, float step, int last)
{
    const double base = std::floor(start);
    const int origin = int(base);
    return LocalAxis{_mm256_set1_ps(float(start - base)), _mm256_set1_ps(step), _mm256_set1_ps(float(-origin)),
                     _mm256_set1_ps(float(last - origin)), _mm256_set1_ps(float(last - 1 - origin)),
                     _mm256_set1_epi32(origin)};
}

// The pairs of dots 8 eighth .. 8 eighth + 7 of the group.
__attribute__((target("avx2,fma"))) inline EightPairs localPairs(const LocalAxis& axis, __m256 offsets)
{
    const __m256 local = _mm256_min_ps(
        _mm256_max_ps(_mm256_fmadd_ps(offsets, axis.step, axis.start), axis.least), axis.most);
    const __m256 lower = _mm256_min_ps(_mm256_floor_ps(local), axis.highestLower);
    return EightPairs{_mm256_add_epi32(_mm256_cvtps_epi32(lower), axis.origin), _mm256_sub_ps(local, lower)};
}

// Pairs of four given positions, clamped as pairAt clamps them.
__attribute__((target("avx2,fma"))) inline void fourPairsAt(const double* position, int last, __m128i* lower,
                                                            __m128* weight)
{
    const __m256d clamped =
        _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(position), _mm256_setzero_pd()), _mm256_set1_pd(last));
    const __m256d below = _mm256_min_pd(_mm256_floor_pd(clamped), _mm256_set1_pd(last - 1));
    *lower = _mm256_cvttpd_epi32(below);
    *weight = _mm256_cvtpd_ps(_mm256_sub_pd(clamped, below));
}

__attribute__((target("avx2,fma"))) inline EightPairs pairsAt(const double* position, int last)
{
    __m128i lowerA;
    __m128i lowerB;
    __m128 weightA;
    __m128 weightB;
    fourPairsAt(position, last, &lowerA, &weightA);
    fourPairsAt(position + 4, last, &lowerB, &weightB);
    return EightPairs{_mm256_set_m128i(lowerB, lowerA), _mm256_set_m128(weightB, weightA)};
}

// The pixel eight dots read on one axis, within 0..last, and whether each
// lies near a border between two.
__attribute__((target("avx2,fma"))) inline __m256i nearestPixels(const LocalAxis& axis, __m256 offsets, int last,
                                                                 __m256 open, __m256* border)
{
    const __m256 shifted = _mm256_add_ps(_mm256_fmadd_ps(offsets, axis.step, axis.start), _mm256_set1_ps(0.5f));
    const __m256 whole = _mm256_floor_ps(shifted);
    const __m256 part = _mm256_sub_ps(shifted, whole);
    const __m256 near = _mm256_or_ps(_mm256_cmp_ps(part, open, _CMP_LT_OQ),
                                     _mm256_cmp_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), part), open, _CMP_LT_OQ));
    *border = _mm256_or_ps(*border, near);
    const __m256i pixel = _mm256_add_epi32(_mm256_cvtps_epi32(whole), axis.origin);
    return _mm256_min_epi32(_mm256_max_epi32(pixel, _mm256_setzero_si256()), _mm256_set1_epi32(last));
}

__attribute__((target("avx2,fma"))) inline __m128i fourPixels(const std::uint32_t* pixels, __m128i at)
{
    __m128i v = _mm_cvtsi32_si128(int(pixels[_mm_cvtsi128_si32(at)]));
    v = _mm_insert_epi32(v, int(pixels[_mm_extract_epi32(at, 1)]), 1);
    v = _mm_insert_epi32(v, int(pixels[_mm_extract_epi32(at, 2)]), 2);
    return _mm_insert_epi32(v, int(pixels[_mm_extract_epi32(at, 3)]), 3);
}

// The eight pixels at the offsets.
__attribute__((target("avx2,fma"))) inline __m256i eightPixels(const std::uint32_t* pixels, __m256i offsets)
{
    return _mm256_set_m128i(fourPixels(pixels, _mm256_extracti128_si256(offsets, 1)),
                            fourPixels(pixels, _mm256_castsi256_si128(offsets)));
}

// trunc(x x 255) of eight values, each limited to 0..1 first.
__attribute__((target("avx2,fma"))) inline __m256i levelsOf(__m256 x)
{
    const __m256 limited = _mm256_min_ps(_mm256_max_ps(x, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_cvttps_epi32(_mm256_mul_ps(limited, _mm256_set1_ps(255.0f)));
}

// 32 levels (0..255) in four vectors of eight, as 32 bytes in order.
__attribute__((target("avx2,fma"))) inline __m256i levelBytes(__m256i a, __m256i b, __m256i c, __m256i d)
{
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(a, b), _mm256_packus_epi32(c, d));
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// The levels of 32 estimates.
__attribute__((target("avx2,fma"))) inline void levelsOfThirtyTwo(const float* m, __m256 wide, std::uint8_t* low,
                                                                  std::uint8_t* high)
{
    __m256i lows[4];
    __m256i highs[4];
    for (int part = 0; part < 4; ++part) {
        const __m256 value = _mm256_loadu_ps(m + 8 * part);
        lows[part] = levelsOf(_mm256_sub_ps(value, wide));
        highs[part] = levelsOf(_mm256_add_ps(value, wide));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(low), levelBytes(lows[0], lows[1], lows[2], lows[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(high), levelBytes(highs[0], highs[1], highs[2], highs[3]));
}

} // namespace

__attribute__((target("avx2,fma"))) void estimateBilinearAvx2(const TexelGrid& grid, const TexelLine& line,
                                                              int count, float* m)
{
    const VectorGrid g = vectorGrid(grid);
    const TexelLine l = line;
    const int lastX = grid.lastX;
    const int lastY = grid.lastY;
    const __m256 first = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    for (int k = 0; k < count;) {
        const LocalAxis ax = localAxis(l.x + double(k) * l.dx, float(l.dx), lastX);
        const LocalAxis ay = localAxis(l.y + double(k) * l.dy, float(l.dy), lastY);
        const int end = std::min(k + kGroup, count);
        __m256 offsets = first;
        for (; k < end; k += 8) {
            const __m256 estimates = estimateEight(g, localPairs(ax, offsets), localPairs(ay, offsets));
            // Dots past the end lie on the line too, clamped like the rest;
            // only their estimates are left out.
            if (k + 8 <= count) {
                _mm256_storeu_ps(m + k, estimates);
            } else {
                alignas(32) float last[8];
                _mm256_store_ps(last, estimates);
                std::copy(last, last + (count - k), m + k);
            }
            offsets = _mm256_add_ps(offsets, _mm256_set1_ps(8.0f));
        }
    }
}

__attribute__((target("avx2,fma"))) void estimateBilinearAtAvx2(const TexelGrid& grid, const double* x,
                                                                const double* y, int count, float* m)
{
    const VectorGrid g = vectorGrid(grid);
    const int lastX = grid.lastX;
    const int lastY = grid.lastY;
    int k = 0;
    for (; k + 8 <= count; k += 8)
        _mm256_storeu_ps(m + k, estimateEight(g, pairsAt(x + k, lastX), pairsAt(y + k, lastY)));
    if (k == count)
        return;
    // The last few dots with positions 0 after them.
    alignas(32) double restX[8] = {};
    alignas(32) double restY[8] = {};
    alignas(32) float last[8];
    std::copy(x + k, x + count, restX);
    std::copy(y + k, y + count, restY);
    _mm256_store_ps(last, estimateEight(g, pairsAt(restX, lastX), pairsAt(restY, lastY)));
    std::copy(last, last + (count - k), m + k);
}

__attribute__((target("avx2,fma"))) void nearestLevelsAvx2(const TexelGrid& grid, const TexelLine& line, int count,
                                                           double slack, const std::int16_t* sumLevels,
                                                           std::uint8_t* low, std::uint8_t* high)
{
    const VectorGrid g = vectorGrid(grid);
    const TexelLine l = line;
    const __m256 open = _mm256_set1_ps(float(slack + nearestPositionError(l.dx, l.dy)));
    const __m256 first = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    for (int k = 0; k < count;) {
        const LocalAxis ax = localAxis(l.x + double(k) * l.dx, float(l.dx), grid.lastX);
        const LocalAxis ay = localAxis(l.y + double(k) * l.dy, float(l.dy), grid.lastY);
        const int end = std::min(k + kGroup, count);
        __m256 offsets = first;
        for (; k < end; k += 8) {
            __m256 border = _mm256_setzero_ps();
            const __m256i x = nearestPixels(ax, offsets, grid.lastX, open, &border);
            const __m256i y = nearestPixels(ay, offsets, grid.lastY, open, &border);
            const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y, g.strides), x);
            const __m256i sums = _mm256_madd_epi16(_mm256_maddubs_epi16(eightPixels(g.pixels, at), g.weights),
                                                   _mm256_set1_epi16(1));
            alignas(32) std::int32_t sum[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(sum), sums);
            const int borders = _mm256_movemask_ps(border);
            for (int j = 0; j < 8 && k + j < count; ++j) {
                const int level = (borders >> j) & 1 ? -1 : sumLevels[sum[j]];
                low[k + j] = level < 0 ? 0 : std::uint8_t(level);
                high[k + j] = level < 0 ? 255 : std::uint8_t(level);
            }
            offsets = _mm256_add_ps(offsets, _mm256_set1_ps(8.0f));
        }
    }
}

__attribute__((target("avx2,fma"))) void gammaOneLevelsAvx2(const float* m, int count, float widening,
                                                            std::uint8_t* low, std::uint8_t* high)
{
    const __m256 wide = _mm256_set1_ps(widening);
    int k = 0;
    for (; k + 32 <= count; k += 32)
        levelsOfThirtyTwo(m + k, wide, low + k, high + k);
    if (k == count)
        return;
    float rest[32] = {};
    std::uint8_t restLow[32];
    std::uint8_t restHigh[32];
    std::copy(m + k, m + count, rest);
    levelsOfThirtyTwo(rest, wide, restLow, restHigh);
    std::copy(restLow, restLow + (count - k), low + k);
    std::copy(restHigh, restHigh + (count - k), high + k);
}
