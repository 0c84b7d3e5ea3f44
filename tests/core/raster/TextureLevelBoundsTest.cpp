// The level bounds along lines and at given positions hold the sampler's own
// level at every dot, for each filter, gamma, channel and kind of bitmap, and
// pin most dots.
#include "RasterItems.h"

#include "raster/TextureLevelBounds.h"

#include "records/PrintSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Checks that the range low..high given for each dot contains the level that
// TextureSampler::sample returns there. Each case builds a bitmap, then a sampler on it, then the
// bounds from that sampler together with the steps and a position error. One test walks straight
// lines through bound, another gives scattered positions to boundAt, and the last covers a gamma
// that is not a number. Containment is required everywhere, while tightness is required only where
// a dot can reasonably be pinned.
QImage noise() { return rastertest::noiseImage(41, 33, 12); }

// Smooth shading, where levels change slowly and most dots are pinned.
QImage shading()
{
    // The factors keep every component within a byte at the far corner: 40 * 6 = 240, 32 * 7 = 224
    // and 72 * 3 = 216. A larger bitmap would need smaller factors to stay smooth.
    QImage image(41, 33, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 7, (x + y) * 3));
    return image;
}

// Stores one byte a pixel rather than four, so the bounds also meet a bitmap that is not laid out
// in 32-bit words.
QImage greyShading() { return shading().convertToFormat(QImage::Format_Grayscale8); }
// A height of 1 makes the last row 0, the case in which v cannot be found by dividing by height -
// 1.
QImage oneRow() { return noise().copy(0, 5, 41, 1); }

// The bitmap is given as a function, so it is built inside the running test and not while the
// parameters are set up. The steps serve both tests, since the bounds are constructed from them
// even when positions are given one by one.
struct BoundsCase {
    const char* name;
    QImage (*image)();
    int filter;
    float gamma;
    TextureSampler::Channel channel;
    double dx;
    double dy;
};

constexpr int kNearest = PrintSettings::Nearest;
constexpr int kBilinear = PrintSettings::Bilinear;
constexpr auto kColour = TextureSampler::Colour;
constexpr auto kAlpha = TextureSampler::Alpha;

class TextureLevelBoundsTest : public testing::TestWithParam<BoundsCase> {};

// Dots along lines from several starts, some on pixel borders (which may
// stay open: a grey pixel's own level is a border between levels); the
// sampler's position of dot k is (width - 1) u for u = position / (width - 1),
// which the position error covers. Off the borders, within the bitmap, the
// bounds pin most dots.
TEST_P(TextureLevelBoundsTest, HoldTheSamplersLevel)
{
    const BoundsCase& c = GetParam();
    const QImage image = c.image();
    const TextureSampler sampler(image, c.filter, c.gamma, c.channel);
    const TextureLevelBounds bounds(sampler, c.dx, c.dy, 1e-9);
    const double lastX = image.width() - 1;
    const double lastY = image.height() - 1;
    std::vector<float> scratch;
    int pinned = 0;
    int dots = 0;
    // The starts cover the first pixel's centre, a point outside the left edge, a half-pixel
    // column near the bottom, and a point off every border. The last one's x is compared by value
    // below, so changing it means changing that comparison too.
    for (const QPointF start : {QPointF(0.0, 0.0), QPointF(-2.5, 3.25), QPointF(7.5, 31.0), QPointF(0.37, 12.81)}) {
        const TexelLine line{start.x(), start.y(), c.dx, c.dy};
        // With dx = 0.5 and a start at 0 the last dot lies at x = 44.5, beyond the last column 40,
        // so the line also covers clamping at the right edge.
        const int count = 90;
        std::vector<std::uint8_t> low(count);
        std::vector<std::uint8_t> high(count);
        bounds.bound(line, count, low.data(), high.data(), scratch);
        for (int k = 0; k < count; ++k) {
            // A bitmap of one column or row would divide by zero here; its only coordinate is 0.
            const double u = lastX > 0 ? (line.x + k * line.dx) / lastX : 0.0;
            const double v = lastY > 0 ? (line.y + k * line.dy) / lastY : 0.0;
            const int level = sampler.sample(u, v);
            ASSERT_LE(int(low[std::size_t(k)]), level) << start.x() << " " << k;
            ASSERT_GE(int(high[std::size_t(k)]), level) << start.x() << " " << k;
            const double x = line.x + k * line.dx;
            // Only dots of the last start that lie strictly between the first and last column
            // count towards tightness. With dx = 0.5 these are k = 0..79, since 0.37 + 39.5 is
            // still below 40.
            const bool generic = start.x() == 0.37 && x > 0.0 && x < lastX;
            pinned += generic && low[std::size_t(k)] == high[std::size_t(k)];
            dots += generic;
        }
    }
    // The comparison is strict: with 80 counted dots the limit is 72, so at least 73 must be
    // pinned.
    EXPECT_GT(pinned, dots * 9 / 10) << "the bounds pin too few dots to be of use";
}

