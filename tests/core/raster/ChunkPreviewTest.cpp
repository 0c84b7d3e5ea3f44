// The raster preview image in both modes, with gamma, empty chunks and short
// rows.
#include "raster/ChunkPreview.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using Lumbra::Job::RasterChunk;

namespace {

// Builds a chunk whose height is the number of rows given. The width is taken as it is, even zero,
// negative or at odds with the rows, which the tests of malformed chunks rely on.
RasterChunk chunkOf(std::int32_t mode, std::int32_t width, std::vector<std::vector<std::uint8_t>> rows)
{
    RasterChunk chunk;
    chunk.mode = mode;
    chunk.width = width;
    chunk.height = std::int32_t(rows.size());
    chunk.rows = std::move(rows);
    return chunk;
}

// The expected pixel at fraction t of the way from white to black: t = 127 / 255 leaves 128 / 255
// of white, so grey 128.
QRgb greyOf(double t)
{
    // lerpColor from white to black, kept in 16 bits as QColor keeps it.
    return QColor::fromRgbF(1.0 - t, 1.0 - t, 1.0 - t).rgb();
}

TEST(ChunkPreviewTest, OneBitSetBitsAreTheToColour)
{
    // 0xA0 is 1010 0000, so dots 0 and 2 are set; 0x40 sets the second bit of the next byte, dot
    // 9. The last six bits lie beyond the width of 10.
    const QImage image = renderChunkPreview(chunkOf(RasterChunk::OneBitPerPixel, 10, {{0xA0, 0x40}}), 1.0f,
                                            Qt::white, Qt::black);
    ASSERT_EQ(image.size(), QSize(10, 1));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    const std::vector<bool> set{true, false, true, false, false, false, false, false, false, true};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(image.pixel(k, 0), set[std::size_t(k)] ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << "pixel " << k;
}

TEST(ChunkPreviewTest, LevelsRunBetweenTheColours)
{
    const QImage image = renderChunkPreview(chunkOf(RasterChunk::LevelPerPixel, 3, {{100, 0, 50}}), 1.0f, Qt::white,
                                            Qt::black);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    // Level 50 of 100 is 127.5 of 255, and the fraction expected here has it cut to 127.
    EXPECT_EQ(image.pixel(2, 0), greyOf(127.0 / 255.0));
}

TEST(ChunkPreviewTest, GammaCurvesTheLevel)
{
    const QImage image = renderChunkPreview(chunkOf(RasterChunk::LevelPerPixel, 1, {{50}}), 2.0f, Qt::white,
                                            Qt::black);
    // A gamma of 2 raises the fraction to the power 1/2: 127 / 255 = 0.498 becomes about 0.706, a
    // darker grey. The cast to float matches single precision, which could otherwise differ in the
    // last digits.
    EXPECT_EQ(image.pixel(0, 0), greyOf(double(float(std::sqrt(127.0 / 255.0)))));
}

TEST(ChunkPreviewTest, ColoursOtherThanBlackAndWhite)
{
    const QColor light(250, 220, 180);
    const QColor dark(90, 40, 10);
    // The set dot is on the left in the first row and on the right in the second, so swapped rows
    // or columns would show.
    const QImage image =
        renderChunkPreview(chunkOf(RasterChunk::OneBitPerPixel, 2, {{0x80}, {0x40}}), 1.0f, light, dark);
    EXPECT_EQ(image.pixel(0, 0), dark.rgb());
    EXPECT_EQ(image.pixel(1, 0), light.rgb());
    EXPECT_EQ(image.pixel(0, 1), light.rgb());
    EXPECT_EQ(image.pixel(1, 1), dark.rgb());
}

TEST(ChunkPreviewTest, EmptyChunksGiveNullImages)
{
    EXPECT_TRUE(renderChunkPreview(chunkOf(RasterChunk::LevelPerPixel, 5, {}), 1.0f, Qt::white, Qt::black).isNull());
    EXPECT_TRUE(renderChunkPreview(chunkOf(RasterChunk::OneBitPerPixel, 0, {{}, {}}), 1.0f, Qt::white, Qt::black)
                    .isNull());
    // This chunk does have a row with values, so only the negative width can make the image null.
    RasterChunk negative = chunkOf(RasterChunk::LevelPerPixel, -4, {{1, 2}});
    EXPECT_TRUE(renderChunkPreview(negative, 1.0f, Qt::white, Qt::black).isNull());
}

TEST(ChunkPreviewTest, ShortAndMissingRowsKeepTheFromColour)
{
    RasterChunk levels = chunkOf(RasterChunk::LevelPerPixel, 4, {{100, 100}});
    // Raised above the single row given, so the second row is missing altogether, while the first
    // is two values short of the width.
    levels.height = 2;
    const QImage image = renderChunkPreview(levels, 1.0f, Qt::white, Qt::black);
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 1), qRgb(255, 255, 255));

    // Twelve dots need two bytes and the row has one, so dots 8 to 11 have no data to read.
    const QImage bits = renderChunkPreview(chunkOf(RasterChunk::OneBitPerPixel, 12, {{0xFF}}), 1.0f, Qt::white,
                                           Qt::black);
    EXPECT_EQ(bits.pixel(7, 0), qRgb(0, 0, 0));
    EXPECT_EQ(bits.pixel(8, 0), qRgb(255, 255, 255));
}

TEST(ChunkPreviewTest, OtherModesShowOnlyTheFromColour)
{
    // A mode that is neither of the two named ones still gives an image of full size, but its
    // levels, though all at 100, are not drawn.
    const QImage image = renderChunkPreview(chunkOf(7, 3, {{100, 100, 100}}), 1.0f, Qt::white, Qt::black);
    ASSERT_FALSE(image.isNull());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(image.pixel(k, 0), qRgb(255, 255, 255));
}

} // namespace
