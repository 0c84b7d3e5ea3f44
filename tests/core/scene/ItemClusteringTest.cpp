// Clustering of layout items by containment, overlap and touching, the
// proximity test between two paths, and the groups that clustering dissolves.
#include "scene/ItemClustering.h"

#include "QtPrinters.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

#include <QPen>

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::TestScene;

// A leaf of job 0 drawn without pen, so that its outline is exactly the
// polygon: the polygon's points are item coordinates, `position` bed ones.
LayoutItem* outlineItem(TestScene& f, const QPolygonF& points, QPointF position)
{
    QPainterPath path;
    path.addPolygon(points);
    // Adds the edge back to the first point, as the polygons here are given without repeating it.
    path.closeSubpath();
    LayoutItem* item = f.scene.newLayoutItem(path, -1, [&](LayoutItem* made) {
        made->setPen(Qt::NoPen);
        made->setPos(position);
    });
    f.scene.addItem(item);
    return item;
}

// One corner lies at the origin, so the position passed with the square is its top left corner on
// the bed.
QPolygonF square(double size)
{
    return QPolygonF({{0, 0}, {size, 0}, {size, size}, {0, size}});
}

// Indices of the test's items, cluster by cluster.
using Layout = std::vector<std::vector<int>>;

// Keeps the order of the clusters and of the items within them, so the expected layouts depend on
// both. An item that is not in the list shows up as -1.
Layout layoutOf(const QList<ItemCluster>& clusters, const QList<LayoutItem*>& items)
{
    Layout layout;
    for (const ItemCluster& cluster : clusters) {
        layout.emplace_back();
        for (LayoutItem* item : cluster.items)
            layout.back().push_back(items.indexOf(item));
    }
    return layout;
}

struct Placed {
    QPolygonF points;
    QPointF position;
};

struct ClusterCase {
    const char* name;
    std::vector<Placed> items;
    Layout expected;
};

class Clustering : public ::testing::TestWithParam<ClusterCase> {};

// The items are added in the order of the table, which makes an item's index there the number used
// in the expected layout.
TEST_P(Clustering, SortsItemsIntoClusters)
{
    TestScene f;
    QList<LayoutItem*> items;
    for (const Placed& placed : GetParam().items)
        items.append(outlineItem(f, placed.points, placed.position));
    EXPECT_EQ(layoutOf(f.scene.clusterItems(items), items), GetParam().expected);
}

// Two triangles whose bounding rectangles overlap while their areas stay
// apart: the corner (10, 0) of the first faces the corner (10, gap) of the
// second.
std::vector<Placed> facingCorners(double gap)
{
    return {{QPolygonF({{0, 0}, {10, 0}, {0, 10}}), QPointF(0, 0)},
            {QPolygonF({{10, gap}, {14, 10}, {5, 10}}), QPointF(0, 0)}};
}

// The small square at (15, 15) lies in the triangle's bounds but beyond its long edge x + y = 20,
// and containment in the bounds is enough to join them. The squares sharing the edge x = 10 stay
// apart although their corners coincide, so closeness alone is not enough. In the last case item 0
// overlaps neither of the others, but lies within the union (0, 0) to (18, 18) that they form, so
// clusters have to be compared again after a merge.
INSTANTIATE_TEST_SUITE_P(
    Table, Clustering,
    ::testing::Values(
        ClusterCase{"containedInTheBoundsOnly",
                    {{QPolygonF({{0, 0}, {20, 0}, {0, 20}}), QPointF(0, 0)}, {square(2), QPointF(15, 15)}},
                    {{0, 1}}},
        ClusterCase{"sharedEdgeOnly", {{square(10), QPointF(0, 0)}, {square(10), QPointF(10, 0)}}, {{0}, {1}}},
        ClusterCase{"cornersPointFourApart", facingCorners(0.4), {{0, 1}}},
        ClusterCase{"cornersPointFiveApart", facingCorners(0.5), {{0}, {1}}},
        ClusterCase{"overlappingAreas", {{square(10), QPointF(0, 0)}, {square(10), QPointF(5, 3)}}, {{0, 1}}},
        ClusterCase{"firstAndThirdOverlap",
                    {{square(10), QPointF(0, 0)}, {square(10), QPointF(100, 100)}, {square(10), QPointF(4, 4)}},
                    {{0, 2}, {1}}},
        ClusterCase{"insideTheUnionOfAMergedPair",
                    {{square(4), QPointF(12, 1)}, {square(10), QPointF(0, 0)}, {square(10), QPointF(8, 8)}},
                    {{0, 1, 2}}}),
    [](const ::testing::TestParamInfo<ClusterCase>& info) { return info.param.name; });

