// The deterministic modes give the same rows on one thread as on eight.
#include "OpenMpThreads.h"
#include "RasterItems.h"

#include "TestScene.h"
#include "items/LayoutItem.h"
#include "raster/BitPacking.h"
#include "raster/Dithering.h"
#include "raster/Rasterizer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>

namespace {

// Produces the same rows with one OpenMP thread and with eight and requires them to be equal value
// for value. One test sends a whole item through rasterizeItem for several combinations of modes,
// the other calls ditherRows and packRows directly on noise. Error diffusion carries error from
// dot to dot, so its result depends on the order of work and it is included in both tests.
QImage gradientPhoto()
{
    QImage image(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * 4) % 256, (y * 5) % 256, (x * y) % 256, 255 - (x + y) % 200));
    return image;
}

// The modes are plain ints that are copied into the item's settings before it is rasterized.
struct ModeCase {
    const char* name;
    int rasterizationMode;
    int ditheringMode;
    int textureFilter;
};

class RasterThreadCountTest : public testing::TestWithParam<ModeCase> {};

TEST_P(RasterThreadCountTest, RowsDoNotDependOnTheThreadCount)
{
    testsupport::TestScene fixture;
    QPainterPath outline;
    // Rows of 1417 dots at 300 dpi: enough for the rasterizer to use threads.
    outline.addEllipse(QRectF(0.0, 0.0, 120.0, 30.0));
    // The second ellipse lies wholly inside the first. Under QPainterPath's default odd-even fill
    // it is a hole, so some rows have a gap in the middle.
    outline.addEllipse(QRectF(30.0, 5.0, 40.0, 12.0));
    LayoutItem* item = rastertest::addRasterItem(fixture, outline, QPointF(3.0, 4.0), gradientPhoto());
    item->settings.rasterizationMode = GetParam().rasterizationMode;
    item->settings.ditheringMode = GetParam().ditheringMode;
    item->settings.textureFilter = GetParam().textureFilter;
    const rastertest::OpenMpThreads threads;
    // The callback does the complete work on each call, so neither result can reuse rows from the
    // other.
    const auto [one, eight] = threads.oneAndEight<RasterRows>([item] {
        QString error;
        auto chunk = rasterizeItem(item, 300.0f, 1.0f, &error);
        // EXPECT is needed here because a failing ASSERT returns without a value, which a lambda
        // that returns rows does not allow.
        EXPECT_TRUE(error.isEmpty());
        return chunk->rows;
    });
    // Two empty results would also be equal. The height of 30 against a width of 120 for 1417 dots
    // gives about 354 rows, so more than 300 shows that the shape was really rasterized.
    ASSERT_GT(one.size(), 300u);
    EXPECT_EQ(one, eight);
}

INSTANTIATE_TEST_SUITE_P(Modes, RasterThreadCountTest,
                         testing::Values(ModeCase{"bits_threshold_nearest", PrintSettings::OneBitPerPixel,
                                                  PrintSettings::Threshold, PrintSettings::Nearest},
                                         ModeCase{"bits_ordered_bilinear", PrintSettings::OneBitPerPixel,
                                                  PrintSettings::Ordered8x8, PrintSettings::Bilinear},
                                         ModeCase{"bits_error_diffusion", PrintSettings::OneBitPerPixel,
                                                  PrintSettings::ErrorDiffusion, PrintSettings::Bilinear},
                                         ModeCase{"levels_threshold_bilinear", PrintSettings::Levels,
                                                  PrintSettings::Threshold, PrintSettings::Bilinear},
                                         ModeCase{"levels_error_diffusion", PrintSettings::Levels,
                                                  PrintSettings::ErrorDiffusion, PrintSettings::Nearest}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(DitherThreadCountTest, DeterministicModesAndPackingDoNotDependOnTheThreadCount)
{
    std::mt19937 engine(11);
    std::uniform_int_distribution<int> value(0, 255);
    // Neither 301 nor 257 is a multiple of 8, so the rows cannot be shared evenly among eight
    // threads and each row ends in an incomplete group of eight dots.
    RasterRows noise(301, RasterRow(257));
    for (RasterRow& row : noise)
        for (std::uint8_t& v : row)
            v = std::uint8_t(value(engine));
    const rastertest::OpenMpThreads threads;
    for (int mode : {PrintSettings::Threshold, PrintSettings::Ordered8x8, PrintSettings::ErrorDiffusion}) {
        for (int levels : {1, 100}) {
            const auto [one, eight] = threads.oneAndEight<RasterRows>([&] {
                // Dithering and packing change the rows in place, so each run starts from its own
                // copy of the noise.
                RasterRows rows = noise;
                ditherRows(rows, mode, levels);
                // Packing is applied only to the output dithered with levels 1; the output for 100
                // is compared as dithered.
                if (levels == 1)
                    packRows(rows);
                return rows;
            });
            EXPECT_EQ(one, eight) << "mode " << mode << " levels " << levels;
        }
    }
}

} // namespace
