// Bilinear brightness estimates, one dot at a time and eight at a time.
#include "raster/BilinearKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace {

// Estimates brightness by blending the weighted byte sums of four neighbouring pixels, then turns
// estimates into a low and a high byte level. Positions become a lower pixel and an upper weight
// per axis, the sums are blended along x and then y, and kSumScale is applied once at the end. The
// AVX2 functions handle whole blocks and pass what remains to their scalar counterparts, starting
// at the first dot not yet done.
constexpr float kSumScale = 1.0f / 765.0f;

float texelSum(const TexelGrid& grid, int x, int y)
{
    // The row offset is multiplied as ptrdiff_t, so it does not overflow int on a large grid. The
    // lowest byte goes with weights[0]: pixel 0xFF102030 with weights 1, 1, 1, 0 gives 48 + 32 +
    // 16 = 96.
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
    // Capping at last - 1 keeps the upper neighbour inside the grid. With last 9, position 3.25
    // gives pixels 3 and 4 with weight 0.25, and position 12 gives 8 and 9 with weight 1, which is
    // pixel 9 alone. With last 0 both are pixel 0.
    const int lower = std::min(int(clamped), std::max(last - 1, 0));
    return Pair{lower, std::min(lower + 1, last), float(clamped - lower)};
}

// Puts weights[0] in the lowest byte, so that each weight lines up with the pixel byte texelSum
// multiplies it by.
std::uint32_t weightWord(const TexelGrid& grid)
{
    return std::uint32_t(grid.weights[0]) | std::uint32_t(grid.weights[1]) << 8 | std::uint32_t(grid.weights[2]) << 16
        | std::uint32_t(grid.weights[3]) << 24;
}

// Reads two adjacent pixels from each pointer, giving first[0], first[1], second[0], second[1].
// The pixel after each pointer must therefore be readable, which the cap of the lower index at
// last - 1 provides.
__attribute__((target("avx2,fma"))) inline __m128i loadTwoPairs(const std::uint32_t* first, const std::uint32_t* second)
{
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(second)));
}

// The texel sums of eight pixels as floats.
__attribute__((target("avx2,fma"))) inline __m256 texelSums(__m256i pixels, __m256i weights)
{
    // The argument order matters: pixels are read as unsigned bytes and weights as signed ones, so
    // a weight must not exceed 127. Neighbouring products are added in 16 bits, and the
    // multiplication by ones then adds the two halves into one 32-bit sum per pixel.
    const __m256i pairs = _mm256_maddubs_epi16(pixels, weights);
    return _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, _mm256_set1_epi16(1)));
}

// Local positions of eight dots, clamped to the pixels; gives the pixel
// index of each lower neighbour and the upper neighbour's weight.
struct LocalPairs {
    __m256i lower;
    __m256 weight;
};

__attribute__((target("avx2,fma"))) inline LocalPairs localPairs(double start, float step, int last)
{
    // The whole part of the start stays an integer and only small offsets from it are held in
    // single precision, so accuracy does not drop far along a line. Start 1000.25 with step 0.5
    // gives origin 1000 and local positions 0.25, 0.75, 1.25 and so on.
    const double base = std::floor(start);
    const int origin = int(base);
    const __m256 offsets = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    __m256 local = _mm256_fmadd_ps(offsets, _mm256_set1_ps(step), _mm256_set1_ps(float(start - base)));
    // The limits are shifted by the origin too: pixel 0 lies at -origin. From start -2.5 the
    // origin is -3, local 0.5 is raised to 3, and adding the origin back gives pixel 0.
    local = _mm256_min_ps(_mm256_max_ps(local, _mm256_set1_ps(float(-origin))), _mm256_set1_ps(float(last - origin)));
    // There is no floor of 0 as in pairAt, so last must be at least 1 here and in fourPairsAt.
    const __m256 lower = _mm256_min_ps(_mm256_floor_ps(local), _mm256_set1_ps(float(last - 1 - origin)));
    return LocalPairs{_mm256_add_epi32(_mm256_cvtps_epi32(lower), _mm256_set1_epi32(origin)),
                      _mm256_sub_ps(local, lower)};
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
    // Each position is computed afresh from k instead of by repeated addition, so rounding does
    // not build up along the line.
    for (int k = 0; k < count; ++k)
        m[k] = estimateAt(grid, line.x + double(k) * line.dx, line.y + double(k) * line.dy);
}

