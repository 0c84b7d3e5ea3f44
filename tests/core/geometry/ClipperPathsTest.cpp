// The shared Clipper path helpers: cleaning, offsetting with the mitre limit,
// moving, orientation and area, judged by areas and point counts.
#include "geometry/ClipperPaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The corners run from the x axis towards the y axis, which gives a positive signed area of side x
// side.
QPolygonF square(double side)
{
    return QPolygonF({{0, 0}, {side, 0}, {side, side}, {0, side}});
}

} // namespace

TEST(ClipperPaths, CleaningMergesPointsCloserThanTheCleanDistance)
{
    struct Case {
        const char* name;
        QPolygonF polygon;
        size_t points;
    };
    const Case cases[] = {
        {"square unchanged", square(10), 4},
        // 0.00001 mm is one Clipper unit, within the clean distance.
        {"a point one unit from its neighbour merged", QPolygonF({{0, 0}, {10, 0}, {10.00001, 0}, {10, 10}, {0, 10}}),
         4},
        {"a point two units off its edge kept", QPolygonF({{0, 0}, {5, 0.00002}, {10, 0}, {10, 10}, {0, 10}}), 5},
        {"collinear point dropped", QPolygonF({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}), 4},
        {"nothing of area left", QPolygonF({{0, 0}, {5, 0}, {10, 0}}), 0},
    };
    for (const Case& c : cases) {
        // Plain conversion keeps the point count, so a smaller number in the next check comes from
        // the cleaning alone.
        EXPECT_EQ(toClipperPath(c.polygon).size(), size_t(c.polygon.size())) << c.name;
        EXPECT_EQ(toCleanClipperPath(c.polygon).size(), c.points) << c.name;
    }
}

TEST(ClipperPaths, OffsetsWithTheSharedMitreLimit)
{
    struct Case {
        const char* name;
        QPolygonF polygon;
        double distanceMm;
        double areaMm2;
    };
    // A spike of 2 x 100 mm: its mitre would reach far beyond twice the
    // distance, so its tip is squared off.
    const QPolygonF spike({{0, 0}, {100, 1}, {0, 2}});
    // The distance applies on each side: growing by 1 gives 12 x 12 = 144 and shrinking by 1 gives
    // 8 x 8 = 64. Shrinking by 6 passes the half side of 5, so nothing is left and the area is 0.
    const Case cases[] = {
        {"square grown by 1 keeps its corners", square(10), 1.0, 144.0},
        {"square shrunk by 1", square(10), -1.0, 64.0},
        {"square shrunk to nothing", square(10), -6.0, 0.0},
        {"square at distance 0", square(10), 0.0, 100.0},
    };
    for (const Case& c : cases) {
        const ClipperLib::Paths result = offsetClosedPaths({toClipperPath(c.polygon)}, c.distanceMm);
        EXPECT_NEAR(pathsAreaMm2(result), c.areaMm2, 1e-6) << c.name;
    }
    // The spike's half angle is about 0.01 rad, so a full mitre at distance 1 would stick out
    // about 100 mm past the tip. The limit of twice the distance keeps it below x = 102.
    const ClipperLib::Paths grownSpike = offsetClosedPaths({toClipperPath(spike)}, 1.0);
    ASSERT_EQ(grownSpike.size(), 1u);
    double farthestMm = 0;
    // Looking at X alone is enough because the spike points along the x axis.
    for (const ClipperLib::IntPoint& p : grownSpike[0])
        farthestMm = std::max(farthestMm, clipperUnitsToMm(p.X));
    EXPECT_LT(farthestMm, 100 + 2 * 1.0 + 1e-6);
    EXPECT_GT(farthestMm, 100.0);
}

TEST(ClipperPaths, MovesOrientsAndMeasures)
{
    const ClipperLib::Path forward = toClipperPath(square(10));
    ClipperLib::Path backward = forward;
    // ReversePath works in place, hence the copy made before it.
    ClipperLib::ReversePath(backward);

    EXPECT_TRUE(anyPathHasArea({forward}));
    EXPECT_FALSE(anyPathHasArea({toClipperPath(QPolygonF({{0, 0}, {5, 0}, {10, 0}}))}));
    EXPECT_FALSE(anyPathHasArea({}));
    EXPECT_DOUBLE_EQ(pathsAreaMm2({forward}), 100.0);
    EXPECT_DOUBLE_EQ(pathsAreaMm2({backward}), -100.0);
    // Areas are signed and summed, so two rings of opposite direction cancel: 100 - 100 = 0. A
    // total of 0 therefore does not mean that no path has area.
    EXPECT_DOUBLE_EQ(pathsAreaMm2({forward, backward}), 0.0);
    EXPECT_EQ(positivelyOrientedPath(backward), ClipperLib::Path(backward.rbegin(), backward.rend()));
    EXPECT_EQ(positivelyOrientedPath(forward), forward);

    // The offset is in Clipper units, not millimetres, so the moved coordinates can be compared
    // exactly as integers.
    const ClipperLib::Paths moved = translatedPaths({forward, backward}, ClipperLib::IntPoint(7, -3));
    ASSERT_EQ(moved.size(), 2u);
    for (size_t k = 0; k < forward.size(); ++k) {
        EXPECT_EQ(moved[0][k].X, forward[k].X + 7);
        EXPECT_EQ(moved[0][k].Y, forward[k].Y - 3);
    }
    EXPECT_DOUBLE_EQ(pathsAreaMm2(moved), 0.0);
}
