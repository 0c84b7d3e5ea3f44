// The rasterizer on items in a fixture scene: extent and rounding on the
// bed, the corner and edge rules, holes, inversion, bitmaps with alpha, and
// the refusals.
#include "RasterItems.h"

#include "TestScene.h"
#include "items/LayoutItem.h"
#include "raster/Rasterizer.h"
#include "records/PrintShape.h"
#include "scene/PrintViewScene.h"

#include <QBuffer>
#include <QGraphicsPixmapItem>

#include <gtest/gtest.h>

using Lumbra::Job::RasterChunk;
using rastertest::addRasterItem;
using rastertest::greyImage;
using rastertest::rectPath;

namespace {

// 254 dpi is exactly 10 dots per millimetre.
constexpr float kTenDotsPerMm = 254.0f;

// Gives rows of one byte per dot from 0 to 100, so a test can read the dot in column x of row y as
// rows[y][x]. Without it the items here come out as packed bits, which is what the tests of
// packing and extents use.
void useLevels(LayoutItem* item)
{
    item->settings.rasterizationMode = PrintSettings::Levels;
    item->settings.ditheringMode = PrintSettings::Threshold;
}

// Checks with EXPECT, because ASSERT cannot be used in a function that returns a value. After a
// failure the test therefore goes on with whatever chunk came back.
std::unique_ptr<RasterChunk> rasterizeOk(LayoutItem* item, float dpi)
{
    QString error;
    auto chunk = rasterizeItem(item, dpi, 1.0f, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return chunk;
}

class RasterizerTest : public testing::Test {
protected:
    testsupport::TestScene fixture;
};

TEST_F(RasterizerTest, SquareAt254DpiFollowsTheCornerAndEdgeRules)
{
    // The square runs from 1 to 3 mm, dots 10 to 30 of the bed. The chunk holds dots 10 to 29, so
    // its first row and column lie exactly on the top and left edges, while the right and bottom
    // edges fall just past it.
    LayoutItem* item = addRasterItem(fixture, rectPath(2.0, 2.0), QPointF(1.0, 1.0));
    useLevels(item);
    const auto chunk = rasterizeOk(item, kTenDotsPerMm);
    ASSERT_EQ(chunk->x, 10);
    ASSERT_EQ(chunk->y, 10);
    ASSERT_EQ(chunk->width, 20);
    ASSERT_EQ(chunk->height, 20);
    ASSERT_EQ(chunk->rows.size(), 20u);
    EXPECT_EQ(chunk->mode, RasterChunk::LevelPerPixel);
    EXPECT_EQ(chunk->rows[0][0], 0) << "the square's own corner is outside";
    // Starts at 1 because the corner dot is the exception checked above. Dots on the line shared
    // by the two triangles must be taken by at least one of them, or a thin line of empty dots
    // would cross the square.
    for (std::size_t k = 1; k < 20; ++k) {
        EXPECT_EQ(chunk->rows[0][k], 100) << "top row, dot " << k;
        EXPECT_EQ(chunk->rows[k][0], 100) << "left column, dot " << k;
        EXPECT_EQ(chunk->rows[k][k], 100) << "the diagonal of the triangles, dot " << k;
    }
}

TEST_F(RasterizerTest, OneBitRowsArePacked)
{
    LayoutItem* item = addRasterItem(fixture, rectPath(2.0, 2.0), QPointF(1.0, 1.0));
    const auto chunk = rasterizeOk(item, kTenDotsPerMm);
    EXPECT_EQ(chunk->mode, RasterChunk::OneBitPerPixel);
    ASSERT_EQ(chunk->rows.size(), 20u);
    // 20 dots take three bytes and the last four bits are padding, left at 0, hence 0xF0. The
    // first byte is 0x7F because the corner dot, in the highest bit, is off; row 5 has no corner
    // and starts with 0xFF.
    EXPECT_EQ(chunk->rows[0], (std::vector<std::uint8_t>{0x7F, 0xFF, 0xF0}));
    EXPECT_EQ(chunk->rows[5], (std::vector<std::uint8_t>{0xFF, 0xFF, 0xF0}));
}

TEST_F(RasterizerTest, RingsHoleStaysUnburned)
{
    // The second rectangle is a hole by the odd-even rule. At ten dots a millimetre it covers dots
    // 10 to 30 both ways, and the dots checked below keep clear of its edges.
    QPainterPath ring = rectPath(4.0, 4.0);
    ring.addRect(QRectF(1.0, 1.0, 2.0, 2.0));
    LayoutItem* item = addRasterItem(fixture, ring, QPointF(2.0, 2.0));
    useLevels(item);
    const auto chunk = rasterizeOk(item, kTenDotsPerMm);
    ASSERT_EQ(chunk->width, 40);
    ASSERT_EQ(chunk->height, 40);
    // Dot k of the chunk lies k / 10 mm into the ring's box.
    EXPECT_EQ(chunk->rows[5][5], 100) << "in the ring";
    EXPECT_EQ(chunk->rows[20][5], 100) << "in the ring, left of the hole";
    EXPECT_EQ(chunk->rows[20][20], 0) << "in the hole";
    EXPECT_EQ(chunk->rows[15][25], 0) << "in the hole";
    EXPECT_EQ(chunk->rows[35][35], 100) << "in the ring, below right of the hole";
}

// Levels expected with and without a bitmap. Without one the inside counts as full, 100, and
// inverts to 0; grey 64 gives 64 / 255 x 100 = 25.
struct DiscCase {
    const char* name;
    int grey; // the bitmap's grey value; -1 for no bitmap
    bool invert;
    int disc; // level at the disc's centre
};

class RasterDiscTest : public RasterizerTest, public testing::WithParamInterface<DiscCase> {};

TEST_P(RasterDiscTest, InversionStaysInsideTheOutline)
{
    const DiscCase& c = GetParam();
    QPainterPath disc;
    disc.addEllipse(QRectF(0.0, 0.0, 4.0, 4.0));
    LayoutItem* item = addRasterItem(fixture, disc, QPointF(1.0, 1.0), c.grey < 0 ? QImage() : greyImage(4, 4, c.grey));
    useLevels(item);
    item->settings.invertColors = c.invert;
    const auto chunk = rasterizeOk(item, kTenDotsPerMm);
    ASSERT_EQ(chunk->width, 40);
    ASSERT_EQ(chunk->height, 40);
    // Dot 20 is 2 mm in, the disc's centre. Dot (1, 1) is 1.9 mm from the centre both ways, about
    // 2.7 mm in all, and so outside the radius of 2 mm. It must stay 0 when inverted too: turning
    // over the whole box would burn it at 100.
    EXPECT_EQ(chunk->rows[20][20], c.disc) << "the disc";
    EXPECT_EQ(chunk->rows[1][1], 0) << "the box corner outside the disc";
    EXPECT_EQ(chunk->rows[39][38], 0) << "the box corner outside the disc";
}

// With the grey 64: 255 - 64 = 191 to levels is round(191 / 255 x 100) = 75.
INSTANTIATE_TEST_SUITE_P(Discs, RasterDiscTest,
                         testing::Values(DiscCase{"plain_is_full_inside", -1, false, 100},
                                         DiscCase{"inverted_plain_is_empty", -1, true, 0},
                                         DiscCase{"grey_bitmap", 64, false, 25},
                                         DiscCase{"inverted_grey_bitmap", 64, true, 75}),
                         [](const testing::TestParamInfo<DiscCase>& info) { return std::string(info.param.name); });

TEST_F(RasterizerTest, BitmapAlphaWeightsTheValue)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    // The same white as the other pixel, so only the alpha can make the two halves differ. Each
    // pixel covers ten dots, and dots 3 and 17 lie well within their halves.
    image.setPixel(1, 0, qRgba(255, 255, 255, 0));
    LayoutItem* item = addRasterItem(fixture, rectPath(2.0, 1.0), QPointF(1.0, 1.0), image);
    useLevels(item);
    const auto chunk = rasterizeOk(item, kTenDotsPerMm);
    ASSERT_EQ(chunk->width, 20);
    EXPECT_EQ(chunk->rows[5][3], 100) << "opaque white half";
    EXPECT_EQ(chunk->rows[5][17], 0) << "transparent half";
}

TEST_F(RasterizerTest, BilinearFilterBlendsNeighbours)
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    LayoutItem* item = addRasterItem(fixture, rectPath(2.0, 1.0), QPointF(1.0, 1.0), image);
    useLevels(item);
    item->settings.textureFilter = PrintSettings::Bilinear;
    const auto chunk = rasterizeOk(item, kTenDotsPerMm);
    // Dot 10 samples u = 0.5: halfway between black and white.
    EXPECT_EQ(chunk->rows[5][10], 50);
    // The same item again with only the filter changed. Dots 8 and 12 lie on either side of the
    // middle, at u = 0.4 and 0.6, where the nearest pixel is plainly the black or the white one.
    item->settings.textureFilter = PrintSettings::Nearest;
    const auto nearest = rasterizeOk(item, kTenDotsPerMm);
    EXPECT_EQ(nearest->rows[5][12], 100);
    EXPECT_EQ(nearest->rows[5][8], 0);
}

