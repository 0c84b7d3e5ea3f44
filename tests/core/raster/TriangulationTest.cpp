// The inside test's corner and edge rules, and ear clipping that loses no
// area.
#include "raster/Triangulation.h"

#include "geometry/PolygonBasics.h"
#include "geometry/PolygonSimplification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// With these texture corners, uv reads out the weights directly: x is the weight of b and y the
// weight of c. For (0, 0), (10, 0), (0, 10) that makes uv equal to (x / 10, y / 10).
Triangle triangle(QPointF a, QPointF b, QPointF c)
{
    Triangle t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.uvA = QPointF(0.0, 0.0);
    t.uvB = QPointF(1.0, 0.0);
    t.uvC = QPointF(0.0, 1.0);
    return t;
}

struct InsideCase {
    const char* name;
    QPointF point;
    bool inside;
};

class PointInTriangleTest : public testing::TestWithParam<InsideCase> {};

// uv starts at a value that no point of this triangle could give, so a write on a failed test
// would be noticed.
TEST_P(PointInTriangleTest, FollowsTheCornerAndEdgeRules)
{
    const Triangle t = triangle({0, 0}, {10, 0}, {0, 10});
    QPointF uv(-7.0, -7.0);
    EXPECT_EQ(pointInTriangle(t, GetParam().point.x(), GetParam().point.y(), &uv), GetParam().inside);
    if (!GetParam().inside) {
        EXPECT_EQ(uv, QPointF(-7.0, -7.0)) << "the out-parameter is left alone";
    }
}

