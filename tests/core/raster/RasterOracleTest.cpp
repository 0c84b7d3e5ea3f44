// The rasterizer against the plain per-dot path it replaces, over outlines,
// bitmaps, placements and settings chosen to put dots on triangle edges and
// corners, on the borders between pixels and beyond the bitmap's edges.
#include "OpenMpThreads.h"
#include "RasterItems.h"

#include "PhotoItems.h"
#include "PlainRaster.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "raster/DitherRandom.h"
#include "raster/Rasterizer.h"

#include <QGraphicsPixmapItem>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A closed outline whose radius swings `lobes` times between sizeMm / 2 x (1 - 2 x depth) and
// sizeMm / 2, so it stays within the box from 0 to sizeMm. With 12 mm and a depth of 0.2 the
// radius runs from 3.6 to 6 mm. The dents make it concave, and few of its edges run along rows or
// columns of dots.
QPainterPath lobedBlob(double sizeMm, int points, int lobes = 7, double depth = 0.2)
{
    QPolygonF outline;
    for (int k = 0; k < points; ++k) {
        const double angle = 2.0 * M_PI * k / points;
        const double radius = sizeMm / 2.0 * (1.0 - depth + depth * std::sin(lobes * angle));
        outline << QPointF(sizeMm / 2.0 + radius * std::cos(angle), sizeMm / 2.0 + radius * std::sin(angle));
    }
    outline << outline.first();
    QPainterPath path;
    path.addPolygon(outline);
    return path;
}

QPainterPath blob() { return lobedBlob(12.0, 60); }
// The benchmark's outline, smaller: ear clipping leaves long slivers whose
// interpolated texture coordinates stray from the bitmap's placement.
QPainterPath slivers() { return lobedBlob(150.0, 200, 12, 0.15); }

// QPainterPath fills by the odd-even rule unless told otherwise, so the inner ellipse is a hole.
// It lies well inside the outer one and leaves the bounding box at 10 x 8 mm.
QPainterPath ringWithHole()
{
    QPainterPath path;
    path.addEllipse(QRectF(0.0, 0.0, 10.0, 8.0));
    path.addEllipse(QRectF(3.0, 2.0, 4.0, 3.0));
    return path;
}

QPainterPath square() { return rastertest::rectPath(6.0, 4.0); }

// The fixed seed gives the same picture on each call, so the strip, the column and the single
// pixel below are cuts from this one bitmap.
QImage noise() { return rastertest::noiseImage(37, 29, 3); }

// RGB32 has no alpha, which leaves the colours as the only thing to sample.
QImage opaqueNoise() { return noise().convertToFormat(QImage::Format_RGB32); }
QImage photo() { return testsupport::photoLikeBitmap(120); }
QImage largePhoto() { return testsupport::photoLikeBitmap(1500); }
QImage greyPhoto() { return photo().convertToFormat(QImage::Format_Grayscale8); }
// One pixel high, so bilinear sampling has no second row to blend with; column() does the same for
// the other direction and onePixel() for both.
QImage strip() { return noise().copy(0, 0, 37, 1); }
QImage column() { return noise().copy(0, 0, 1, 29); }
QImage onePixel() { return noise().copy(3, 3, 1, 1); }

// One comparison of the rasterizer with the plain rows. Outline and bitmap are functions and not
// values, so each is built while its own test runs and not when the list of parameters is set up.
struct OracleCase {
    const char* name;
    QPainterPath (*outline)();
    QImage (*bitmap)();
    // A negative width or height mirrors the bitmap. With {12, 12, -12, -12} pixel column 0 starts
    // at 12 mm and the last one ends at 0. A box smaller than the outline leaves dots beyond the
    // bitmap's edges.
    QRectF pixmapMm; // where the bitmap lies in the item's own coordinates
    double rotation;
    float dpi;
    float gamma;
    int rasterizationMode;
    int ditheringMode;
    int textureFilter;
    bool invert;
};

constexpr int kBits = PrintSettings::OneBitPerPixel;
constexpr int kLevels = PrintSettings::Levels;
constexpr int kThreshold = PrintSettings::Threshold;
constexpr int kOrdered = PrintSettings::Ordered8x8;
constexpr int kDiffusion = PrintSettings::ErrorDiffusion;
constexpr int kNearest = PrintSettings::Nearest;
constexpr int kBilinear = PrintSettings::Bilinear;