// A 4 x 2 bitmap whose halves and corners all differ, so any mirroring or
// turn of the picture changes the dots.
QString lopsidedPngUri()
{
    // The top row is black, white, white, transparent and the bottom row black, white, grey,
    // white. PNG is lossless and keeps alpha, so these pixels reach the item unchanged.
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(qRgba(255, 255, 255, 255));
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(0, 1, qRgba(0, 0, 0, 255));
    image.setPixel(3, 0, qRgba(255, 255, 255, 0));
    image.setPixel(2, 1, qRgba(128, 128, 128, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// A bitmap fitted by the item factory burns the same dots whichever way
// round its outline is given from the same first point, and its top-left
// pixel lies at that point. (313 x 211 dots keep every dot off the borders
// between the bitmap's pixels.)
TEST_F(RasterizerTest, FittedBitmapBurnsTheSameDotsForEitherPointOrder)
{
    // The sides are neighbours in this list, so index + 1 walks round the rectangle one way and
    // index + 3, which is -1 modulo 4, the other way.
    const std::vector<QPointF> corners{{0, 0}, {31.3, 0}, {31.3, 21.1}, {0, 21.1}};
    for (std::size_t start = 0; start < corners.size(); ++start) {
        SCOPED_TRACE(start);
        std::vector<std::unique_ptr<RasterChunk>> chunks;
        // From corner 1 a step of 1 visits 1, 2, 3, 0, 1 and a step of 3 visits 1, 0, 3, 2, 1.
        // Five points are added for four corners, so the outline closes on its first point.
        for (const std::size_t step : {1, 3}) {
            PrintShape shape;
            shape.position = QPointF(50.0, 40.0);
            shape.imageUri = lopsidedPngUri();
            shape.hasSettings = true;
            shape.settings.rasterizationMode = PrintSettings::Levels;
            std::vector<QPointF> outline;
            for (std::size_t k = 0; k <= corners.size(); ++k)
                outline.push_back(corners[(start + k * step) % corners.size()]);
            shape.outlines = {outline};
            // Goes through the scene's own item creation and not addRasterItem, since the fitting
            // of the bitmap to the outline's point order is what is being tested.
            LayoutItem* item = fixture.scene.createItems(shape, false).front();
            chunks.push_back(rasterizeOk(item, kTenDotsPerMm));
        }
        ASSERT_EQ(chunks[0]->width, 313);
        ASSERT_EQ(chunks[0]->height, 211);
        EXPECT_EQ(chunks[1]->x, chunks[0]->x);
        EXPECT_EQ(chunks[1]->y, chunks[0]->y);
        EXPECT_TRUE(chunks[1]->rows == chunks[0]->rows) << "the two point orders burn different dots";
        const QPointF first = corners[start];
        // Two places on in the list is the opposite corner, whichever way round the outline runs.
        const QPointF across = corners[(start + 2) % corners.size()] - first;
        // Reads the level at a fraction of the way from the first point to the opposite corner.
        // The chunk's dot 0 is the rectangle's top-left corner, so mm times 10 are dots of the
        // chunk. From corner 0 a fraction of 0.1 is (3.13, 2.11) mm, read in row 21 at dot 31.
        const auto levelAt = [&](double fraction) {
            const QPointF dot = (first + fraction * across) * 10.0;
            return int(chunks[0]->rows[std::size_t(dot.y())][std::size_t(dot.x())]);
        };
        EXPECT_EQ(levelAt(0.1), 0) << "the black top-left pixel near the first point";
        EXPECT_EQ(levelAt(0.9), 100) << "the white bottom-right pixel across from it";
    }
}

// An item's place and size in mm, with the extent in dots it must give on the bed.
struct ExtentCase {
    const char* name;
    QPointF positionMm;
    double widthMm;
    double heightMm;
    int x;
    int y;
    int width;
    int height;
};

class RasterExtentTest : public RasterizerTest, public testing::WithParamInterface<ExtentCase> {};

TEST_P(RasterExtentTest, RoundsEdgesAndSizesAndClipsToTheBed)
{
    const ExtentCase& c = GetParam();
    LayoutItem* item = addRasterItem(fixture, rectPath(c.widthMm, c.heightMm), c.positionMm);
    const auto chunk = rasterizeOk(item, kTenDotsPerMm);
    EXPECT_EQ(chunk->x, c.x);
    EXPECT_EQ(chunk->y, c.y);
    EXPECT_EQ(chunk->width, c.width);
    EXPECT_EQ(chunk->height, c.height);
    ASSERT_EQ(chunk->rows.size(), std::size_t(c.height));
    // Each row is rounded up to whole bytes: 20 dots take 3 bytes and 50 take 7. A chunk of width
    // 0 still has a row for each unit of its height, each of them empty.
    for (const auto& row : chunk->rows)
        EXPECT_EQ(row.size(), std::size_t((c.width + 7) / 8));
}

// Position and size are rounded separately: 1.04 mm is dot 10 and 2.02 mm is 20 dots, while
// rounding the far edge at 30.6 would give 21. Over the top-left corner, 10 of 20 columns and 5 of
// 20 rows fall off, leaving 10 x 15. At the other corner the bed ends at dots 6100 and 5200, so 50
// columns and 20 rows remain. Clipping in one direction leaves the other size as it was, as in 0 x
// 100.
INSTANTIATE_TEST_SUITE_P(
    Extents, RasterExtentTest,
    testing::Values(ExtentCase{"rounds_edge_and_size_apart", {1.04, 1.04}, 2.02, 2.02, 10, 10, 20, 20},
                    ExtentCase{"half_dot_rounds_away_from_zero", {1.05, 2.0}, 1.0, 1.0, 11, 20, 10, 10},
                    ExtentCase{"under_half_a_dot_wide", {5.0, 5.0}, 0.04, 1.0, 50, 50, 0, 10},
                    ExtentCase{"under_half_a_dot_high", {5.0, 5.0}, 1.0, 0.04, 50, 50, 10, 0},
                    ExtentCase{"over_the_top_left_corner", {-1.0, -0.5}, 2.0, 2.0, 0, 0, 10, 15},
                    ExtentCase{"over_the_bottom_right_corner", {605.0, 518.0}, 10.0, 10.0, 6050, 5180, 50, 20},
                    ExtentCase{"wholly_off_the_bed", {-20.0, 5.0}, 10.0, 10.0, 0, 50, 0, 100}),
    [](const testing::TestParamInfo<ExtentCase>& info) { return std::string(info.param.name); });

TEST_F(RasterizerTest, ClippedChunkKeepsDotsWhereTheyLieOnTheBed)
{
    // Half of the square hangs over each edge, so dot 0 of the chunk is 1 mm into it. Counting
    // dots from the square's own corner instead of from the bed would make the first dot 0, by the
    // corner rule.
    LayoutItem* item = addRasterItem(fixture, rectPath(2.0, 2.0), QPointF(-1.0, -1.0));
    useLevels(item);
    const auto chunk = rasterizeOk(item, kTenDotsPerMm);
    ASSERT_EQ(chunk->width, 10);
    // Dot 0 of the chunk is bed dot 0, inside the square (not its corner).
    EXPECT_EQ(chunk->rows[0][0], 100);
    EXPECT_EQ(chunk->rows[9][9], 100);
}

TEST_F(RasterizerTest, DpiIsTruncated)
{
    LayoutItem* item = addRasterItem(fixture, rectPath(2.0, 2.0), QPointF(1.0, 1.0));
    EXPECT_EQ(rasterizeOk(item, 300.9f)->dpi, 300);
}

// `words` is a piece of text the reason must contain, which tells the limits on size from the
// checks of the resolution.
struct RefusalCase {
    const char* name;
    float dpi;
    const char* words;
};

class RasterRefusalTest : public RasterizerTest, public testing::WithParamInterface<RefusalCase> {};

// 400 mm at 20000 dpi is about 315000 dots a side, or 1e11 in all. At 3e38 dpi, a finite float,
// the side would be 4.7e39 dots, more than a float can hold. Comparisons with NaN are false, so a
// test for zero or less does not catch it and it needs its own case.
TEST_P(RasterRefusalTest, GivesAnEmptyChunkAndSaysWhy)
{
    LayoutItem* item = addRasterItem(fixture, rectPath(400.0, 400.0), QPointF(10.0, 10.0));
    QString error;
    const auto chunk = rasterizeItem(item, GetParam().dpi, 1.0f, &error);
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().words))) << error.toStdString();
    EXPECT_EQ(chunk->width, 0);
    EXPECT_EQ(chunk->height, 0);
    EXPECT_TRUE(chunk->rows.empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, RasterRefusalTest,
                         testing::Values(RefusalCase{"beyond_the_dot_limit", 20000.0f, "limit"},
                                         RefusalCase{"beyond_the_side_limit", 1e8f, "limit"},
                                         RefusalCase{"huge_resolution", 3e38f, "limit"},
                                         RefusalCase{"zero_resolution", 0.0f, "resolution"},
                                         RefusalCase{"negative_resolution", -600.0f, "resolution"},
                                         RefusalCase{"not_a_number", std::numeric_limits<float>::quiet_NaN(),
                                                     "resolution"}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(RasterizerTest, SmallItemFarOutInDotsIsRefused)
{
    // 600 mm at 1e9 dpi is dot 2.4e10, beyond the int32 positions, although
    // the item is only a few dots wide.
    LayoutItem* item = addRasterItem(fixture, rectPath(1e-7, 1e-7), QPointF(600.0, 500.0));
    // 1e-7 mm at this resolution is about 4 dots, so neither the limit on the dots nor the one on
    // a side can be what refuses the item.
    QString error;
    const auto chunk = rasterizeItem(item, 1e9f, 1.0f, &error);
    EXPECT_TRUE(error.contains(QLatin1String("largest dot position"))) << error.toStdString();
    EXPECT_EQ(chunk->x, 0);
    EXPECT_TRUE(chunk->rows.empty());
}

TEST_F(RasterizerTest, ItemInNoJobGivesAnEmptyChunk)
{
    LayoutItem* item = addRasterItem(fixture, rectPath(2.0, 2.0), QPointF(1.0, 1.0));
    // Taking an item out of a scene hands it to the caller, so the test deletes it at the end. The
    // checks between are EXPECTs, which don't return early and skip the delete.
    fixture.scene.removeItem(item);
    QString error;
    const auto chunk = rasterizeItem(item, 600.0f, 1.0f, &error);
    EXPECT_TRUE(error.contains(QLatin1String("no job"))) << error.toStdString();
    EXPECT_TRUE(chunk->rows.empty());
    EXPECT_EQ(chunk->width, 0);
    delete item;
}

TEST_F(RasterizerTest, ItemWithoutBitmapChildGivesAnEmptyChunk)
{
    LayoutItem* item = addRasterItem(fixture, rectPath(2.0, 2.0), QPointF(1.0, 1.0));
    delete item->pixmapItem;
    // Deleting the child does not clear the item's own pointer to it, which would otherwise be
    // left dangling for the rasterizer to follow.
    item->pixmapItem = nullptr;
    QString error;
    const auto chunk = rasterizeItem(item, 600.0f, 1.0f, &error);
    EXPECT_TRUE(error.contains(QLatin1String("bitmap child"))) << error.toStdString();
    EXPECT_TRUE(chunk->rows.empty());
    // A null item is refused in the same manner: a chunk is still returned, and its height can be
    // read.
    EXPECT_FALSE(rasterizeItem(nullptr, 600.0f, 1.0f, &error)->height != 0);
    EXPECT_FALSE(error.isEmpty());
}

// Corners are in mm on the bed, texture coordinates are fractions of the bitmap from 0 to 1. The
// corner at (3, 5) has (0, 0) and the one at (7, 7) has (4 / 4, 2 / 2) = (1, 1); the 8 x 4 pixels
// don't enter into it.
TEST_F(RasterizerTest, TrianglesCarryTextureCoordinatesOfThePixmap)
{
    LayoutItem* item = addRasterItem(fixture, rectPath(4.0, 2.0), QPointF(3.0, 5.0), greyImage(8, 4, 10));
    const std::vector<Triangle> triangles = buildItemTriangles(item);
    ASSERT_EQ(triangles.size(), 2u);
    for (const Triangle& t : triangles) {
        for (auto [corner, uv] : {std::pair{t.a, t.uvA}, std::pair{t.b, t.uvB}, std::pair{t.c, t.uvC}}) {
            EXPECT_NEAR(uv.x(), (corner.x() - 3.0) / 4.0, 1e-12);
            EXPECT_NEAR(uv.y(), (corner.y() - 5.0) / 2.0, 1e-12);
        }
    }
}

} // namespace
