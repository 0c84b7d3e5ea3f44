// Conversions between millimetres and Clipper units: truncation, the checked
// range and the paths back to polygons.
#include "geometry/ClipperUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Pins down how millimetres become integer Clipper coordinates and back, at a scale of 100000
// units per millimetre. Single values are checked first, for truncation and for the range that is
// refused, then whole outlines converted through iterators, then the way back to polygons. The
// last test joins both directions and bounds the loss.
constexpr double kInf = std::numeric_limits<double>::infinity();
// 2^62 units in millimetres: the first magnitude Clipper cannot take.
constexpr double kLimitMm = 4611686018427387904.0 / 100000.0;

} // namespace

TEST(MmToClipperUnits, TruncatesTowardZero)
{
    struct Case {
        const char* name;
        double mm;
        ClipperLib::cInt units;
    };
    // At 100000 units per millimetre, -0.0000199 mm is -1.99 units and must give -1, where
    // rounding down would give -2. Near the limit neighbouring doubles are 2^-7 mm, about 781
    // units, apart, so the last case can only land close to 2^62, here 4096 units short of it.
    const Case cases[] = {
        {"1.23 units truncated down", 0.0000123, 1},
        {"-1.99 units truncated up", -0.0000199, -1},
        {"negative zero", -0.0, 0},
        {"below one unit", 0.000009, 0},
        {"whole millimetres", 25.0, 2500000},
        {"negative millimetres", -7.5, -750000},
        {"far but in range", 1e13, 1000000000000000000LL},
        {"just inside the limit", -kLimitMm * (1.0 - 1e-15), -4611686018427383808LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mmToClipperUnits(c.mm), c.units) << c.name;
}

TEST(MmToClipperUnits, RejectsWhatNoClipperCoordinateHolds)
{
    struct Case {
        const char* name;
        double mm;
    };
    // The limit itself is refused on both sides. NaN compares false with any bound, so a test that
    // only looks for values that are too large or too small would let it through.
    const Case cases[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"plus infinity", kInf},
        {"minus infinity", -kInf},
        {"exactly 2^62 units", kLimitMm},
        {"minus 2^62 units", -kLimitMm},
        {"beyond int64", 1e300},
        {"largest double", std::numeric_limits<double>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(mmToClipperUnits(c.mm), ClipperCoordinateError) << c.name;
        // One handler catches this and Clipper's own range error.
        EXPECT_THROW(mmToClipperUnits(c.mm), ClipperLib::clipperException) << c.name;
    }
}

TEST(PolygonToIntPath, AppendsOnePointPerPointOfAnyRange)
{
    const std::vector<QPointF> outline{{0.0000123, -0.0000199}, {1.5, 2.25}};
    // Starts with a point already in the path, so a conversion that cleared or overwrote its
    // output would fail.
    ClipperLib::Path path{ClipperLib::IntPoint(7, 7)};
    polygonToIntPath(outline.begin(), outline.end(), path);
    const ClipperLib::Path expected{{7, 7}, {1, -1}, {150000, 225000}};
    EXPECT_EQ(path, expected);

    const QPolygonF polygon(QVector<QPointF>{{-3, 4}});
    ClipperLib::Path fromPolygon;
    polygonToIntPath(polygon.cbegin(), polygon.cend(), fromPolygon);
    EXPECT_EQ(fromPolygon, (ClipperLib::Path{{-300000, 400000}}));
}

TEST(PolygonToIntPath, ThrowsOnAPointThatCannotBeConverted)
{
    // The first point is valid, so the exception has to come from checking each point and not just
    // the start of the range.
    const QPolygonF polygon(QVector<QPointF>{{1, 1}, {std::nan(""), 0}});
    ClipperLib::Path path;
    EXPECT_THROW(polygonToIntPath(polygon.cbegin(), polygon.cend(), path), ClipperCoordinateError);
}

TEST(IntPathToPolygon, DividesByTheScale)
{
    EXPECT_EQ(intPathToPolygon({{1, -1}}), QPolygonF(QVector<QPointF>{{0.00001, -0.00001}}));
    EXPECT_TRUE(intPathToPolygon({}).isEmpty());

    // The empty path in the middle has to come back as an empty polygon, which keeps result
    // indices in step with the input.
    const ClipperLib::Paths paths{{{100000, 0}}, {}, {{0, -250000}, {5, 5}}};
    const QList<QPolygonF> polygons = pathsToPolygons(paths);
    ASSERT_EQ(polygons.size(), 3);
    EXPECT_EQ(polygons[0], QPolygonF(QVector<QPointF>{{1, 0}}));
    EXPECT_TRUE(polygons[1].isEmpty());
    EXPECT_EQ(polygons[2], QPolygonF(QVector<QPointF>{{0, -2.5}, {0.00005, 0.00005}}));
}

TEST(ClipperUnits, RoundTripKeepsAHundredthOfAMicrometre)
{
    const double values[] = {0.0, 123.456789, -987.654321, 0.00001, 1e6 + 0.5};
    for (double mm : values) {
        const double back = clipperUnitsToMm(mmToClipperUnits(mm));
        // Truncation drops less than one unit, and one unit is 0.00001 mm, which sets this bound.
        EXPECT_LE(std::abs(back - mm), 1e-5) << mm;
        EXPECT_LE(std::abs(back), std::abs(mm)) << "truncation moves toward zero: " << mm;
    }
}
