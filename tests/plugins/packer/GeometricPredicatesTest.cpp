// Geometric predicates of the no-fit-polygon code: tables of named cases for
// each test and measure, including the touching and tolerance edges.
#include "GeometricPredicates.h"

#include <gtest/gtest.h>

namespace {

// Checks the predicates one by one with tables of named cases, most of them built on a square of
// side 10 or a floor of 100 by 50. The cases fix what callers can rely on at the edges: whether
// touching counts, how far the tolerance reaches, and which value stands for no result. Distances
// are signed along a direction, so a negative one lies behind the point.
NfpPolygon polygon(QPolygonF points, double offsetX = 0, double offsetY = 0)
{
    return NfpPolygon{points, offsetX, offsetY};
}

const QPolygonF kSquare({{0, 0}, {10, 0}, {10, 10}, {0, 10}});

} // namespace

TEST(PointOnSegment, StrictlyInsideOnly)
{
    struct Case {
        const char* name;
        QPointF a, b, p;
        bool expected;
    };
    // End points do not count, nor do points within the tolerance of one, so 1e-9 from the start
    // gives false. Across the line the same tolerance works the other way: 1e-9 off still counts
    // as on it, 1e-7 off does not.
    const Case cases[] = {
        {"middle of a horizontal segment", {0, 0}, {10, 0}, {5, 0}, true},
        {"middle of a diagonal segment", {0, 0}, {10, 10}, {5, 5}, true},
        {"middle of a vertical segment", {3, -4}, {3, 6}, {3, 1}, true},
        {"first end point", {0, 0}, {10, 0}, {0, 0}, false},
        {"second end point", {0, 0}, {10, 0}, {10, 0}, false},
        {"within 1e-8 of an end point", {0, 0}, {10, 0}, {1e-9, 0}, false},
        {"beyond the far end", {0, 0}, {10, 0}, {11, 0}, false},
        {"off the line by 1e-7", {0, 0}, {10, 10}, {5, 5 + 1e-7}, false},
        {"off a horizontal line by 1e-9 counts as on it", {0, 0}, {10, 0}, {5, 1e-9}, true},
        {"reversed diagonal", {10, 10}, {0, 0}, {2, 2}, true},
        {"outside the box of a diagonal", {0, 0}, {10, 10}, {-1, -1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointOnSegment(c.a, c.b, c.p), c.expected) << c.name;
}

TEST(PointInsidePolygon, LocatesAgainstTheSquare)
{
    struct Case {
        const char* name;
        QPointF p;
        int expected;
    };
    // A corner lies on two edges but must be reported as a vertex, so the vertex answer takes
    // precedence over the edge answer. The point at (15, 10) is in line with a whole horizontal
    // edge and must still come out as outside.
    const Case cases[] = {
        {"centre", {5, 5}, PointInside},
        {"on the right edge", {10, 5}, PointOnEdge},
        {"on a corner", {10, 10}, PointOnVertex},
        {"on the first vertex", {0, 0}, PointOnVertex},
        {"right of the square", {15, 5}, PointOutside},
        {"level with the top edge, outside", {15, 10}, PointOutside},
        {"below the square", {5, -1}, PointOutside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointInsidePolygon(c.p, polygon(kSquare)), c.expected) << c.name;
}

TEST(PointInsidePolygon, ReadsTheOffsetAndDegeneratePolygons)
{
    // The offset moves the square to x from 20 to 30, so 25 is inside and 5 is not, although the
    // stored points are unchanged.
    EXPECT_EQ(pointInsidePolygon({25, 5}, polygon(kSquare, 20, 0)), PointInside);
    EXPECT_EQ(pointInsidePolygon({5, 5}, polygon(kSquare, 20, 0)), PointOutside);
    // With fewer than three points the answer is PointOnVertex wherever the point lies, even for
    // an empty polygon. That value therefore does not prove that a vertex is near.
    EXPECT_EQ(pointInsidePolygon({5, 5}, polygon((QPolygonF() << QPointF(0, 0) << QPointF(10, 10)))), PointOnVertex);
    EXPECT_EQ(pointInsidePolygon({5, 5}, polygon(QPolygonF())), PointOnVertex);
    // A repeated vertex is a zero-length edge that must not flip the parity.
    const QPolygonF repeated({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(pointInsidePolygon({5, 5}, polygon(repeated)), PointInside);
}

TEST(SegmentIntersection, CrossingsAndMisses)
{
    // A miss is reported in both coordinates. The comparison below needs kNfpNone to equal itself,
    // so it cannot be a NaN.
    const QPointF none(kNfpNone, kNfpNone);
    struct Case {
        const char* name;
        QPointF a, b, e, f;
        QPointF expected;
    };
    // Touching counts here: a shared end point and a T junction both return the point. Collinear
    // segments return none even where they overlap, because they have no single crossing. The
    // diagonals y = x and y = 10 - x meet at (5, 5).
    const Case cases[] = {
        {"shared end point", {0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 0}},
        {"proper crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, none},
        {"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, none},
        {"lines cross beyond one segment", {0, 0}, {10, 0}, {20, -5}, {20, 5}, none},
        {"T junction", {0, 0}, {10, 0}, {5, 0}, {5, 5}, {5, 0}},
        {"misses above a vertical segment", {0, 0}, {0, 10}, {-5, 11}, {5, 11}, none},
    };
    for (const Case& c : cases) {
        const QPointF got = segmentIntersection(c.a, c.b, c.e, c.f);
        EXPECT_DOUBLE_EQ(got.x(), c.expected.x()) << c.name;
        EXPECT_DOUBLE_EQ(got.y(), c.expected.y()) << c.name;
    }
}

TEST(PolygonsIntersect, CrossingOutlinesOnly)
{
    struct Case {
        const char* name;
        NfpPolygon a, b;
        bool expected;
    };
    // Contact alone is not an intersection, nor is one outline lying wholly inside the other.
    // Moved by half, the second square spans 5 to 15 and the outlines cross at (10, 5) and (5,
    // 10). In the last case the triangle touches the bottom edge with a vertex at (5, 0) but also
    // cuts through it at x = 8.
    const Case cases[] = {
        {"identical copy", polygon(kSquare), polygon(kSquare), false},
        {"moved by half", polygon(kSquare), polygon(kSquare, 5, 5), true},
        {"small square inside", polygon(kSquare), polygon(QPolygonF({{2, 2}, {4, 2}, {4, 4}, {2, 4}})), false},
        {"touching at one corner", polygon(kSquare), polygon(kSquare, 10, 10), false},
        {"apart", polygon(kSquare), polygon(kSquare, 30, 0), false},
        {"inside touching an edge", polygon(kSquare), polygon(QPolygonF({{0, 2}, {4, 2}, {4, 4}, {0, 4}})), false},
        {"poking through an edge", polygon(kSquare), polygon(QPolygonF({{-2, 2}, {4, 2}, {4, 4}, {-2, 4}})), true},
        {"vertex of b on an edge of a, b crossing in", polygon(kSquare),
         polygon(QPolygonF({{5, 0}, {8, -3}, {8, 3}})), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(polygonsIntersect(c.a, c.b), c.expected) << c.name;
        // The answer must not depend on which polygon comes first.
        EXPECT_EQ(polygonsIntersect(c.b, c.a), c.expected) << c.name << " (swapped)";
    }
}

TEST(PointEdgeDistance, BoundedAndUnboundedForms)
{
    struct Case {
        const char* name;
        QPointF p, s1, s2, n;
        bool unbounded;
        double expected;
    };
    // The direction's length does not matter: (0, 7) gives 10 just as (0, 1) does. On the slanted
    // edge the line has y = 15 at x = 5, hence 15. The unbounded form extends the edge to its
    // whole line, which reaches y = 30 at x = 20; the bounded form has no result beside the edge
    // or level with an end point.
    const Case cases[] = {
        {"edge ahead along +y", {5, 0}, {0, 10}, {10, 10}, {0, 1}, false, 10},
        {"edge behind along +y", {5, 20}, {0, 10}, {10, 10}, {0, 1}, false, -10},
        {"unnormalised direction", {5, 0}, {0, 10}, {10, 10}, {0, 7}, false, 10},
        {"slanted edge", {5, 0}, {0, 10}, {10, 20}, {0, 1}, false, 15},
        {"across-coordinate equal to an end point", {0, 0}, {0, 10}, {10, 10}, {0, 1}, false, kNfpNone},
        {"within 1e-8 of an end point", {1e-9, 0}, {0, 10}, {10, 10}, {0, 1}, false, kNfpNone},
        {"beside the edge", {20, 0}, {0, 10}, {10, 10}, {0, 1}, false, kNfpNone},
        {"beside the edge, unbounded", {20, 0}, {0, 10}, {10, 20}, {0, 1}, true, 30},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(pointEdgeDistance(c.p, c.s1, c.s2, c.n, c.unbounded), c.expected) << c.name;
}

TEST(VertexProjectionDistance, LargestOfTheNearestHits)
{
    const NfpPolygon floor = polygon(QPolygonF({{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
    struct Case {
        const char* name;
        NfpPolygon b;
        QPointF direction;
        double expected;
    };
    // Nearest means the smallest signed distance. From y = 5 going up, the bottom edge at -5 beats
    // the top edge at 45; from y = 8 it is -8, and the larger of the two is -5. In the last case
    // every vertex is level with end points of the floor's edges, so none of them gives a hit.
    const Case cases[] = {
        // Each vertex's nearest edge is the floor's bottom, 5 or 8 behind.
        {"inside, straight up", polygon(QPolygonF({{20, 5}, {30, 5}, {30, 8}, {20, 8}})), {0, 1}, -5},
        // Above the floor moving down: the top edge is 10 or 20 ahead.
        {"above, straight down", polygon(QPolygonF({{20, 60}, {30, 60}, {30, 70}, {20, 70}})), {0, -1}, 20},
        {"every edge of the floor parallel or missed", polygon(QPolygonF({{200, 5}, {210, 5}, {210, 8}})), {0, 1},
         kNfpNone},
        {"vertices only on the floor's vertical lines", polygon(QPolygonF({{0, 5}, {100, 5}, {100, 8}, {0, 8}})),
         {0, 1}, kNfpNone},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(vertexProjectionDistance(floor, c.b, c.direction), c.expected) << c.name;
}