void estimateBilinearAtScalar(const TexelGrid& grid, const double* x, const double* y, int count, float* m)
{
    for (int k = 0; k < count; ++k)
        m[k] = estimateAt(grid, x[k], y[k]);
}

namespace {

// The estimates of eight dots from their lower pixels and the upper ones'
// weights on each axis.
__attribute__((target("avx2,fma"))) inline __m256 estimateEight(const TexelGrid& grid, const LocalPairs& px,
                                                                const LocalPairs& py)
{
    const __m256i weights = _mm256_set1_epi32(int(weightWord(grid)));
    // Offsets are computed in 32 bits, so unlike in texelSum the largest pixel index must fit in
    // an int.
    const __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(py.lower, _mm256_set1_epi32(int(grid.stride))),
                                             px.lower);
    const __m128i low = _mm256_castsi256_si128(offsets);
    const __m128i high = _mm256_extracti128_si256(offsets, 1);
    // Each 64-bit value carries two offsets: the cast to 32 bits takes the lower one, the shift by
    // 32 the upper one.
    const std::int64_t o01 = _mm_cvtsi128_si64(low);
    const std::int64_t o23 = _mm_extract_epi64(low, 1);
    const std::int64_t o45 = _mm_cvtsi128_si64(high);
    const std::int64_t o67 = _mm_extract_epi64(high, 1);
    const std::uint32_t* p[8] = {grid.pixels + std::int32_t(o01), grid.pixels + std::int32_t(o01 >> 32),
                                 grid.pixels + std::int32_t(o23), grid.pixels + std::int32_t(o23 >> 32),
                                 grid.pixels + std::int32_t(o45), grid.pixels + std::int32_t(o45 >> 32),
                                 grid.pixels + std::int32_t(o67), grid.pixels + std::int32_t(o67 >> 32)};
    const std::ptrdiff_t s = grid.stride;
    // Dots 0 1 4 5 and 2 3 6 7 side by side, so that taking every other sum
    // of the two gives the dots in order.
    const __m256 topA = texelSums(_mm256_set_m128i(loadTwoPairs(p[4], p[5]), loadTwoPairs(p[0], p[1])), weights);
    const __m256 topB = texelSums(_mm256_set_m128i(loadTwoPairs(p[6], p[7]), loadTwoPairs(p[2], p[3])), weights);
    const __m256 bottomA =
        texelSums(_mm256_set_m128i(loadTwoPairs(p[4] + s, p[5] + s), loadTwoPairs(p[0] + s, p[1] + s)), weights);
    const __m256 bottomB =
        texelSums(_mm256_set_m128i(loadTwoPairs(p[6] + s, p[7] + s), loadTwoPairs(p[2] + s, p[3] + s)), weights);
    // Within each 128-bit half, 0x88 picks elements 0 and 2 of both inputs, the left pixels, and
    // 0xDD picks 1 and 3, the right ones. In the low half topA holds dots 0 and 1 and topB dots 2
    // and 3, so the result runs 0 1 2 3.
    const __m256 s00 = _mm256_shuffle_ps(topA, topB, 0x88);
    const __m256 s10 = _mm256_shuffle_ps(topA, topB, 0xDD);
    const __m256 s01 = _mm256_shuffle_ps(bottomA, bottomB, 0x88);
    const __m256 s11 = _mm256_shuffle_ps(bottomA, bottomB, 0xDD);
    const __m256 top = _mm256_fmadd_ps(px.weight, _mm256_sub_ps(s10, s00), s00);
    const __m256 bottom = _mm256_fmadd_ps(px.weight, _mm256_sub_ps(s11, s01), s01);
    const __m256 value = _mm256_fmadd_ps(py.weight, _mm256_sub_ps(bottom, top), top);
    return _mm256_mul_ps(value, _mm256_set1_ps(kSumScale));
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

__attribute__((target("avx2,fma"))) inline LocalPairs pairsAt(const double* position, int last)
{
    __m128i lowerA;
    __m128i lowerB;
    __m128 weightA;
    __m128 weightB;
    fourPairsAt(position, last, &lowerA, &weightA);
    fourPairsAt(position + 4, last, &lowerB, &weightB);
    // The first four positions go to the low half, which keeps dot order for estimateEight.
    return LocalPairs{_mm256_set_m128i(lowerB, lowerA), _mm256_set_m128(weightB, weightA)};
}

} // namespace