// Both sides work from one snapshot, so they see the same item. The plain rows take their extent
// and mode from the chunk under test, which means a wrong position or size is not found here; the
// extent tests of the rasterizer cover that. The ASSERT macros need a function that returns void,
// and leave only this function when they fail.
void expectPlainRows(LayoutItem* item, float dpi, float gamma)
{
    const rastertest::OpenMpThreads threads(4);
    const RasterSnapshot snapshot = takeRasterSnapshot(item);
    QString error;
    const auto chunk = rasterizeSnapshot(snapshot, dpi, gamma, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Two empty results would compare equal, so a case must yield a fair number of rows. The
    // smallest here, 12 mm at 60 dpi, gives about 28.
    ASSERT_GT(chunk->height, 10);
    const RasterRows expected = testsupport::plainRows(snapshot, gamma, *chunk);
    ASSERT_EQ(chunk->rows.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(chunk->rows[r].size(), expected[r].size()) << "row " << r;
        // With one bit per dot a byte holds eight dots, so a mismatch at byte 2 lies somewhere in
        // dots 16 to 23; with levels a byte is one dot.
        for (std::size_t k = 0; k < expected[r].size(); ++k)
            ASSERT_EQ(int(chunk->rows[r][k]), int(expected[r][k])) << "row " << r << " byte " << k;
    }
}

LayoutItem* oracleItem(testsupport::TestScene& fixture, const OracleCase& c)
{
    const QImage bitmap = c.bitmap();
    LayoutItem* item = rastertest::addRasterItem(fixture, c.outline(), QPointF(4.0, 3.0), bitmap);
    // Replaces the placement over the whole outline that addRasterItem has set. This has to happen
    // before the snapshot is taken, as the snapshot records where the bitmap lies.
    item->pixmapItem->setTransform(QTransform::fromTranslate(c.pixmapMm.left(), c.pixmapMm.top())
                                       .scale(c.pixmapMm.width() / bitmap.width(),
                                              c.pixmapMm.height() / bitmap.height()));
    item->setRotation(c.rotation);
    item->settings.rasterizationMode = c.rasterizationMode;
    item->settings.ditheringMode = c.ditheringMode;
    item->settings.textureFilter = c.textureFilter;
    item->settings.invertColors = c.invert;
    return item;
}

class RasterOracleTest : public testing::TestWithParam<OracleCase> {};

TEST_P(RasterOracleTest, GivesThePlainPathsRows)
{
    testsupport::TestScene fixture;
    expectPlainRows(oracleItem(fixture, GetParam()), GetParam().dpi, GetParam().gamma);
}

// 254 dpi is 10 dots a millimetre: the square's edges and corners fall on
// dots. A bitmap of 61 pixels over 6 mm puts a pixel border on every dot
// (bilinear weights of 0), one of 31 pixels a nearest border on every other.
INSTANTIATE_TEST_SUITE_P(
    Cases, RasterOracleTest,
    testing::Values(
        OracleCase{"photo_turned_bilinear_ordered", blob, photo, {0, 0, 12, 12}, 3.0, 300, 1, kBits, kOrdered,
                   kBilinear, false},
        OracleCase{"noise_bilinear_levels", blob, noise, {0, 0, 12, 12}, 17.0, 400, 1, kLevels, kThreshold,
                   kBilinear, false},
        OracleCase{"noise_nearest_levels", blob, noise, {0, 0, 12, 12}, 17.0, 400, 1, kLevels, kThreshold,
                   kNearest, false},
        OracleCase{"opaque_noise_threshold_bits", ringWithHole, opaqueNoise, {0, 0, 10, 8}, 0.0, 500, 1, kBits,
                   kThreshold, kBilinear, false},
        OracleCase{"gamma_bilinear_levels", blob, photo, {0, 0, 12, 12}, 30.0, 300, 2.2f, kLevels, kOrdered,
                   kBilinear, false},
        OracleCase{"gamma_nearest_bits", blob, noise, {0, 0, 12, 12}, 30.0, 300, 0.45f, kBits, kOrdered, kNearest,
                   false},
        OracleCase{"inverted_with_alpha", ringWithHole, noise, {0, 0, 10, 8}, 45.0, 400, 1, kLevels, kOrdered,
                   kBilinear, true},
        OracleCase{"alpha_nearest", ringWithHole, noise, {0, 0, 10, 8}, -10.0, 400, 1, kLevels, kThreshold,
                   kNearest, false},
        OracleCase{"bitmap_smaller_than_outline", blob, photo, {3, 2, 5, 6}, 8.0, 300, 1, kLevels, kThreshold,
                   kBilinear, false},
        OracleCase{"mirrored_bitmap", blob, noise, {12, 12, -12, -12}, 5.0, 300, 1, kLevels, kThreshold,
                   kBilinear, false},
        OracleCase{"many_pixels_a_dot", blob, photo, {0, 0, 12, 12}, 11.0, 60, 1, kLevels, kThreshold, kBilinear,
                   false},
        OracleCase{"grey_bitmap", blob, greyPhoto, {0, 0, 12, 12}, 2.0, 300, 1, kBits, kOrdered, kBilinear, false},
        OracleCase{"one_pixel_row", square, strip, {0, 0, 6, 4}, 4.0, 300, 1, kLevels, kThreshold, kBilinear,
                   false},
        OracleCase{"one_pixel_column", square, column, {0, 0, 6, 4}, 4.0, 300, 1, kLevels, kThreshold, kBilinear,
                   false},
        OracleCase{"one_pixel", square, onePixel, {0, 0, 6, 4}, 0.0, 300, 1, kLevels, kThreshold, kBilinear, false},
        OracleCase{"dots_on_pixel_borders_bilinear", square, noise, {0, 0, 3.6, 2.8}, 0.0, 254, 1, kLevels,
                   kThreshold, kBilinear, false},
        OracleCase{"dots_on_pixel_borders_nearest", square, noise, {0, 0, 7.2, 5.6}, 0.0, 254, 1, kLevels,
                   kThreshold, kNearest, false},
        OracleCase{"square_edges_on_dots", square, photo, {0, 0, 6, 4}, 0.0, 254, 1, kBits, kOrdered, kBilinear,
                   false},
        OracleCase{"error_diffusion", blob, photo, {0, 0, 12, 12}, 3.0, 300, 1, kBits, kDiffusion, kBilinear,
                   false},
        OracleCase{"other_filter_is_black", blob, photo, {0, 0, 12, 12}, 3.0, 300, 1, kLevels, kThreshold, 2,
                   true},
        OracleCase{"slivers_bits", slivers, largePhoto, {0, 0, 150, 150}, 3.0, 50, 1, kBits, kOrdered, kBilinear,
                   false},
        OracleCase{"slivers_levels_with_alpha", slivers, noise, {0, 0, 150, 150}, 3.0, 50, 1, kLevels, kThreshold,
                   kBilinear, true},
        OracleCase{"slivers_error_diffusion", slivers, largePhoto, {0, 0, 150, 150}, -7.0, 40, 1, kLevels,
                   kDiffusion, kNearest, false}),
    [](const testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

// A pixmap child in perspective: no line of dots follows its placement, so
// every dot takes the plain way.
TEST(RasterOracleTest, PerspectivePlacementGivesThePlainPathsRows)
{
    testsupport::TestScene fixture;
    const OracleCase c{"perspective", blob, photo, {0, 0, 12, 12}, 3.0, 300, 1, kLevels, kOrdered, kBilinear, false};
    LayoutItem* item = oracleItem(fixture, c);
    // The third and sixth numbers make the divisor 1 + 0.002 x + 0.001 y. Pixel (100, 100) gets
    // 1.3 and lands at 10 / 1.3 = 7.7 mm instead of 10, so equal steps in mm are no longer equal
    // steps in pixels.
    item->pixmapItem->setTransform(QTransform(0.1, 0.0, 0.002, 0.0, 0.1, 0.001, 0.0, 0.0, 1.0));
    // Without this check the test would still pass if the perspective were lost on the way into
    // the snapshot, having compared just another affine case.
    ASSERT_FALSE(takeRasterSnapshot(item).jobToPixmap.isAffine());
    expectPlainRows(item, c.dpi, c.gamma);
}

// Random dithering on one thread draws once for every dot, row by row, from
// the calling thread's generator.
TEST(RasterOracleTest, RandomDitheringDrawsForEveryDotInTurn)
{
    testsupport::TestScene fixture;
    for (const int mode : {kBits, kLevels}) {
        const OracleCase c{"random", ringWithHole, photo, {0, 0, 10, 8}, 9.0, 300, 1, mode, PrintSettings::Random,
                           kBilinear, false};
        LayoutItem* item = oracleItem(fixture, c);
        // With more threads the order in which dots draw would depend on how the rows are shared
        // out, and one sequence could not be replayed.
        const rastertest::OpenMpThreads threads(1);
        const RasterSnapshot snapshot = takeRasterSnapshot(item);
        // Taken before the run, so that it starts at the same place in the sequence as the run's
        // own draws. Nothing between here and the rasterizing may draw from the generator.
        DitherRandom draws = DitherRandom::forThisThread();
        const auto chunk = rasterizeSnapshot(snapshot, c.dpi, c.gamma);
        RasterRows expected = testsupport::plainValues(snapshot, c.gamma, *chunk);
        // The highest value a dot can take: 1 for a bit, 100 for a level.
        const int levels = mode == kBits ? 1 : 100;
        for (RasterRow& row : expected) {
            for (std::uint8_t& value : row) {
                // The draw adds up to one step of the output scale before the fraction is cut off.
                // For a value of 128 in levels, a draw of 0 gives 0.502 x 100, so 50, and a draw
                // of 32767 gives 0.512 x 100, so 51. A value of 0 stays 0 but still uses up its
                // draw; skipping it would shift the numbers for all dots after it.
                const float d = float(draws.next()) / 32768.0f / float(levels) + float(value) / 255.0f;
                // The cap keeps a value of 255 plus its draw at the top level.
                value = std::uint8_t(std::min(1.0f, d) * float(levels));
            }
        }
        ASSERT_EQ(chunk->rows.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            for (std::size_t k = 0; k < expected[r].size(); ++k) {
                // The leftmost dot of a byte sits in its highest bit: dot 10 is in byte 1, shifted
                // down by 7 - 2 = 5. The expected rows hold one dot a byte, so the chunk's bits
                // are taken apart here instead of packing the other side.
                const int level = mode == kBits ? (chunk->rows[r][k / 8] >> (7 - k % 8)) & 1 : chunk->rows[r][k];
                ASSERT_EQ(level, int(expected[r][k])) << "mode " << mode << " row " << r << " dot " << k;
            }
        }
    }
}

} // namespace
