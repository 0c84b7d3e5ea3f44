// Nearest and bilinear sampling of a 2 x 2 bitmap, gamma, clamping and the
// colour interpolation.
#include "raster/TextureSampler.h"

#include "QtPrinters.h"
#include "records/PrintSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Checks sampleTexture against levels worked out by hand on a bitmap of four pixels, and lerpColor
// against simple mixtures. The table of cases varies position, filter and gamma, and single tests
// add the null image and other pixel formats. The last test ties TextureSampler::lerp16 to
// lerpColor component by component, so a change to the rounding of one must be made in the other.
constexpr int kNearest = PrintSettings::Nearest;
constexpr int kBilinear = PrintSettings::Bilinear;

// Black, white / red (brightness 85), transparent grey 150.
QImage twoByTwo()
{
    // The format is not premultiplied, so the transparent pixel keeps its grey of 150. A
    // premultiplied format would store it as 0 and the case that ignores alpha would lose its
    // meaning.
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(255, 255, 255, 255));
    image.setPixel(0, 1, qRgba(255, 0, 0, 255));
    image.setPixel(1, 1, qRgba(150, 150, 150, 0));
    return image;
}

// The coordinates run from the centre of the first pixel at 0 to the centre of the last at 1, so
// in this bitmap u = 0.5 is half way between the two columns.
struct SampleCase {
    const char* name;
    double u;
    double v;
    int filter;
    float gamma;
    int expected;
};

class SampleTextureTest : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleTextureTest, GivesTheBrightness)
{
    const SampleCase& c = GetParam();
    // Gamma is the exponent on brightness as a share of 255. The red pixel's 85 is one third, so
    // gamma 2 gives 255 / 9 = 28.3, cut to 28, and gamma 0.5 gives 147.2, cut to 147.
    EXPECT_EQ(sampleTexture(twoByTwo(), c.u, c.v, c.filter, c.gamma), c.expected);
}