__attribute__((target("avx2,fma"))) void estimateBilinearAvx2(const TexelGrid& grid, const TexelLine& line,
                                                              int count, float* m)
{
    const float stepX = float(line.dx);
    const float stepY = float(line.dy);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        // The start of every block is recomputed in double precision, so the rounding of the
        // single-precision step spans no more than one block. bilinearEstimateError relies on
        // this.
        const LocalPairs px = localPairs(line.x + double(k) * line.dx, stepX, grid.lastX);
        const LocalPairs py = localPairs(line.y + double(k) * line.dy, stepY, grid.lastY);
        _mm256_storeu_ps(m + k, estimateEight(grid, px, py));
    }
    // With count 21 the blocks cover 16 dots and the scalar form does the last 5, starting at dot
    // 16. A multiple of eight leaves a count of 0, which does nothing.
    TexelLine rest = line;
    rest.x += double(k) * line.dx;
    rest.y += double(k) * line.dy;
    estimateBilinearScalar(grid, rest, count - k, m + k);
}

__attribute__((target("avx2,fma"))) void estimateBilinearAtAvx2(const TexelGrid& grid, const double* x,
                                                                const double* y, int count, float* m)
{
    int k = 0;
    for (; k + 8 <= count; k += 8)
        _mm256_storeu_ps(m + k, estimateEight(grid, pairsAt(x + k, grid.lastX), pairsAt(y + k, grid.lastY)));
    estimateBilinearAtScalar(grid, x + k, y + k, count - k, m + k);
}

void gammaOneLevelsScalar(const float* m, int count, float widening, std::uint8_t* low, std::uint8_t* high)
{
    for (int k = 0; k < count; ++k) {
        // Each side is clamped only where widening can push it out, so m must lie in 0 to 1 and
        // widening must not be negative. For m 0.5 and widening 0.01 the levels are trunc(124.95)
        // = 124 and trunc(130.05) = 130.
        low[k] = std::uint8_t(int(std::max(m[k] - widening, 0.0f) * 255.0f));
        high[k] = std::uint8_t(int(std::min(m[k] + widening, 1.0f) * 255.0f));
    }
}

namespace {

// trunc(x x 255) of eight values from 0 to 1.
__attribute__((target("avx2,fma"))) inline __m256i levelsOf(__m256 x)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(x, _mm256_set1_ps(255.0f)));
}

// 32 levels (0..255) in four vectors of eight, as 32 bytes in order.
__attribute__((target("avx2,fma"))) inline __m256i levelBytes(__m256i a, __m256i b, __m256i c, __m256i d)
{
    // The packs work within 128-bit halves and leave the four-byte groups as a0 b0 c0 d0 a1 b1 c1
    // d1; the permutation restores a0 a1 b0 b1 c0 c1 d0 d1. Levels up to 255 pass the saturation
    // unchanged.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(a, b), _mm256_packus_epi32(c, d));
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

} // namespace

__attribute__((target("avx2,fma"))) void gammaOneLevelsAvx2(const float* m, int count, float widening,
                                                            std::uint8_t* low, std::uint8_t* high)
{
    const __m256 wide = _mm256_set1_ps(widening);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    int k = 0;
    for (; k + 32 <= count; k += 32) {
        __m256i lows[4];
        __m256i highs[4];
        for (int part = 0; part < 4; ++part) {
            const __m256 value = _mm256_loadu_ps(m + k + 8 * part);
            lows[part] = levelsOf(_mm256_max_ps(_mm256_sub_ps(value, wide), zero));
            highs[part] = levelsOf(_mm256_min_ps(_mm256_add_ps(value, wide), one));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(low + k), levelBytes(lows[0], lows[1], lows[2], lows[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(high + k),
                            levelBytes(highs[0], highs[1], highs[2], highs[3]));
    }
    gammaOneLevelsScalar(m + k, count - k, widening, low + k, high + k);
}

// No step enters this bound, since each position is given directly and its pixel pair is found in
// double precision.
double bilinearEstimateErrorAt()
{
    // The weights rounded to single precision, then the interpolation.
    return 2 * 3e-8 + 1e-6;
}

double bilinearEstimateError(double dx, double dy)
{
    // Per axis: the fraction of the start rounded to single precision and
    // the step's rounding over up to eight dots (scalar positions are
    // closer); then the interpolation of sums up to 765 in single precision.
    const auto position = [](double step) { return 2e-7 + 1e-6 * std::abs(step); };
    return position(dx) + position(dy) + 1e-6;
}
