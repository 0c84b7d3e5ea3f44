// The bilinear estimates and the nearest levels, in both forms, against the
// interpolation and the pixels worked out here; the gamma 1 levels of the
// estimates against their formula.
#include "RasterItems.h"

#include "raster/TexelKernels.h"
#include "raster/CpuFeatures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Runs the bilinear, nearest and gamma 1 kernels over seeded inputs and compares them with values
// worked out here in double or float arithmetic. The scalar form always runs, the AVX2 form only
// where the CPU has it. A grid borrows the bitmap's pixels, so the image must outlive it; the
// reference functions read the same image through QImage::pixel instead. The parameterised cases
// drive both the bilinear and the nearest test along the same lines. Output buffers have one
// element more than the dots, filled with a marker that shows a write past the end.
TexelGrid gridOf(const QImage& image, bool alpha)
{
    TexelGrid grid;
    // The cast treats each pixel as one 32-bit word, so the image must have a 32-bit format.
    // Nothing is copied here.
    grid.pixels = reinterpret_cast<const std::uint32_t*>(image.constBits());
    // The stride counts pixels, not bytes, and comes from bytesPerLine because scan lines may be
    // padded beyond the width.
    grid.stride = image.bytesPerLine() / 4;
    grid.lastX = image.width() - 1;
    grid.lastY = image.height() - 1;
    if (alpha) {
        // Alpha counts three times and the colours not at all, so an opaque pixel sums to 3 * 255
        // = 765, the same top as red + green + blue of white. Both channels can then share the
        // divisor 765 and a table of 766 entries.
        grid.weights[0] = grid.weights[1] = grid.weights[2] = 0;
        grid.weights[3] = 3;
    }
    return grid;
}

// The sampler's pixel and weight on one axis: trunc(p) within 0..last, the
// weight p - index within 0..1.
void axisAt(double p, int last, int* index, double* weight)
{
    *index = !(p >= 0.0) ? 0 : p >= last ? last : int(p);
    *weight = std::clamp(p - *index, 0.0, 1.0);
}

double exactEstimate(const QImage& image, bool alpha, double x, double y)
{
    // Gives a pixel's sum in 0..765, matching the weights that the grid hands to the kernels.
    const auto sum = [&](int px, int py) {
        const QRgb rgb = image.pixel(px, py);
        return alpha ? 3.0 * qAlpha(rgb) : double(qRed(rgb) + qGreen(rgb) + qBlue(rgb));
    };
    int x0 = 0;
    int y0 = 0;
    double fx = 0.0;
    double fy = 0.0;
    axisAt(x, image.width() - 1, &x0, &fx);
    axisAt(y, image.height() - 1, &y0, &fy);
    // In the last column or row the neighbour is the pixel itself. At x = 40 with last column 36,
    // index and neighbour are both 36 and the weight is 1, so the edge pixel is read unchanged.
    const int x1 = std::min(x0 + 1, image.width() - 1);
    const int y1 = std::min(y0 + 1, image.height() - 1);
    const double top = (1.0 - fx) * sum(x0, y0) + fx * sum(x1, y0);
    const double bottom = (1.0 - fx) * sum(x0, y1) + fx * sum(x1, y1);
    return ((1.0 - fy) * top + fy * bottom) / 765.0;
}

// One line of dots over a noise bitmap: dot k lies at (x + k dx, y + k dy). A count of 0 is
// allowed and checks that nothing is written. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
struct LineCase {
    const char* name;
    int width;
    int height;
    bool alpha;
    TexelLine line;
    int count;
};

class TexelLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(TexelLineTest, BilinearEstimatesLieWithinTheirBoundOfTheExactValue)
{
    const LineCase& c = GetParam();
    const QImage image = rastertest::noiseImage(c.width, c.height, 7);
    const TexelGrid grid = gridOf(image, c.alpha);
    // The permitted error depends on the steps of the line, so each case has its own bound.
    const double bound = bilinearEstimateError(c.line.dx, c.line.dy);
    // -9 lies well outside the 0..1 range of the exact values, so the marker cannot be mistaken
    // for a real estimate.
    std::vector<float> scalar(std::size_t(c.count) + 1, -9.0f);
    estimateBilinearScalar(grid, c.line, c.count, scalar.data());
    std::vector<float> vector(std::size_t(c.count) + 1, -9.0f);
    // The vector form is called only for bitmaps at least two pixels wide and high. The cases with
    // one row or one pixel therefore check the scalar form alone.
    const bool vectorForm = cpuHasAvx2() && c.width > 1 && c.height > 1;
    if (vectorForm)
        estimateBilinearAvx2(grid, c.line, c.count, vector.data());
    for (int k = 0; k < c.count; ++k) {
        // The position is computed afresh from k rather than summed step by step, so the reference
        // gathers no rounding error along the line.
        const double exact = exactEstimate(image, c.alpha, c.line.x + k * c.line.dx, c.line.y + k * c.line.dy);
        ASSERT_NEAR(scalar[std::size_t(k)], exact, bound) << "dot " << k;
        if (vectorForm) {
            ASSERT_NEAR(vector[std::size_t(k)], exact, bound) << "dot " << k;
        }
    }
    // The last element lies just beyond the count and must still hold its marker. Where the vector
    // form did not run, its whole buffer is still markers and the check below holds trivially.
    EXPECT_EQ(scalar.back(), -9.0f) << "wrote past the end";
    EXPECT_EQ(vector.back(), -9.0f) << "wrote past the end";
}

// The pixel Nearest reads on one axis: trunc(p + 0.5) within 0..last; and
// whether p + 0.5 lies within `open` of a whole number.
int nearestPixel(double p, int last, double open, bool* border)
{
    // For p = 2.5 this is 3.0, exactly on a border, so the flag is set for any positive band and
    // pixel 3 is returned. The flag is only ever raised, never cleared, so calls for x and y can
    // share it.
    const double shifted = p + 0.5;
    *border = *border || std::abs(shifted - std::round(shifted)) < open;
    // The range checks come before the conversion because turning a double outside int's range
    // into an int is undefined. The negated comparison also sends a NaN to pixel 0.
    return !(shifted >= 0.0) ? 0 : shifted >= last ? last : int(shifted);
}

// Levels from a table that tells the sums apart, some entries open; dots
// near a border open whatever their sum.
TEST_P(TexelLineTest, NearestLevelsAreTheTablesForTheDotsPixels)
{
    const LineCase& c = GetParam();
    const QImage image = rastertest::noiseImage(c.width, c.height, 7);
    const TexelGrid grid = gridOf(image, c.alpha);
    // One entry for each possible sum 0..765. The entries are signed 16-bit so that -1, for an
    // open level, fits beside 0..255.
    std::vector<std::int16_t> table(766);
    // Sum 10 leaves 3 when divided by 7 and is open, while sum 300 leaves 6 and gets level 300 -
    // 256 = 44. Neighbouring sums get different entries, so reading a wrong pixel is likely to
    // show.
    for (int sum = 0; sum < 766; ++sum)
        table[std::size_t(sum)] = std::int16_t(sum % 7 == 3 ? -1 : sum % 256);
    const double slack = 1e-3;
    // The kernels are given only the slack; the error of their own positions for these steps is
    // added here to get the full width of the open band.
    const double open = slack + nearestPositionError(c.line.dx, c.line.dy);
    std::vector<std::uint8_t> low(std::size_t(c.count) + 1, 7);
    std::vector<std::uint8_t> high(std::size_t(c.count) + 1, 7);
    std::vector<std::uint8_t> vectorLow(std::size_t(c.count) + 1, 7);
    std::vector<std::uint8_t> vectorHigh(std::size_t(c.count) + 1, 7);
    nearestLevelsScalar(grid, c.line, c.count, slack, table.data(), low.data(), high.data());
    if (cpuHasAvx2())
        nearestLevelsAvx2(grid, c.line, c.count, slack, table.data(), vectorLow.data(), vectorHigh.data());
    int pinned = 0;
    for (int k = 0; k < c.count; ++k) {
        // A dot within the kernels' own rounding of the open band may fall
        // either way.
        bool border = false;
        bool nearBand = false;
        const double x = c.line.x + k * c.line.dx;
        const double y = c.line.y + k * c.line.dy;
        // Both axes feed the same flag, so a dot is open as soon as either coordinate is near a
        // border.
        const int px = nearestPixel(x, c.width - 1, open, &border);
        const int py = nearestPixel(y, c.height - 1, open, &border);
        // Only the flag matters in these two calls. The doubled band marks the dots whose open or
        // pinned state the kernels may decide differently.
        nearestPixel(x, c.width - 1, 2 * open, &nearBand);
        nearestPixel(y, c.height - 1, 2 * open, &nearBand);
        const QRgb rgb = image.pixel(px, py);
        const int sum = c.alpha ? 3 * qAlpha(rgb) : qRed(rgb) + qGreen(rgb) + qBlue(rgb);
        const int level = border ? -1 : table[std::size_t(sum)];
        // Checks both forms with the same code. The address of the low buffer tells which form it
        // belongs to and so which high buffer goes with it.
        for (const auto* bounds : {&low, &vectorLow}) {
            if (bounds == &vectorLow && !cpuHasAvx2())
                continue;
            const std::vector<std::uint8_t>& highs = bounds == &low ? high : vectorHigh;
            const int got = (*bounds)[std::size_t(k)];
            const int gotHigh = highs[std::size_t(k)];
            // A dot without a definite level must come out as 0..255 unless it is near the band. A
            // dot near the band may also be open although a level is expected, but if its bounds
            // agree it goes on to the exact comparison.
            if (level < 0 || (nearBand && got != gotHigh)) {
                ASSERT_TRUE((got == 0 && gotHigh == 255) || nearBand) << "dot " << k;
                continue;
            }
            ASSERT_EQ(got, level) << "dot " << k;
            ASSERT_EQ(gotHigh, level) << "dot " << k;
        }
        // Counts the dots with an expected level, whatever the kernels returned.
        pinned += level >= 0;
    }
    EXPECT_EQ(low.back(), 7) << "wrote past the end";
    EXPECT_EQ(vectorLow.back(), 7) << "wrote past the end";
    // Guards against a case in which every dot is open, where the exact comparison would never be
    // reached. The lines of one dot and of none are too short to demand this.
    if (c.count > 8) {
        EXPECT_GT(pinned, 0);
    }
}

