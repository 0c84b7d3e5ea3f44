// Operands of the region combination taken from items as they lie on their
// beds, and the Boolean operations on them.
#include "RegionCombination.h"

#include "TestScene.h"
#include "ShapeTestItems.h"
#include "geometry/PolygonBasics.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QGraphicsRectItem>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the Boolean operations on plain squares first, then the operands taken from items that
// are rotated, grouped or on another bed. An operand is an outline plus a position, and the two
// have to be added before its place is known. Results are compared within this tolerance because
// the operations work on whole numbers of 0.00001 each, so it allows for ten such steps.
constexpr double kTolerance = 1e-4;

// Signed areas are added, so a hole, which runs opposite to its outer outline, is taken off
// instead of counted twice.
double totalArea(const QList<QPolygonF>& polygons)
{
    double area = 0.0;
    for (const QPolygonF& polygon : polygons)
        area += signedArea(polygon);
    return area;
}

QRectF placedBounds(const PositionedPolygon& polygon)
{
    return polygon.outline.translated(polygon.position).boundingRect();
}

// Comparing the four edges, not width and height, also catches a rectangle of the right size in
// the wrong place.
void expectRectNear(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.left(), expected.left(), kTolerance);
    EXPECT_NEAR(actual.top(), expected.top(), kTolerance);
    EXPECT_NEAR(actual.right(), expected.right(), kTolerance);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), kTolerance);
}

PositionedPolygon square(QPointF position, double size)
{
    return {QPolygonF({{0, 0}, {size, 0}, {size, size}, {0, size}}), position};
}

class RegionCombinationTest : public ::testing::Test {
protected:
    LayoutItem* itemInJob(const QRectF& rect)
    {
        LayoutItem* item = fixture.makeItem(rect);
        fixture.scene.addItem(item);
        return item;
    }

    testsupport::TestScene fixture;
};

} // namespace

TEST(RegionOperations, UnionOfDisjointSquaresKeepsBoth)
{
    const QList<QPolygonF> result = uniteRegions(square({0, 0}, 10), square({50, 0}, 10));
    ASSERT_EQ(result.size(), 2);
    EXPECT_NEAR(totalArea(result), 200.0, kTolerance);
}

// The squares share 5 by 5, so the union covers 100 + 100 - 25 = 175.
TEST(RegionOperations, UnionOfOverlappingSquaresIsOneOutline)
{
    const QList<QPolygonF> result = uniteRegions(square({0, 0}, 10), square({5, 5}, 10));
    ASSERT_EQ(result.size(), 1);
    EXPECT_NEAR(std::abs(signedArea(result.front())), 175.0, kTolerance);
}

TEST(RegionOperations, SubtractionOfAnInnerSquareLeavesAHole)
{
    const QList<QPolygonF> result = subtractRegions(square({0, 0}, 40), square({10, 10}, 10));
    ASSERT_EQ(result.size(), 2);
    const double first = signedArea(result[0]);
    const double second = signedArea(result[1]);
    // The outlines measure 1600 and 100, which makes 1700 without signs and 1500 with them.
    EXPECT_NEAR(std::abs(first) + std::abs(second), 1700.0, kTolerance);
    EXPECT_LT(first * second, 0.0) << "outer outline and hole run opposite ways";
    EXPECT_NEAR(std::abs(totalArea(result)), 1500.0, kTolerance);
}

TEST(RegionOperations, SubtractionIsFirstMinusSecond)
{
    const QList<QPolygonF> result = subtractRegions(square({0, 0}, 10), square({5, 0}, 10));
    ASSERT_EQ(result.size(), 1);
    // Swapped operands would leave the strip from x = 10 to 15, so the bounds prove the order.
    expectRectNear(result.front().boundingRect(), QRectF(0, 0, 5, 10));
    EXPECT_TRUE(subtractRegions(square({2, 2}, 5), square({0, 0}, 10)).isEmpty());
}

