// Outlines of layout items and groups in their own unrotated frame.
#include "items/LayoutItemOutline.h"

#include "TestScene.h"
#include "geometry/PolygonBasics.h"
#include "items/ItemBounds.h"
#include "items/LayoutItem.h"

#include <QGraphicsRectItem>
#include <QPainterPath>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

namespace {

void turn(LayoutItem* item, float degrees)
{
    // The field is followed by applyShapeTransform() because mapToScene(), used for the drawn
    // outlines below, works from the item's Qt transform. A scale put into shape before this call
    // is applied along with the angle.
    item->shape.rotation = degrees;
    item->applyShapeTransform();
}

// The same closed ring up to floating-point error; rounding may move which
// vertex comes first (the hull starts at the leftmost point).
void expectSameRing(const QPolygonF& actual, const QPolygonF& expected, double tolerance, const char* name)
{
    // Equal sizes keep the index arithmetic below in range. A failed ASSERT leaves just this
    // helper, so the calling test carries on with its next check.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    const int n = actual.size();
    // Tries each vertex of actual as the start: D A B C matches A B C D at shift 1. The direction
    // is not varied, so a ring running the other way round is reported as different.
    for (int shift = 0; shift < n; ++shift) {
        bool same = true;
        for (int i = 0; i < n && same; ++i) {
            const QPointF d = actual[(i + shift) % n] - expected[i];
            same = std::abs(d.x()) <= tolerance && std::abs(d.y()) <= tolerance;
        }
        if (same)
            return;
    }
    ADD_FAILURE() << name << ": the rings differ";
}

class LayoutItemOutlineTest : public ::testing::Test {
protected:
    // Builds items and groups. The tests here do not put them into its scene, so each test deletes
    // the ones it makes.
    testsupport::TestScene fixture;
};

} // namespace

TEST_F(LayoutItemOutlineTest, LeafOutlineDoesNotTurnWithTheItem)
{
    LayoutItem* item = fixture.makeItem(QRectF(40, 30, 20, 10));
    const QPolygonF upright = layoutItemOutline(item, false);
    EXPECT_NEAR(signedArea(upright), 200.0, 1e-9);
    // 90 degrees would swap the 20 x 10 sides and 30 degrees would tilt them, so an outline that
    // took up the rotation would fail against the upright ring.
    for (const float degrees : {30.0f, 90.0f, -135.0f}) {
        turn(item, degrees);
        expectSameRing(layoutItemOutline(item, false), upright, 1e-9, "turned leaf");
        expectSameRing(layoutItemOutline(item, true), upright, 1e-9, "turned leaf, approximate");
    }
    delete item;
}

TEST_F(LayoutItemOutlineTest, LeafOutlineIsPositivelyOrientedAndScaled)
{
    QPainterPath clockwise; // negative signed area
    clockwise.moveTo(0, 0);
    clockwise.lineTo(0, 10);
    clockwise.lineTo(20, 10);
    clockwise.lineTo(20, 0);
    LayoutItem item(clockwise, nullptr);
    item.shape.scale = QPointF(2.0, 0.5);
    item.applyShapeTransform();
    const QPolygonF outline = layoutItemOutline(&item, false);
    // The area alone does not show the scaling, since 2.0 * 0.5 leaves 200 unchanged. It shows the
    // reversed orientation, and the 40 x 5 bounds show the scale.
    EXPECT_NEAR(signedArea(outline), 200.0, 1e-9);
    EXPECT_EQ(outline.boundingRect(), QRectF(0, 0, 40, 5));
}

TEST_F(LayoutItemOutlineTest, ApproximateOutlineKeepsAConcaveCornerOnlyWhenCleaning)
{
    QPainterPath ell; // an L made of thick arms: the hull drops the inner corner
    ell.moveTo(0, 0);
    ell.lineTo(0, 30);
    ell.lineTo(10, 30);
    ell.lineTo(10, 10);
    ell.lineTo(30, 10);
    ell.lineTo(30, 0);
    LayoutItem item(ell, nullptr);
    EXPECT_EQ(layoutItemOutline(&item, false).size(), 6);
    // The arms cover 30 x 10 + 10 x 20 = 500. A convex hull would add the triangle (10, 30), (10,
    // 10), (30, 10) of area 200 and give 700, so the expected 500 needs the inner corner in both
    // modes.
    EXPECT_NEAR(signedArea(layoutItemOutline(&item, false)), 500.0, 1e-9);
    EXPECT_NEAR(signedArea(layoutItemOutline(&item, true)), 500.0, 1e-9);
}

TEST_F(LayoutItemOutlineTest, GroupUnitesItsMembersAndSkipsOtherChildren)
{
    LayoutItem* left = fixture.makeItem(QRectF(0, 0, 10, 10));
    LayoutItem* right = fixture.makeItem(QRectF(10, 0, 10, 20));
    turn(right, 90);
    // The turn is about the item's own origin and swings its 20-long side to the left, over x
    // -20..0. Placed at x = 30 it covers 10..30 and shares the edge x = 10 with the left square,
    // so the union is one ring.
    right->setPos(30, 0);
    LayoutItem* group = fixture.makeGroup({left, right});
    // The indicator and the large rectangle are children of the group but not layout items.
    // Counting the rectangle would blow the bounds up to 1000 x 1000.
    group->showBusyIndicator();
    auto* decoration = new QGraphicsRectItem(-500, -500, 1000, 1000, group);
    // No applyShapeTransform() follows, so the doubled height has to come from shape.scale itself.
    group->shape.scale = QPointF(1.0, 2.0);

    const QPolygonF outline = layoutItemOutline(group, false);
    // left: 10 x 10 at (0, 0); right: 10 x 20 turned by 90 degrees about (30, 0),
    // covering x 10..30, y 0..10; the union is 30 x 10, scaled to 30 x 20.
    EXPECT_NEAR(signedArea(outline), 600.0, 1e-6);
    const QRectF bounds = outline.boundingRect();
    EXPECT_NEAR(bounds.left(), 0.0, 1e-6);
    EXPECT_NEAR(bounds.right(), 30.0, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 20.0, 1e-6);
    // Must go before the group, which deletes its remaining children; the other order would delete
    // the rectangle twice. The two members go with the group.
    delete decoration;
    delete group;
}