// Points on an edge count as inside, but corners don't, and neither does a point very near one.
// The tolerance is pinned from both sides: 1e-9 below the edge y = 0 is still inside, 1e-6 below
// is not. (6, 6) fails because 6 + 6 exceeds the 10 of the long edge.
INSTANTIATE_TEST_SUITE_P(
    Points, PointInTriangleTest,
    testing::Values(InsideCase{"interior", {2, 3}, true}, InsideCase{"on_an_edge", {5, 0}, true},
                    InsideCase{"on_the_long_edge", {5, 5}, true}, InsideCase{"at_a_corner", {10, 0}, false},
                    InsideCase{"within_1e-8_of_a_corner", {1e-9, -1e-9}, false},
                    InsideCase{"just_outside_an_edge", {5, -1e-6}, false}, InsideCase{"outside", {6, 6}, false},
                    InsideCase{"within_tolerance_of_an_edge", {5, -1e-9}, true}),
    [](const testing::TestParamInfo<InsideCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a parameter name, so
        // "within_1e-8_of_a_corner" becomes "within_1e_8_of_a_corner".
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// At (2.5, 5) the weights of a, b and c are 0.25, 0.25 and 0.5, so uv is (0.25, 0.5).
TEST(PointInTriangleTest, InterpolatesTextureCoordinates)
{
    const Triangle t = triangle({0, 0}, {10, 0}, {0, 10});
    QPointF uv;
    ASSERT_TRUE(pointInTriangle(t, 2.5, 5.0, &uv));
    EXPECT_NEAR(uv.x(), 0.25, 1e-12);
    EXPECT_NEAR(uv.y(), 0.5, 1e-12);
}

// Both points on the line lie between corners, so the corner rule can't be what rejects them; the
// missing area is. In the second triangle the three corners coincide with the tested point.
TEST(PointInTriangleTest, ZeroAreaContainsNothing)
{
    const Triangle line = triangle({0, 0}, {5, 5}, {10, 10});
    EXPECT_FALSE(pointInTriangle(line, 2.5, 2.5, nullptr));
    EXPECT_FALSE(pointInTriangle(line, 7.0, 7.0, nullptr));
    const Triangle point = triangle({1, 1}, {1, 1}, {1, 1});
    EXPECT_FALSE(pointInTriangle(point, 1.0, 1.0, nullptr));
}

// Sums absolute areas, so triangles wound in opposite directions can't cancel out. Overlapping
// triangles push the sum above the outline's area, missing ones leave it below.
double trianglesArea(const std::vector<Triangle>& triangles)
{
    double sum = 0.0;
    for (const Triangle& t : triangles)
        sum += std::abs(signedArea(QPolygonF({t.a, t.b, t.c})));
    return sum;
}

struct OutlineCase {
    const char* name;
    QPolygonF outline;
};

class TriangulateAreaTest : public testing::TestWithParam<OutlineCase> {};

// Equal area alone could hide a triangle outside the outline that makes up for a gap, so the
// centroids are tested too. The outline has to be wound so that its signed area is positive,
// because the tolerance is a fraction of that area and EXPECT_NEAR can't pass with a negative one.
TEST_P(TriangulateAreaTest, TrianglesCoverTheOutlineOnce)
{
    const QPolygonF& outline = GetParam().outline;
    std::vector<Triangle> triangles;
    triangulatePolygon(outline, triangles);
    EXPECT_NEAR(trianglesArea(triangles), signedArea(outline), 1e-9 * signedArea(outline));
    for (const Triangle& t : triangles) {
        // Collinear points can give triangles without area, such as (0, 0), (5, 0), (10, 0). Their
        // centroid lies on the outline itself, where containsPoint says nothing useful.
        if (std::abs(signedArea(QPolygonF({t.a, t.b, t.c}))) < 1e-12)
            continue;
        const QPointF centroid = (t.a + t.b + t.c) / 3.0;
        EXPECT_TRUE(outline.containsPoint(centroid, Qt::OddEvenFill))
            << "triangle centroid (" << centroid.x() << ", " << centroid.y() << ") lies outside";
    }
}

// Even points take the outer radius and odd ones the inner, in steps of half a tip. star(5, 10, 4)
// gives ten points 36 degrees apart, starting at (10, 0).
QPolygonF star(int tips, double outer, double inner)
{
    QPolygonF points;
    for (int k = 0; k < 2 * tips; ++k) {
        const double angle = M_PI * k / tips;
        const double radius = k % 2 == 0 ? outer : inner;
        points << QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

// Equal radii put the tips and the points between them on one circle, so the polygon has twice as
// many points as the number passed: regular(200, 30) has 400.
QPolygonF regular(int corners, double radius)
{
    return star(corners, radius, radius);
}

// The outlines are all wound in the same direction, as the area test needs. The deep star has 80
// points that jump between radius 2 and 50, and the comb's teeth leave gaps 5 wide and 8 deep, so
// many corners there are no ears at first.
INSTANTIATE_TEST_SUITE_P(
    Outlines, TriangulateAreaTest,
    testing::Values(
        OutlineCase{"convex_square", QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 10}})},
        OutlineCase{"convex_circle", regular(200, 30.0)},
        OutlineCase{"l_shape", QPolygonF({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}})},
        OutlineCase{"star", star(5, 10.0, 4.0)},
        OutlineCase{"deep_star", star(40, 50.0, 2.0)},
        OutlineCase{"collinear_points_on_every_side",
                    QPolygonF({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}})},
        OutlineCase{"collinear_points_on_a_triangle", QPolygonF({{0, 0}, {5, 0}, {10, 0}, {5, 5}, {0, 10}, {0, 5}})},
        // A spike out along y = 1 and back: no whole pass finds an ear, and
        // clipping that stops there drops 2 of the 10.5 square millimetres.
        OutlineCase{"collinear_spike",
                    QPolygonF({{4, 1}, {0, 1}, {5, 1}, {5, 0}, {5, 5}, {2, 3}, {0, 5}, {1, 2}, {2, 2}})},
        OutlineCase{"comb", QPolygonF({{0, 0}, {30, 0}, {30, 10}, {25, 10}, {25, 2}, {20, 2}, {20, 10}, {15, 10},
                                       {15, 2}, {10, 2}, {10, 10}, {5, 10}, {5, 2}, {0, 2}})}),
    [](const testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });

// robust is the answer expected from the frame, and it also selects which rules the ranges are
// held to.
struct RangeCase {
    const char* name;
    QPointF a;
    QPointF b;
    QPointF c;
    double dotsPerMm;
    bool robust;
};

class RowRangesTest : public testing::TestWithParam<RangeCase> {};

