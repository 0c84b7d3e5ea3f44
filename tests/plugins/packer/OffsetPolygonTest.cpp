// Growing and shrinking outlines: checked by area, extent and containment.
#include "OffsetPolygon.h"

#include "geometry/PolygonBasics.h"

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Small hand-made outlines go through offsetPolygon, and the results are compared with sizes
// worked out by hand. A positive distance grows an outline and a negative one shrinks it; the
// result is a list, because one outline can vanish, split or leave a cavity behind. The checks use
// the number of outlines, the bounding box and the signed area, which also shows the direction.
// The cases run from plain squares through outlines without area and closing slots to numbers that
// cannot be converted, which must throw.
QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

const QPolygonF kSquare = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});

// A 30 × 30 block with a 10 × 10 cavity in the middle, reached from the right
// edge through a slot 1 wide.
const QPolygonF kSlottedBlock = polygon({{0, 0}, {30, 0}, {30, 14.5}, {20, 14.5}, {20, 10}, {10, 10},
                                         {10, 20}, {20, 20}, {20, 15.5}, {30, 15.5}, {30, 30}, {0, 30}});

} // namespace

TEST(OffsetPolygon, GrowsAndShrinksWithSharpCorners)
{
    struct Case {
        const char* name;
        QPolygonF outline;
        double distance;
        QRectF bounds;
    };
    QPolygonF clockwiseSquare = kSquare;
    // Growing must not depend on direction: a clockwise square has to grow too, not shrink.
    std::reverse(clockwiseSquare.begin(), clockwiseSquare.end());
    const Case cases[] = {
        {"square grown by 1", kSquare, 1, QRectF(-1, -1, 12, 12)},
        {"square shrunk by 1", kSquare, -1, QRectF(1, 1, 8, 8)},
        {"clockwise square grown by 1", clockwiseSquare, 1, QRectF(-1, -1, 12, 12)},
        {"square grown by a fraction", kSquare, 0.25, QRectF(-0.25, -0.25, 10.5, 10.5)},
    };
    for (const Case& c : cases) {
        const QVector<QPolygonF> result = offsetPolygon(c.outline, c.distance);
        ASSERT_EQ(result.size(), 1) << c.name;
        // Four points mean that corners stay sharp, with no rounding or bevel.
        EXPECT_EQ(result[0].size(), 4) << c.name;
        EXPECT_EQ(result[0].boundingRect(), c.bounds) << c.name;
        // The area equals that of the bounding box, so the outline fills it. Its positive sign
        // shows a counter-clockwise result, for the clockwise input too.
        EXPECT_NEAR(signedArea(result[0]), c.bounds.width() * c.bounds.height(), 1e-6) << c.name;
    }
}

TEST(OffsetPolygon, DistanceZeroStillCleans)
{
    // Clockwise, with a point on a straight run and a repeated closing point.
    const QPolygonF messy = polygon({{0, 0}, {0, 10}, {10, 10}, {10, 5}, {10, 0}, {0, 0}});
    const QVector<QPolygonF> result = offsetPolygon(messy, 0);
    ASSERT_EQ(result.size(), 1);
    // Of the six points, the repeated (0, 0) and the in-line (10, 5) go, and the four corners
    // remain.
    EXPECT_EQ(result[0].size(), 4);
    // The input runs clockwise and has a negative area, so +100 shows that it was turned round.
    EXPECT_NEAR(signedArea(result[0]), 100, 1e-9);
    EXPECT_EQ(result[0].boundingRect(), QRectF(0, 0, 10, 10));
}

