// The bilinear estimates, in both forms, against the interpolation worked
// out exactly here; the gamma 1 levels of them against their formula.
#include "RasterItems.h"

#include "raster/BilinearKernels.h"
#include "raster/CpuFeatures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The grid only points into the image, so the image must outlive it and stay unmodified while the
// grid is used.
TexelGrid gridOf(const QImage& image, bool alpha)
{
    TexelGrid grid;
    grid.pixels = reinterpret_cast<const std::uint32_t*>(image.constBits());
    // The stride counts pixels, not bytes, hence the division by 4. It holds for images of 32 bits
    // a pixel only.
    grid.stride = image.bytesPerLine() / 4;
    grid.lastX = image.width() - 1;
    grid.lastY = image.height() - 1;
    if (alpha) {
        // Alpha alone counts, three times, so that an opaque pixel sums to 3 x 255 = 765, the same
        // full scale as the three colours of a white pixel.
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

// The reference value in double precision, read through QImage::pixel rather than the grid, so a
// wrong stride or weight in the grid shows up as a difference. The result runs from 0 to 1.
double exactEstimate(const QImage& image, bool alpha, double x, double y)
{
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
    // The second neighbour stops at the last pixel, so an image of one row or column blends a
    // pixel with itself. For a width of 37, x = 4.0e6 gives index 36 and weight 1, and both
    // neighbours are pixel 36; x = -9 gives index 0 and weight 0.
    const int x1 = std::min(x0 + 1, image.width() - 1);
    const int y1 = std::min(y0 + 1, image.height() - 1);
    const double top = (1.0 - fx) * sum(x0, y0) + fx * sum(x1, y0);
    const double bottom = (1.0 - fx) * sum(x0, y1) + fx * sum(x1, y1);
    // Dividing by 765, the largest sum of a pixel, brings the blend to 0..1.
    return ((1.0 - fy) * top + fy * bottom) / 765.0;
}

// One image size and one line of dots over it; the name becomes part of the test's name.
struct LineCase {
    const char* name;
    int width;
    int height;
    bool alpha;
    // Start x and y, then the step dx and dy from one dot to the next, all in pixels.
    TexelLine line;
    // Number of dots, which may be 0.
    int count;
};

class BilinearEstimateTest : public testing::TestWithParam<LineCase> {};

// Runs each form over the same line and compares dot by dot with exactEstimate.
TEST_P(BilinearEstimateTest, LiesWithinItsBoundOfTheExactValue)
{
    const LineCase& c = GetParam();
    const QImage image = rastertest::noiseImage(c.width, c.height, 7);
    const TexelGrid grid = gridOf(image, c.alpha);
    // The allowed error depends on the step, so it is worked out for each line.
    const double bound = bilinearEstimateError(c.line.dx, c.line.dy);
    // One value more than the dots need, filled with -9, which no estimate between 0 and 1 can
    // equal. If it changes, the form wrote too far.
    std::vector<float> scalar(std::size_t(c.count) + 1, -9.0f);
    estimateBilinearScalar(grid, c.line, c.count, scalar.data());
    std::vector<float> vector(std::size_t(c.count) + 1, -9.0f);
    // The AVX2 form is called only where the processor has it and the image has at least two
    // pixels each way. The one-row and one-pixel cases therefore test the scalar form alone.
    const bool vectorForm = cpuHasAvx2() && c.width > 1 && c.height > 1;
    if (vectorForm)
        estimateBilinearAvx2(grid, c.line, c.count, vector.data());
    for (int k = 0; k < c.count; ++k) {
        // Each position is start plus k steps, not a running sum, so the reference gathers no
        // rounding error along the line.
        const double exact = exactEstimate(image, c.alpha, c.line.x + k * c.line.dx, c.line.y + k * c.line.dy);
        ASSERT_NEAR(scalar[std::size_t(k)], exact, bound) << "dot " << k;
        if (vectorForm) {
            ASSERT_NEAR(vector[std::size_t(k)], exact, bound) << "dot " << k;
        }
    }
    EXPECT_EQ(scalar.back(), -9.0f) << "wrote past the end";
    EXPECT_EQ(vector.back(), -9.0f) << "wrote past the end";
}

// Lines across pixels a dot at a time and many at a time, turned either
// way, from outside the bitmap (clamped), and far out.
INSTANTIATE_TEST_SUITE_P(
    Lines, BilinearEstimateTest,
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

// Here every dot has its own position instead of lying on a line, so the error bound takes no
// step.
TEST(BilinearEstimateTest, AtGivenPositionsLiesWithinItsBound)
{
    const QImage image = rastertest::noiseImage(53, 41, 9);
    const TexelGrid grid = gridOf(image, false);
    std::mt19937 engine(4);
    // Pixels end at 52 across and 40 down. Positions from -3 to 56, and from -2.4 to 44.8 after
    // the factor 0.8, leave the image on all four sides and test the clamping.
    std::uniform_real_distribution<double> position(-3.0, 56.0);
    // An AVX2 register holds 8 floats: the counts give no dots, less than one group, exactly one,
    // one with 5 left over, and five whole groups.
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

// The low and high levels are the estimate less and plus the widening, clamped to 0..1, times 255
// and truncated.
TEST(GammaOneLevelsTest, BothFormsGiveTheLevelsOfTheWidenedEstimates)
{
    std::mt19937 engine(6);
    // The range goes a little past 0 and 1 so that both clamps are reached.
    std::uniform_real_distribution<float> estimate(-0.01f, 1.01f);
    const float widening = 2e-5f;
    // Counts on both sides of 32, the bytes in one AVX2 register, and 100, which leaves 4 after
    // three such groups.
    for (int count : {0, 1, 31, 32, 33, 100}) {
        std::vector<float> m(static_cast<std::size_t>(count));
        // Every fifth estimate lies on a level, where the widening matters most. For k = 5 the
        // estimate is 5/255; 2e-5 x 255 is about 0.005, so low truncates 4.995 to 4 and high
        // truncates 5.005 to 5.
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
            // The reference stays in float, since the levels are compared exactly and double
            // arithmetic could truncate to a different level near a whole number.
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