// Bilinear at the middle: the lerps of the four colours by halves, each
// kept in 16 bits as QColor keeps it.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleTextureTest,
    testing::Values(SampleCase{"nearest_top_left", 0.0, 0.0, kNearest, 1.0f, 0},
                    SampleCase{"nearest_rounds_to_top_right", 0.5, 0.49, kNearest, 1.0f, 255},
                    SampleCase{"nearest_bottom_left_red", 0.2, 0.9, kNearest, 1.0f, 85},
                    SampleCase{"nearest_ignores_alpha", 1.0, 1.0, kNearest, 1.0f, 150},
                    SampleCase{"bilinear_corner_is_the_pixel", 0.0, 1.0, kBilinear, 1.0f, 85},
                    SampleCase{"bilinear_halfway_along_top", 0.5, 0.0, kBilinear, 1.0f, 127},
                    SampleCase{"bilinear_middle", 0.5, 0.5, kBilinear, 1.0f, 122},
                    SampleCase{"bilinear_last_column_and_row", 1.0, 1.0, kBilinear, 1.0f, 150},
                    SampleCase{"gamma_two_darkens", 0.2, 0.9, kNearest, 2.0f, 28},
                    SampleCase{"gamma_half_lightens", 0.2, 0.9, kNearest, 0.5f, 147},
                    SampleCase{"slightly_past_one_clamps", 1.0000001, 1.00001, kBilinear, 1.0f, 150},
                    SampleCase{"slightly_below_zero_clamps", -0.0001, -1e-9, kNearest, 1.0f, 0},
                    SampleCase{"far_outside_reads_the_edge", 7.0, -3.0, kNearest, 1.0f, 255},
                    SampleCase{"not_a_number_reads_the_first_pixel", std::numeric_limits<double>::quiet_NaN(), 0.0,
                               kBilinear, 1.0f, 0},
                    SampleCase{"other_filter_is_black", 0.5, 0.0, 2, 1.0f, 0}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// A null image has no pixel that clamping could fall back to, so each filter has to answer 0
// without reading.
TEST(SampleTextureTest, NullImageReadsBlack)
{
    EXPECT_EQ(sampleTexture(QImage(), 0.5, 0.5, kNearest, 1.0f), 0);
    EXPECT_EQ(sampleTexture(QImage(), 0.5, 0.5, kBilinear, 1.0f), 0);
}

TEST(SampleTextureTest, ReadsAnyImageFormat)
{
    QImage grey(1, 1, QImage::Format_Grayscale8);
    grey.fill(200);
    EXPECT_EQ(sampleTexture(grey, 0.5, 0.5, kNearest, 1.0f), 200);
    // An indexed pixel stores a position in the colour table. White gives 255 only if the sampler
    // goes through that table and does not take the stored byte as brightness.
    QImage indexed = twoByTwo().convertToFormat(QImage::Format_Indexed8);
    EXPECT_EQ(sampleTexture(indexed, 1.0, 0.0, kNearest, 1.0f), 255);
}

TEST(LerpColorTest, InterpolatesRedGreenAndBlueWithFullAlpha)
{
    // A quarter of the way, red is 0 + 50, green stays at 100 and blue is 200 - 50. The alphas 10
    // and 255 differ on purpose: interpolating them would give about 71, not 255.
    const QColor mid = lerpColor(QColor(0, 100, 200, 10), QColor(200, 100, 0, 255), 0.25f);
    EXPECT_EQ(mid.red(), 50);
    EXPECT_EQ(mid.green(), 100);
    EXPECT_EQ(mid.blue(), 150);
    EXPECT_EQ(mid.alpha(), 255);
    // The ends must be exact, with no rounding left over at t = 0 or t = 1.
    EXPECT_EQ(lerpColor(Qt::white, Qt::black, 0.0f), QColor(Qt::white));
    EXPECT_EQ(lerpColor(Qt::white, Qt::black, 1.0f), QColor(Qt::black));
}

TEST(LerpColorTest, StaysValidWhereRoundingOrTLeavesTheRange)
{
    // At t = 1.5 red would reach 0.3 + 1.05 = 1.35, and at t = -0.5 it would fall to -0.05, both
    // outside 0..1.
    for (float t : {1.0f, 1.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        const QColor colour = lerpColor(QColor::fromRgbF(0.3, 0.7, 0.1), Qt::white, t);
        EXPECT_TRUE(colour.isValid()) << t;
    }
    // Every component overshoots 1 here, so limiting each to the range gives exactly white.
    EXPECT_EQ(lerpColor(QColor::fromRgbF(0.3, 0.7, 0.1), Qt::white, 1.5f), QColor(Qt::white));
}

} // namespace

namespace {

TEST(LerpColorTest, SixteenBitLerpMatchesQColors)
{
    std::mt19937 engine(21);
    std::uniform_int_distribution<int> component(0, 65535);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    for (int k = 0; k < 20000; ++k) {
        // A braced list is evaluated from left to right, so the seeded engine fills red, green and
        // blue in a fixed order and a failing k can be repeated.
        const TextureSampler::Color16 from{quint16(component(engine)), quint16(component(engine)),
                                           quint16(component(engine))};
        const TextureSampler::Color16 to{quint16(component(engine)), quint16(component(engine)),
                                         quint16(component(engine))};
        // Every tenth round takes t from 0, 0.5 and 1 in turn, values that the random share would
        // hardly ever hit: k = 10 gives 0.5, k = 20 gives 1 and k = 30 gives 0.
        const float t = k % 10 == 0 ? float(k % 3) / 2.0f : share(engine);
        QColor qFrom;
        // The colours are set from 16-bit components, because going through 8 bits would lose the
        // low bits that this comparison is about.
        qFrom.setRgba64(QRgba64::fromRgba64(from.red, from.green, from.blue, 65535));
        QColor qTo;
        qTo.setRgba64(QRgba64::fromRgba64(to.red, to.green, to.blue, 65535));
        const QRgba64 expected = lerpColor(qFrom, qTo, t).rgba64();
        const TextureSampler::Color16 got = TextureSampler::lerp16(from, to, t);
        ASSERT_EQ(got.red, expected.red()) << k;
        ASSERT_EQ(got.green, expected.green()) << k;
        ASSERT_EQ(got.blue, expected.blue()) << k;
    }
}

} // namespace