// Lines across pixels a dot at a time and many at a time, turned either
// way, from outside the bitmap (clamped), and far out.
INSTANTIATE_TEST_SUITE_P(
    Lines, TexelLineTest,
    testing::Values(LineCase{"two_dots_a_pixel", 37, 29, false, {0.3, 4.2, 0.5, 0.026}, 67},
                    LineCase{"alpha", 37, 29, true, {0.3, 4.2, 0.5, 0.026}, 67},
                    LineCase{"backwards_and_down", 37, 29, false, {35.5, 1.0, -0.43, 0.31}, 80},
                    LineCase{"many_pixels_a_dot", 200, 150, false, {2.0, 140.0, 3.3, -2.1}, 60},
                    LineCase{"from_outside_to_beyond", 37, 29, false, {-9.0, -3.0, 0.61, 0.4}, 100},
                    LineCase{"far_out", 37, 29, false, {4.0e6, -3.0e6, 0.5, 0.5}, 40},
                    LineCase{"on_pixel_borders", 37, 29, false, {0.0, 3.0, 1.0, 0.0}, 36},
                    LineCase{"one_row_of_pixels", 37, 1, false, {0.2, 0.0, 0.7, 0.1}, 50},
                    LineCase{"one_pixel", 1, 1, true, {0.2, 0.0, 0.7, 0.1}, 9},
                    LineCase{"exactly_a_group", 37, 29, false, {1.0, 1.0, 0.25, 0.25}, 32},
                    LineCase{"one_dot", 37, 29, false, {1.5, 1.5, 0.25, 0.25}, 1},
                    LineCase{"no_dots", 37, 29, false, {1.5, 1.5, 0.25, 0.25}, 0}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Scattered positions have no step, so the bound used here takes no arguments. The parameterised
// tests are registered under the prefix Lines/, which keeps this plain test's suite apart from
// theirs.
TEST(TexelLineTest, BilinearEstimatesAtGivenPositionsLieWithinTheirBound)
{
    const QImage image = rastertest::noiseImage(53, 41, 9);
    const TexelGrid grid = gridOf(image, false);
    std::mt19937 engine(4);
    // The range reaches beyond both edges: x up to 56 against a last column of 52, and y from -2.4
    // to 44.8 against a last row of 40.
    std::uniform_real_distribution<double> position(-3.0, 56.0);
    // An AVX2 register holds eight floats, so these counts cover no dots, fewer than one group,
    // exactly one, one with a remainder of five, and several full groups.
    for (int count : {0, 3, 8, 13, 40}) {
        std::vector<double> x(static_cast<std::size_t>(count));
        std::vector<double> y(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            x[std::size_t(k)] = position(engine);
            y[std::size_t(k)] = position(engine) * 0.8;
        }
        std::vector<float> scalar(std::size_t(count) + 1, -9.0f);
        std::vector<float> vector(std::size_t(count) + 1, -9.0f);
        estimateBilinearAtScalar(grid, x.data(), y.data(), count, scalar.data());
        if (cpuHasAvx2())
            estimateBilinearAtAvx2(grid, x.data(), y.data(), count, vector.data());
        for (int k = 0; k < count; ++k) {
            const double exact = exactEstimate(image, false, x[std::size_t(k)], y[std::size_t(k)]);
            ASSERT_NEAR(scalar[std::size_t(k)], exact, bilinearEstimateErrorAt()) << count << " " << k;
            if (cpuHasAvx2()) {
                ASSERT_NEAR(vector[std::size_t(k)], exact, bilinearEstimateErrorAt()) << count << " " << k;
            }
        }
        EXPECT_EQ(scalar.back(), -9.0f);
        EXPECT_EQ(vector.back(), -9.0f);
    }
}

// The scalar levels are checked against the formula, and the vector levels against the scalar
// ones, so the two forms must agree exactly rather than within a tolerance.
TEST(GammaOneLevelsTest, BothFormsGiveTheLevelsOfTheWidenedEstimates)
{
    std::mt19937 engine(6);
    std::uniform_real_distribution<float> estimate(-0.01f, 1.01f);
    const float widening = 2e-5f;
    // The counts 31, 32 and 33 lie around the 32 bytes of an AVX2 register, where a group ends and
    // a remainder begins.
    for (int count : {0, 1, 31, 32, 33, 100}) {
        std::vector<float> m(static_cast<std::size_t>(count));
        // Every fifth estimate is a whole level divided by 255, where the widening matters most:
        // for 50/255 the low end scales to about 49.995 and gives 49, the high end to about 50.005
        // and gives 50.
        for (int k = 0; k < count; ++k)
            m[std::size_t(k)] = k % 5 == 0 ? float(k % 256) / 255.0f : estimate(engine);
        std::vector<std::uint8_t> low(std::size_t(count) + 1, 7);
        std::vector<std::uint8_t> high(std::size_t(count) + 1, 7);
        std::vector<std::uint8_t> vectorLow(std::size_t(count) + 1, 7);
        std::vector<std::uint8_t> vectorHigh(std::size_t(count) + 1, 7);
        gammaOneLevelsScalar(m.data(), count, widening, low.data(), high.data());
        if (cpuHasAvx2())
            gammaOneLevelsAvx2(m.data(), count, widening, vectorLow.data(), vectorHigh.data());
        for (int k = 0; k < count; ++k) {
            // Clamping before scaling keeps the truncated result in 0..255: an estimate of -0.01
            // gives 0 and one of 1.01 gives 255. The arithmetic stays in float because the
            // comparison is exact.
            const float atLow = std::clamp(m[std::size_t(k)] - widening, 0.0f, 1.0f);
            const float atHigh = std::clamp(m[std::size_t(k)] + widening, 0.0f, 1.0f);
            ASSERT_EQ(low[std::size_t(k)], int(atLow * 255.0f)) << count << " " << k;
            ASSERT_EQ(high[std::size_t(k)], int(atHigh * 255.0f)) << count << " " << k;
            if (cpuHasAvx2()) {
                ASSERT_EQ(vectorLow[std::size_t(k)], low[std::size_t(k)]) << count << " " << k;
                ASSERT_EQ(vectorHigh[std::size_t(k)], high[std::size_t(k)]) << count << " " << k;
            }
        }
        EXPECT_EQ(low.back(), 7);
        EXPECT_EQ(vectorHigh.back(), 7);
    }
}

} // namespace
