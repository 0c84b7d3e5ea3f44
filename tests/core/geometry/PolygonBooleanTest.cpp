// Boolean operations on polygon lists: results checked by area and extent.
#include "geometry/PolygonBoolean.h"

#include "geometry/ClipperUnits.h"
#include "geometry/PolygonBasics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Runs Clipper operations on lists of polygons and judges the results by ring count, summed signed
// area and bounding box, which do not depend on where a ring starts. Squares are built
// counter-clockwise so that they count as filled. The later tests cover what happens to input
// before clipping: orientation, cleaning and coordinates that cannot be converted.
QPolygonF square(double x, double y, double size)
{
    return QPolygonF(QVector<QPointF>{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

// Areas are added with their sign, so a hole, which runs the other way, is subtracted: the 30
// square with a 10 square cut out gives 900 - 100 = 800.
double totalArea(const QList<QPolygonF>& polygons)
{
    double area = 0.0;
    for (const QPolygonF& polygon : polygons)
        area += signedArea(polygon);
    return area;
}

} // namespace

TEST(ClipPolygonLists, CombinesTwoSquares)
{
    struct Case {
        const char* name;
        QList<QPolygonF> subjects;
        QList<QPolygonF> clips;
        ClipperLib::ClipType type;
        int count;
        double area;
    };
    const QPolygonF a = square(0, 0, 10);
    const QPolygonF b = square(5, 0, 10);
    const QPolygonF far = square(100, 100, 10);
    // The squares a and b share a strip 5 wide and 10 high, so their intersection is 50, the union
    // 100 + 100 - 50 = 150 and the difference 100 - 50 = 50. A hole is returned as a ring of its
    // own, hence the count of 2 in that case.
    const Case cases[] = {
        {"difference of overlapping squares", {a}, {b}, ClipperLib::ctDifference, 1, 50},
        {"union of overlapping squares", {a}, {b}, ClipperLib::ctUnion, 1, 150},
        {"intersection of overlapping squares", {a}, {b}, ClipperLib::ctIntersection, 1, 50},
        {"intersection of disjoint squares", {a}, {far}, ClipperLib::ctIntersection, 0, 0},
        {"union of disjoint squares", {a}, {far}, ClipperLib::ctUnion, 2, 200},
        {"difference without clips", {a}, {}, ClipperLib::ctDifference, 1, 100},
        {"difference of nothing", {}, {b}, ClipperLib::ctDifference, 0, 0},
        {"intersection with nothing", {}, {b}, ClipperLib::ctIntersection, 0, 0},
        {"union of nothing with clips gives the clips", {}, {b}, ClipperLib::ctUnion, 1, 100},
        {"hole cut into a square", {square(0, 0, 30)}, {square(10, 10, 10)}, ClipperLib::ctDifference, 2, 800},
        {"subjects overlapping each other count once", {a, b}, {}, ClipperLib::ctUnion, 1, 150},
    };
    for (const Case& c : cases) {
        const QList<QPolygonF> result = clipPolygonLists(c.subjects, c.clips, c.type);
        EXPECT_EQ(result.size(), c.count) << c.name;
        EXPECT_NEAR(totalArea(result), c.area, 1e-9) << c.name;
        for (const QPolygonF& polygon : result)
            EXPECT_NE(polygon.first(), polygon.last()) << c.name << ": not closed by a repeated point";
    }
}

TEST(ClipPolygonLists, DifferenceKeepsTheUncoveredPart)
{
    const QList<QPolygonF> result = subtractPolygons({square(0, 0, 10)}, {square(5, 0, 10)});
    ASSERT_EQ(result.size(), 1);
    // The second square covers x from 5 to 15, so the left half must remain; the area alone could
    // not tell it from the right half.
    EXPECT_EQ(result[0].boundingRect(), QRectF(0, 0, 5, 10));
}

TEST(ClipPolygonLists, IntersectionIsSymmetric)
{
    const QPolygonF triangle(QVector<QPointF>{{-2, 3}, {14, 1}, {6, 12}});
    const QPolygonF box = square(1, 1, 8);
    const double ab = totalArea(clipPolygonLists({triangle}, {box}, ClipperLib::ctIntersection));
    const double ba = totalArea(clipPolygonLists({box}, {triangle}, ClipperLib::ctIntersection));
    // Two empty results would also agree with each other, so the overlap has to be shown to exist
    // first.
    EXPECT_GT(ab, 0.0);
    // Clipper rounds crossing points to whole units, so the two orders are compared with a
    // tolerance.
    EXPECT_NEAR(ab, ba, 1e-6);
}

TEST(ClipPolygonLists, NegativelyOrientedRingsAreNotFilled)
{
    // The positive fill rule: callers orient their outlines before clipping.
    QPolygonF reversed = square(0, 0, 10);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_TRUE(clipPolygonLists({reversed}, {}, ClipperLib::ctUnion).isEmpty());
    // The reversed ring has winding number -1, which the positive rule does not count as inside,
    // so as a clip it removes nothing and the full 100 remains.
    const QList<QPolygonF> uncut = subtractPolygons({square(0, 0, 10)}, {reversed});
    EXPECT_NEAR(totalArea(uncut), 100, 1e-9);
}

TEST(ClipPolygonLists, CleansAwayPointsWithinOneAndAHalfUnits)
{
    // A bump of one Clipper unit off the right edge is removed before clipping.
    const QPolygonF spiky(QVector<QPointF>{{0, 0}, {10, 0}, {10.00001, 5}, {10, 10}, {0, 10}});
    const QList<QPolygonF> result = clipPolygonLists({spiky}, {}, ClipperLib::ctUnion);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].size(), 4);
}

TEST(ClipPolygonLists, UnconvertibleCoordinatesThrow)
{
    // The bad point sits in the clip list while the subject is valid, so the conversion of clips
    // is what must throw.
    const QPolygonF bad(QVector<QPointF>{{0, 0}, {INFINITY, 0}, {0, 10}});
    EXPECT_THROW(clipPolygonLists({square(0, 0, 1)}, {bad}, ClipperLib::ctUnion), ClipperLib::clipperException);
}