// The second square covers 5 to 15 in x and 3 to 13 in y, so the union with the first is 15 wide
// and 13 high.
TEST(ClusterItems, MergedBoundsAreTheUnion)
{
    TestScene f;
    const QList<LayoutItem*> items{outlineItem(f, square(10), QPointF(0, 0)), outlineItem(f, square(10), QPointF(5, 3))};
    const QList<ItemCluster> clusters = f.scene.clusterItems(items);
    ASSERT_EQ(clusters.size(), 1);
    EXPECT_EQ(clusters[0].bounds, QRectF(0, 0, 15, 13));
}

// The group spans both of its members, so taken as a whole it would join the other item too. Once
// it is dissolved, only member, at 50 to 55, overlaps other, at 53 to 58, and apart gets a cluster
// of its own.
TEST(ClusterItems, DissolvesGroupsAndSkipsNull)
{
    TestScene f;
    LayoutItem* apart = outlineItem(f, square(5), QPointF(0, 0));
    LayoutItem* member = outlineItem(f, square(5), QPointF(50, 0));
    LayoutItem* group = f.scene.groupItems({apart, member}, nullptr, -1);
    // Read before clustering, since the group is dissolved there and its pointer must not be used
    // afterwards.
    const int groupId = group->id;
    LayoutItem* other = outlineItem(f, square(5), QPointF(53, 2));

    const QList<ItemCluster> clusters = f.scene.clusterItems({group, nullptr, other});

    EXPECT_EQ(layoutOf(clusters, {apart, member, other}), (Layout{{0}, {1, 2}}));
    PrintJob* job = f.scene.jobs.at(0).get();
    EXPECT_EQ(job->item(groupId), nullptr);
    // The former members hang directly on the bed again, and their positions are bed coordinates
    // as before the grouping.
    EXPECT_EQ(apart->parentItem(), job->bedRect);
    EXPECT_EQ(member->pos(), QPointF(50, 0));
    EXPECT_EQ(clusters[0].bounds, QRectF(0, 0, 5, 5));
}

// The clusters are made by hand with bounds that overlap, so the outlines have to decide. Without
// pens the gap would be 0.6, which is too wide; the strokes take 0.5 off it on either side.
TEST(ClusterItems, PenWidthCountsAsPartOfTheOutline)
{
    TestScene f;
    LayoutItem* left = f.makeItem(QRectF(0, 0, 10, 10), Qt::black, 1.0f);
    LayoutItem* right = f.makeItem(QRectF(10.6, 5, 10, 10), Qt::black, 1.0f);
    f.scene.addItem(left);
    f.scene.addItem(right);
    const ItemCluster a{QRectF(0, 0, 10, 10), {left}};
    const ItemCluster b{QRectF(5, 5, 10, 10), {right}};
    EXPECT_TRUE(itemsOverlap(a, b)) << "strokes half a millimetre wide on each side come within 0.5";
    // Only the item moves while the bounds in b stay the same, so the changed answer must come
    // from the item's outline.
    right->setPos(12, 5);
    EXPECT_FALSE(itemsOverlap(a, b));
}

struct TouchCase {
    const char* name;
    QPointF a;
    QPointF b;
    bool touch;
};

class PathsTouch : public ::testing::TestWithParam<TouchCase> {};

// Only the end of a and the start of b are close; the other two points are far off and can't touch
// anything. The test runs both ways round, because the result must not depend on the order.
TEST_P(PathsTouch, ComparesManhattanDistanceWithHalfAMillimetre)
{
    QPainterPath a(QPointF(-40, 7));
    a.lineTo(GetParam().a);
    QPainterPath b(GetParam().b);
    b.lineTo(60, -9);
    EXPECT_EQ(pathsTouch(a, b), GetParam().touch);
    EXPECT_EQ(pathsTouch(b, a), GetParam().touch);
}

// The limit itself doesn't count as touching: 0.3 + 0.2 = 0.5 is apart, though the straight
// distance is only about 0.36. For (-0.2, -0.2) the sizes add up to 0.4, so the sign of an offset
// makes no difference.
INSTANTIATE_TEST_SUITE_P(Table, PathsTouch,
                         ::testing::Values(TouchCase{"pointFourApart", {0, 0}, {0.3, 0.1}, true},
                                           TouchCase{"pointFiveApart", {0, 0}, {0.3, 0.2}, false},
                                           TouchCase{"sameXFarInY", {0, 0}, {0, 0.6}, false},
                                           TouchCase{"negativeOffsets", {0, 0}, {-0.2, -0.2}, true},
                                           TouchCase{"nanNeverTouches", {qQNaN(), 0}, {0, 0}, false}),
                         [](const ::testing::TestParamInfo<TouchCase>& info) { return info.param.name; });

// The point path holds a single move-to element, while a default path holds none. The empty path
// is tried on both sides.
TEST(PathsTouchEmpty, EmptyPathTouchesNothing)
{
    QPainterPath point(QPointF(0, 0));
    EXPECT_FALSE(pathsTouch(QPainterPath(), point));
    EXPECT_FALSE(pathsTouch(point, QPainterPath()));
}

} // namespace