// Every dot the test accepts lies in the conservative range (for a robust
// triangle without widening it by a dot), and every dot in the inner range
// is one it accepts.
TEST_P(RowRangesTest, HoldEveryAcceptedDotAndOnlyAcceptedDotsInside)
{
    const RangeCase& c = GetParam();
    const TriangleFrame frame(triangle(c.a, c.b, c.c));
    // Checked with ASSERT because the widening and the final counts below depend on it.
    ASSERT_EQ(frame.robust(), c.robust);
    const double ppm = c.dotsPerMm;
    const QRectF box = QPolygonF({c.a, c.b, c.c}).boundingRect();
    int accepted = 0;
    int innerDots = 0;
    // Rows and dots run past the bounding box, so a dot accepted outside it would be found too,
    // and rows without a range are visited as well.
    for (int row = int(std::floor(box.top() * ppm)) - 2; row <= int(std::ceil(box.bottom() * ppm)) + 2; ++row) {
        const double y = double(row) / ppm;
        TriangleFrame::RowRanges ranges{};
        const bool any = frame.rowRangesMm(y, &ranges);
        const int widen = c.robust ? 0 : 1;
        for (int dot = int(std::floor(box.left() * ppm)) - 3; dot <= int(std::ceil(box.right() * ppm)) + 3; ++dot) {
            const double x = double(dot) / ppm;
            const bool inside = frame.contains(x, y, nullptr);
            accepted += inside;
            if (inside) {
                ASSERT_TRUE(any) << row << " " << dot;
                // ceil gives the first dot at or after the low end, and floor below gives the last
                // at or before the high end: at 10 dots per millimetre, a range from 1.04 to 1.38
                // mm holds dots 11 to 13. For a triangle that is not robust, 10 to 14 would be
                // allowed.
                ASSERT_GE(dot, std::ceil(ranges.lowMm * ppm) - widen) << row;
                ASSERT_LE(dot, std::floor(ranges.highMm * ppm) + widen) << row;
            }
            // The inner range has no widening for either kind: a dot within it has to pass the
            // full test, or a caller that skips the test there would fill a wrong dot.
            if (any && ranges.inner && dot >= std::ceil(ranges.innerLowMm * ppm)
                && dot <= std::floor(ranges.innerHighMm * ppm)) {
                ++innerDots;
                ASSERT_TRUE(inside) << "inner dot " << row << " " << dot;
            }
        }
    }
    EXPECT_GT(accepted, 0);
    // An empty inner range would meet the rule above, so its size is checked as well. The
    // axis-aligned triangle covers 231 dots, of which its three corners are not accepted; of the
    // other 228, more than 114 must be inner ones.
    if (c.robust)
        EXPECT_GT(innerDots, accepted / 2) << "the inner range spares few tests";
    else
        EXPECT_EQ(innerDots, 0) << "an inner range for a triangle that is not robust";
}

// The last two triangles are so small that only a very high rate puts dots in them: the legs of
// the tiny one are 0.0005 mm long, 10 dots at 20000 per millimetre. Without accepted dots the test
// would fail its own count.
INSTANTIATE_TEST_SUITE_P(
    Triangles, RowRangesTest,
    testing::Values(RangeCase{"plain", {1, 1}, {30, 4}, {9, 25}, 10.0, true},
                    RangeCase{"axis_aligned_on_dots", {1, 1}, {3, 1}, {1, 3}, 10.0, true},
                    RangeCase{"long_and_thin", {0, 0}, {300, 3}, {150, 2}, 19.685, true},
                    RangeCase{"far_out", {512.3, 401.7}, {540.1, 409.2}, {520.9, 430.5}, 23.6, true},
                    RangeCase{"sliver", {0, 0}, {3, 0.0006}, {1.5, 0.0004}, 20000.0, false},
                    RangeCase{"tiny", {1, 1}, {1.0005, 1}, {1, 1.0005}, 20000.0, false}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// Neither an empty polygon nor one with two points adds a triangle.
TEST(TriangulatePolygonTest, FewerThanThreePointsGiveNothing)
{
    std::vector<Triangle> triangles;
    triangulatePolygon(QPolygonF(), triangles);
    triangulatePolygon(QPolygonF(QVector<QPointF>{{0, 0}, {1, 1}}), triangles);
    EXPECT_TRUE(triangles.empty());
}

// The list starts with one default triangle and the square adds two, so a size of 3 shows that
// nothing was cleared. The loop includes the default triangle, which has the same zero values.
TEST(TriangulatePolygonTest, AppendsWithZeroTextureCoordinates)
{
    std::vector<Triangle> triangles(1);
    triangulatePolygon(QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), triangles);
    ASSERT_EQ(triangles.size(), 3u);
    for (const Triangle& t : triangles) {
        EXPECT_EQ(t.uvA, QPointF(0, 0));
        EXPECT_EQ(t.subpath, 0);
    }
}

} // namespace
