// Signed area, rotation, scaling, the rectangle polygon and point selection.
#include "geometry/PolygonBasics.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// The sine and cosine of angles such as 90 degrees are not exact in floating point, so coordinates
// are compared within 1e-12.
void expectNear(const QPointF& actual, const QPointF& expected, const char* name)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-12) << name;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-12) << name;
}

} // namespace

TEST(SignedArea, CountsTheClosingEdge)
{
    struct Case {
        const char* name;
        QPolygonF polygon;
        double area;
    };
    // The sign follows the direction of the ring, positive when it turns from the x axis towards
    // the y axis. A repeated closing point adds an edge of no length and so no area. In the figure
    // eight the cross products of the edges are 0, -100, 100 and 0, which sum to 0.
    const Case cases[] = {
        {"counter-clockwise square", polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 100},
        {"reversed square", polygon({{0, 10}, {10, 10}, {10, 0}, {0, 0}}), -100},
        {"repeated closing point", polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 100},
        {"square away from the origin", polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}}), 100},
        {"triangle", polygon({{0, 0}, {10, 0}, {0, 10}}), 50},
        {"two points", polygon({{0, 0}, {10, 10}}), 0},
        {"empty", QPolygonF(), 0},
        {"figure eight cancels", polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(signedArea(c.polygon), c.area) << c.name;
}

TEST(PositivelyOriented, ReversesOnlyNegativeRings)
{
    struct Case {
        const char* name;
        QPolygonF polygon;
        QPolygonF expected;
    };
    // Reversing turns the whole list round, so the former last point comes first: the clockwise
    // triangle starts at (10, 0) afterwards. A ring of zero area counts as not negative and keeps
    // its order.
    const Case cases[] = {
        {"counter-clockwise kept", polygon({{0, 0}, {10, 0}, {0, 10}}), polygon({{0, 0}, {10, 0}, {0, 10}})},
        {"clockwise reversed", polygon({{0, 0}, {0, 10}, {10, 0}}), polygon({{10, 0}, {0, 10}, {0, 0}})},
        {"no area kept", polygon({{0, 0}, {5, 0}, {10, 0}}), polygon({{0, 0}, {5, 0}, {10, 0}})},
        {"empty", QPolygonF(), QPolygonF()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positivelyOriented(c.polygon), c.expected) << c.name;
}

TEST(RotatePoint, TurnsByMinusTheAngle)
{
    struct Case {
        const char* name;
        QPointF point;
        double degrees;
        QPointF expected;
    };
    // The map is x' = x cos + y sin and y' = y cos - x sin, so (1, 0) at 90 degrees goes to (0,
    // -1).
    const Case cases[] = {
        {"quarter turn back", {1, 0}, 90, {0, -1}},
        {"quarter turn forward", {0, -1}, -90, {1, 0}},
        {"half turn", {2, 3}, 180, {-2, -3}},
        {"no turn", {2, 3}, 0, {2, 3}},
        {"full turn", {2, 3}, 360, {2, 3}},
    };
    for (const Case& c : cases) {
        expectNear(rotatePoint(c.point, c.degrees), c.expected, c.name);
        // The same map as the item transform turned by minus the angle.
        expectNear(rotatePoint(c.point, c.degrees), QTransform().rotate(-c.degrees).map(c.point), c.name);
    }
}

TEST(RotatePolygon, RotatesEveryPointLikeRotatePoint)
{
    const QPolygonF input = polygon({{0, 0}, {10, 0}, {10, 5}, {-3, 7}});
    const QPolygonF turned = rotatePolygon(input, 30);
    ASSERT_EQ(turned.size(), input.size());
    for (int i = 0; i < input.size(); ++i)
        EXPECT_EQ(turned[i], rotatePoint(input[i], 30)) << i;
    // Turning keeps size and direction, so the signed area stays. Its tolerance is wider than for
    // single points because the rounding of several products adds up.
    EXPECT_NEAR(signedArea(turned), signedArea(input), 1e-9);
    EXPECT_TRUE(rotatePolygon(QPolygonF(), 45).isEmpty());

    // Turning by the opposite angle undoes the first turn up to rounding, hence the comparison
    // with a tolerance instead of equality.
    const QPolygonF back = rotatePolygon(turned, -30);
    for (int i = 0; i < input.size(); ++i)
        expectNear(back[i], input[i], "turned back");
}

TEST(ScalePolygon, ScalesAboutTheOrigin)
{
    // The two factors act on x and y separately: (1, 2) becomes (2, -1). The negative factor
    // mirrors the points, yet their order is kept.
    EXPECT_EQ(scalePolygon(polygon({{1, 2}, {-3, 4}}), 2, -0.5), polygon({{2, -1}, {-6, -2}}));
    EXPECT_TRUE(scalePolygon(QPolygonF(), 2, 2).isEmpty());
}

TEST(RectToPolygon, GivesThreeCornersFromTheTopLeft)
{
    // The size alone counts: the place (5, 7) is dropped and the top left corner becomes the
    // origin.
    EXPECT_EQ(rectToPolygon(QRectF(5, 7, 20, 10)), polygon({{0, 0}, {20, 0}, {20, 10}}));
}

TEST(PointsAtIndices, FollowsTheListOrder)
{
    const QPolygonF input = polygon({{0, 0}, {1, 1}, {2, 2}});
    // An index may occur more than once and need not ascend; the result has one point per index.
    EXPECT_EQ(pointsAtIndices(input, {2, 0, 2}), polygon({{2, 2}, {0, 0}, {2, 2}}));
    EXPECT_TRUE(pointsAtIndices(input, {}).isEmpty());
}