// Here x and y are formed by the same product that places the sampler's dots, so the two agree on
// the position and nearest has no reason to leave a dot open.
TEST_P(TextureLevelBoundsTest, HoldTheSamplersLevelAtItsOwnPositions)
{
    const BoundsCase& c = GetParam();
    const QImage image = c.image();
    const TextureSampler sampler(image, c.filter, c.gamma, c.channel);
    const TextureLevelBounds bounds(sampler, c.dx, c.dy, 1e-9);
    std::mt19937 engine(3);
    // The coordinates go a tenth of the bitmap beyond either side, so clamped dots are included.
    std::uniform_real_distribution<double> coordinate(-0.1, 1.1);
    const int count = 200;
    std::vector<double> u(count);
    std::vector<double> v(count);
    std::vector<double> x(count);
    std::vector<double> y(count);
    // For k = 15 the column is 15 / 2 = 7.5, so u is 7.5 / 40 = 0.1875 and x comes back as 7.5,
    // where nearest changes pixel. The lower limit of 1 on the divisor guards a bitmap one pixel
    // wide.
    for (int k = 0; k < count; ++k) {
        // Every fifth coordinate on a pixel border or half way between two.
        u[std::size_t(k)] = k % 5 == 0 ? double(k % 80) / 2.0 / std::max(image.width() - 1, 1) : coordinate(engine);
        v[std::size_t(k)] = coordinate(engine);
        x[std::size_t(k)] = (image.width() - 1) * u[std::size_t(k)];
        y[std::size_t(k)] = (image.height() - 1) * v[std::size_t(k)];
    }
    std::vector<std::uint8_t> low(count);
    std::vector<std::uint8_t> high(count);
    std::vector<float> scratch;
    bounds.boundAt(x.data(), y.data(), count, low.data(), high.data(), scratch);
    for (int k = 0; k < count; ++k) {
        const int level = sampler.sample(u[std::size_t(k)], v[std::size_t(k)]);
        ASSERT_LE(int(low[std::size_t(k)]), level) << k;
        ASSERT_GE(int(high[std::size_t(k)]), level) << k;
        // Together with the two checks above, equal bounds mean that both are the sampler's own
        // level.
        if (c.filter == kNearest) {
            ASSERT_EQ(low[std::size_t(k)], high[std::size_t(k)]) << "nearest at its own position is exact";
        }
    }
}

// Every case runs both parameterised tests. The gammas lie above and below one and also include a
// negative one, for which the power falls as brightness rises, so the ends of an estimate change
// places.
INSTANTIATE_TEST_SUITE_P(
    Samplers, TextureLevelBoundsTest,
    testing::Values(BoundsCase{"bilinear_noise", noise, kBilinear, 1.0f, kColour, 0.5, 0.026},
                    BoundsCase{"bilinear_shading", shading, kBilinear, 1.0f, kColour, 0.31, -0.2},
                    BoundsCase{"bilinear_alpha", noise, kBilinear, 1.0f, kAlpha, 0.5, 0.026},
                    BoundsCase{"bilinear_gamma", shading, kBilinear, 2.2f, kColour, 0.5, 0.1},
                    BoundsCase{"bilinear_gamma_below_one", shading, kBilinear, 0.45f, kColour, 0.5, 0.1},
                    BoundsCase{"bilinear_negative_gamma", shading, kBilinear, -1.0f, kColour, 0.5, 0.1},
                    BoundsCase{"bilinear_grey", greyShading, kBilinear, 1.0f, kColour, 0.5, 0.1},
                    BoundsCase{"bilinear_one_row", oneRow, kBilinear, 1.0f, kColour, 0.5, 0.1},
                    BoundsCase{"bilinear_many_pixels_a_dot", shading, kBilinear, 1.0f, kColour, 2.7, 1.9},
                    BoundsCase{"nearest_noise", noise, kNearest, 1.0f, kColour, 0.5, 0.026},
                    BoundsCase{"nearest_half_pixel_steps", noise, kNearest, 1.0f, kColour, 0.5, 0.5},
                    BoundsCase{"nearest_alpha_gamma", noise, kNearest, 1.7f, kAlpha, 0.3, 0.2},
                    BoundsCase{"other_filter_is_black", noise, 2, 1.0f, kColour, 0.5, 0.1}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

// No ordering holds for a NaN, so no narrower range can be justified and each dot must get the
// full 0..255.
TEST(TextureLevelBoundsTest, GammaNotANumberLeavesEveryBilinearDotOpen)
{
    const QImage image = shading();
    const TextureSampler sampler(image, kBilinear, std::numeric_limits<float>::quiet_NaN());
    const TextureLevelBounds bounds(sampler, 0.5, 0.1, 1e-9);
    std::vector<std::uint8_t> low(20);
    std::vector<std::uint8_t> high(20);
    std::vector<float> scratch;
    bounds.bound(TexelLine{1.0, 1.0, 0.5, 0.1}, 20, low.data(), high.data(), scratch);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(low[std::size_t(k)], 0);
        EXPECT_EQ(high[std::size_t(k)], 255);
    }
}

} // namespace