TEST_F(LayoutItemOutlineTest, GroupWithoutMembersHasNoOutline)
{
    LayoutItem* group = fixture.makeGroup({});
    // The group now has a child, so an empty result shows that members are looked for, not
    // children.
    group->showBusyIndicator();
    EXPECT_TRUE(layoutItemOutline(group, true).isEmpty());
    delete group;
}

namespace {

// Each leaf's subpaths mapped to the top-level frame by Qt itself: the
// outline as it is drawn, to compare the drawn outlines with.
void collectDrawn(const LayoutItem* item, QVector<QPolygonF>& rings)
{
    if (!item->isGroup) {
        // The identity transform keeps the subpaths in item coordinates, and mapToScene() then
        // applies the transforms of the item and all its ancestors. It also works for items that
        // are in no scene.
        for (const QPolygonF& subpath : item->path().toSubpathPolygons(QTransform()))
            rings.append(item->mapToScene(subpath));
        return;
    }
    // Depth first in child order. The test compares the rings index by index, so this order is
    // part of what it checks.
    for (const QGraphicsItem* child : item->childItems()) {
        if (child->type() == LayoutItem::Type)
            collectDrawn(static_cast<const LayoutItem*>(child), rings);
    }
}

QPainterPath twoSubpaths()
{
    // The subpaths have three and four points, so rings returned in the wrong order already differ
    // in size.
    QPainterPath path;
    path.addPolygon(QPolygonF({{0, 0}, {40, 0}, {40, 10}}));
    path.addPolygon(QPolygonF({{50, 0}, {60, 5}, {50, 10}, {45, 5}}));
    return path;
}

} // namespace

TEST_F(LayoutItemOutlineTest, DrawnOutlinesFollowEverySubpathAndTransform)
{
    auto* leaf = new LayoutItem(twoSubpaths(), nullptr);
    leaf->setPos(100, 50);
    // Set before turn(), which applies scale and angle together. The negative factor mirrors the
    // leaf, and the nested group below is mirrored in y, so signs have to survive through the
    // levels.
    leaf->shape.scale = QPointF(-2.0, 1.0);
    turn(leaf, 30);

    auto* inner = new LayoutItem(twoSubpaths(), nullptr);
    inner->setPos(5, 7);
    turn(inner, -45);
    LayoutItem* square = fixture.makeItem(QRectF(0, 0, 10, 10));
    LayoutItem* nested = fixture.makeGroup({inner, square});
    nested->setPos(20, 3);
    nested->shape.scale = QPointF(1.0, -0.5);
    turn(nested, 60);
    LayoutItem* plain = fixture.makeItem(QRectF(3, 4, 8, 2));
    LayoutItem* group = fixture.makeGroup({nested, plain});
    group->setPos(-30, 12);
    group->shape.scale = QPointF(1.5, 1.5);
    turn(group, 15);

    for (const LayoutItem* item : {static_cast<const LayoutItem*>(leaf), static_cast<const LayoutItem*>(group)}) {
        QVector<QPolygonF> expected;
        collectDrawn(item, expected);
        const QVector<QPolygonF> drawn = layoutItemDrawnOutlines(item);
        ASSERT_EQ(drawn.size(), expected.size()) << (item == leaf ? "leaf" : "group");
        for (int k = 0; k < drawn.size(); ++k) {
            // The drawn outlines leave out the item's own rotation and position, so both are put
            // back here: first the turn about the item's origin, then the move. The angle is
            // negated to make rotatePolygon() turn the ring the way the item is turned.
            const QPolygonF placed = rotatePolygon(drawn[k], -item->shape.rotation).translated(item->pos());
            ASSERT_EQ(placed.size(), expected[k].size()) << k;
            for (int i = 0; i < placed.size(); ++i) {
                EXPECT_NEAR(placed[i].x(), expected[k][i].x(), 1e-9) << k << ", " << i;
                EXPECT_NEAR(placed[i].y(), expected[k][i].y(), 1e-9) << k << ", " << i;
            }
        }
    }
    // Fixed counts keep the loop above from passing on two equally empty lists. The group has two
    // rings from inner and one each from square and plain.
    EXPECT_EQ(layoutItemDrawnOutlines(leaf).size(), 2);
    EXPECT_EQ(layoutItemDrawnOutlines(group).size(), 4);
    LayoutItem* empty = fixture.makeGroup({});
    EXPECT_TRUE(layoutItemDrawnOutlines(empty).isEmpty());
    delete empty;
    delete leaf;
    delete group;
}

TEST(ItemsBoundingRect, UnitesSceneRectanglesOfTheItems)
{
    testsupport::TestScene fixture;
    EXPECT_TRUE(itemsBoundingRect({}).isNull());
    LayoutItem* a = fixture.makeItem(QRectF(0, 0, 10, 10));
    LayoutItem* b = fixture.makeItem(QRectF(50, 20, 5, 5));
    // The union also spans the gap between the items: the right edge is 50 + 5 and the bottom edge
    // 20 + 5.
    EXPECT_EQ(itemsBoundingRect({a, b}), QRectF(0, 0, 55, 25));
    delete a;
    delete b;
}