TEST(OffsetPolygon, OutlinesWithoutAreaGrowToNothing)
{
    struct Case {
        const char* name;
        QPolygonF outline;
        double distance;
    };
    // Growing a line or point must not give it a width. The last two rows shrink a square of side
    // 10: by 5 it reaches width zero, and by 6 its sides would pass each other.
    const Case cases[] = {
        {"two-point line", polygon({{0, 0}, {10, 0}}), 1},
        {"three points on a line", polygon({{0, 0}, {10, 0}, {20, 0}}), 1},
        {"line out and back", polygon({{0, 0}, {10, 0}, {5, 0}}), 5},
        {"single point", polygon({{3, 3}}), 1},
        {"empty", QPolygonF(), 1},
        {"square shrunk away", kSquare, -5},
        {"square shrunk past nothing", kSquare, -6},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(offsetPolygon(c.outline, c.distance).isEmpty()) << c.name;
}

TEST(OffsetPolygon, ClosedSlotLeavesAnOuterAndAnInnerOutline)
{
    // Each wall of the slot moves by 1 into a gap only 1 wide, so the slot closes and cuts the
    // cavity off. The cavity loses 1 on every side and becomes 8 x 8 at (11, 11).
    const QVector<QPolygonF> result = offsetPolygon(kSlottedBlock, 1);
    ASSERT_EQ(result.size(), 2);
    // The outlines are told apart by size, as the test does not rely on their order.
    const auto outer = std::max_element(result.begin(), result.end(), [](const QPolygonF& a, const QPolygonF& b) {
        return std::abs(signedArea(a)) < std::abs(signedArea(b));
    });
    const QPolygonF& inner = outer == result.begin() ? result[1] : result[0];
    EXPECT_EQ(outer->boundingRect(), QRectF(-1, -1, 32, 32));
    EXPECT_EQ(inner.boundingRect(), QRectF(11, 11, 8, 8));
    // Cleaning orients every outline positively, the cavity included.
    EXPECT_NEAR(signedArea(*outer), 32 * 32, 1e-6);
    // Since the cavity is positive too, the sign of the area cannot tell a hole from an outer
    // outline.
    EXPECT_NEAR(signedArea(inner), 8 * 8, 1e-6);

    // Grown by less than half the slot, the slot stays open: one outline.
    const QVector<QPolygonF> open = offsetPolygon(kSlottedBlock, 0.25);
    ASSERT_EQ(open.size(), 1);
    // The block grows to 30.5 square and the cavity shrinks to 9.5 square. The slot narrows to 0.5
    // and, with both ends moved out by 0.25, is 10.5 long: 930.25 - 90.25 - 5.25 = 834.75.
    EXPECT_NEAR(signedArea(open[0]), 30.5 * 30.5 - 9.5 * 9.5 - 0.5 * 10.5, 1e-6);
}

TEST(OffsetPolygon, ShrinkingAWaistSplitsTheOutline)
{
    const QPolygonF dumbbell = polygon({{0, 0}, {10, 0}, {10, 4}, {20, 4}, {20, 0}, {30, 0}, {30, 10},
                                        {20, 10}, {20, 6}, {10, 6}, {10, 10}, {0, 10}});
    // The waist is 2 high and loses 1.5 from above and below, so it vanishes. The two squares of
    // side 10 become 7 x 7, and the sharp joins leave no bulge where the waist met them.
    const QVector<QPolygonF> result = offsetPolygon(dumbbell, -1.5);
    ASSERT_EQ(result.size(), 2);
    for (const QPolygonF& piece : result)
        EXPECT_NEAR(signedArea(piece), 7 * 7, 1e-6);
}

TEST(OffsetPolygon, UnconvertibleInputThrows)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The first call has a bad coordinate with a good distance; the others have a good outline
    // with a bad distance.
    EXPECT_THROW(offsetPolygon(polygon({{0, 0}, {nan, 0}, {0, 10}}), 1), ClipperLib::clipperException);
    EXPECT_THROW(offsetPolygon(kSquare, nan), ClipperLib::clipperException);
    EXPECT_THROW(offsetPolygon(kSquare, inf), ClipperLib::clipperException);
    EXPECT_THROW(offsetPolygon(kSquare, -inf), ClipperLib::clipperException);
    // This distance is finite, so a test for NaN and infinity alone would let it through, yet it
    // is far beyond 64-bit integer coordinates.
    EXPECT_THROW(offsetPolygon(kSquare, 1e300), ClipperLib::clipperException);
}