TEST(RegionOperations, IntersectionOfDisjointSquaresIsEmpty)
{
    EXPECT_TRUE(intersectRegions(square({0, 0}, 10), square({50, 50}, 10)).isEmpty());
    const QList<QPolygonF> overlap = intersectRegions(square({0, 0}, 10), square({5, 5}, 10));
    ASSERT_EQ(overlap.size(), 1);
    EXPECT_NEAR(std::abs(signedArea(overlap.front())), 25.0, kTolerance);
}

// Scaled to Clipper units, 1e20 becomes 1e25, far beyond a 64-bit integer, and NaN has no integer
// value at all. Casting either would be undefined in C++, so the conversion throws, whichever
// operand is affected.
TEST(RegionOperations, CoordinatesBeyondClipperAreThrownNotCast)
{
    const PositionedPolygon far = square({1e20, 0}, 10);
    EXPECT_THROW(positionedPolygonToPath(far), ClipperLib::clipperException);
    EXPECT_THROW(uniteRegions(square({0, 0}, 10), far), ClipperLib::clipperException);
    const PositionedPolygon notANumber = square({std::nan(""), 0}, 10);
    EXPECT_THROW(intersectRegions(notANumber, square({0, 0}, 10)), ClipperLib::clipperException);
}

// Position and point are added before scaling: 1.000015 gives 100001.5 and 1.999985 gives
// 199998.5, and the fraction is dropped. Rounding would give 100002, and truncating the two parts
// separately would give 199999 for Y.
TEST(RegionOperations, PathIsInClipperUnitsTruncated)
{
    const ClipperLib::Path path = positionedPolygonToPath({QPolygonF({{0.000015, -0.000015}}), {1.0, 2.0}});
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0].X, 100001);
    EXPECT_EQ(path[0].Y, 199998);
}

TEST_F(RegionCombinationTest, RotatedOperandLiesWhereItIsDrawn)
{
    LayoutItem* item = itemInJob(QRectF(50, 50, 20, 10));
    shapetests::turn(item, 90.0f);
    const PositionedPolygon operand = positionedPolygonFromItem(item);
    EXPECT_NEAR(operand.position.x(), 50.0, kTolerance);
    EXPECT_NEAR(operand.position.y(), 50.0, kTolerance);
    // Qt's own mapping supplies the expected bounds independently of the conversion under test.
    const QRectF drawn = item->jobArea->mapFromItem(item, item->path()).boundingRect();
    expectRectNear(placedBounds(operand), drawn);
    // The quarter turn swings the 20 by 10 box to the left of its origin, to x = 40 to 50. The
    // position stays at (50, 50), so the rotation is carried by the outline.
    expectRectNear(placedBounds(operand), QRectF(40, 50, 10, 20));
}

TEST_F(RegionCombinationTest, OperandsOnAJobAwayFromTheSceneOriginAreInJobCoordinates)
{
    PrintJob* job = fixture.scene.createJob(1, 1, -1);
    // On a bed at the scene's origin a result in scene coordinates would pass unnoticed.
    ASSERT_NE(job->bedRect->pos(), QPointF(0, 0));
    LayoutItem* item = itemInJob(QRectF(30, 40, 10, 10));
    fixture.scene.moveItemToJob(item, job->id);
    const PositionedPolygon operand = positionedPolygonFromItem(item);
    expectRectNear(placedBounds(operand), QRectF(30, 40, 10, 10));
}

TEST_F(RegionCombinationTest, GroupMemberCarriesTheGroupsPlacement)
{
    LayoutItem* member = fixture.makeItem(QRectF(10, 0, 10, 5));
    LayoutItem* group = fixture.makeGroup({member});
    group->setPos(100, 20);
    group->shape.scale = QPointF(2.0, 2.0);
    group->applyShapeTransform();
    fixture.scene.addItem(group);
    const PositionedPolygon operand = positionedPolygonFromItem(member);
    // The member's own offset is scaled before the group's position is added: 100 + 2 * 10 = 120.
    // Its size of 10 by 5 doubles to 20 by 10.
    EXPECT_NEAR(operand.position.x(), 120.0, kTolerance);
    EXPECT_NEAR(operand.position.y(), 20.0, kTolerance);
    expectRectNear(placedBounds(operand), QRectF(120, 20, 20, 10));
}
