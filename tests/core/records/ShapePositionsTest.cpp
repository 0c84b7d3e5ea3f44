// Normalising the child positions of an item description, and lifting a
// child's placement through its parent's.
#include "records/ShapePositions.h"

#include "PlacedPoints.h"
#include "records/PrintShape.h"

#include <gtest/gtest.h>

namespace {

// Rotation and scale stay at their defaults, so a child's points are simply its outline plus its
// position.
PrintShape childAt(QPointF position, std::vector<QPointF> outline)
{
    PrintShape child;
    child.position = position;
    child.outlines = {std::move(outline)};
    return child;
}

} // namespace

// The outline starts at (3, 3) and still isn't moved to the origin: the outlines that get
// normalised are those of children, not the shape's own.
TEST(NormalizePositions, ShapeWithoutChildrenStaysWhereItIs)
{
    PrintShape shape;
    shape.position = QPointF(50, 50);
    shape.outlines = {{{3, 3}, {4, 4}}};
    normalizePositions(shape);
    EXPECT_EQ(shape.position, QPointF(50, 50));
    EXPECT_EQ(shape.outlines[0], (std::vector<QPointF>{{3, 3}, {4, 4}}));
}

// The minimum is taken per axis: x = 2 from the second child and y = 5 from the first. Taking (2,
// 5) off (5, 5) and (2, 8) leaves (3, 0) and (0, 3).
TEST(NormalizePositions, ChildrenBecomeRelativeToTheirCommonMinimum)
{
    PrintShape shape;
    shape.position = QPointF(50, 50);
    shape.outlines = {{{7, 7}}};
    shape.children = {childAt({5, 5}, {{0, 0}, {1, 1}}), childAt({2, 8}, {{0, 0}, {2, 0}})};
    normalizePositions(shape);
    EXPECT_EQ(shape.children[0].position, QPointF(3, 0));
    EXPECT_EQ(shape.children[1].position, QPointF(0, 3));
    EXPECT_EQ(shape.position, QPointF(2, 5)) << "replaced, not added";
    EXPECT_EQ(shape.outlines[0], (std::vector<QPointF>{{7, 7}})) << "own outlines stay";
}

// The order matters. The minimum of the positions as given would be (0, 10), which ignores where
// the outlines really start. After the outlines have moved, taking off (-5, 16) gives 14 + 5 = 19
// for the first child's x and 25 - 16 = 9 for the second child's y.
TEST(NormalizePositions, ChildOutlinesMoveToTheirOriginFirst)
{
    PrintShape shape;
    shape.children = {childAt({10, 10}, {{4, 6}, {8, 9}}), childAt({0, 30}, {{-5, -5}, {0, 0}})};
    normalizePositions(shape);
    // Children normalised to (14, 16) and (-5, 25); their minimum is (-5, 16).
    EXPECT_EQ(shape.children[0].outlines[0], (std::vector<QPointF>{{0, 0}, {4, 3}}));
    EXPECT_EQ(shape.children[1].outlines[0], (std::vector<QPointF>{{0, 0}, {5, 5}}));
    EXPECT_EQ(shape.children[0].position, QPointF(19, 0));
    EXPECT_EQ(shape.children[1].position, QPointF(0, 9));
    EXPECT_EQ(shape.position, QPointF(-5, 16));
}

namespace {

PrintShape placement(QPointF position, float rotation, QPointF scale)
{
    PrintShape shape;
    shape.position = position;
    shape.rotation = rotation;
    shape.scale = scale;
    return shape;
}

} // namespace

// Lifting a child out of its parent keeps its points where they were,
// wherever a scale and a rotation can hold the combined placement.
TEST(LiftPlacement, KeepsTheChildWhereItWas)
{
    // An uneven parent scale on a child turned by an odd angle would shear it, and one scale with
    // one rotation can't express that. The uneven parents here therefore hold children turned by 0
    // or 180 degrees, and the child turned by 20 has a parent scaled evenly.
    const struct {
        const char* name;
        PrintShape outer;
        PrintShape inner;
    } rows[] = {
        {"plain_parent", placement({0, 0}, 0.0f, {1, 1}), placement({100, 50}, 45.0f, {2, 1})},
        {"placed_parent", placement({30, 40}, 90.0f, {2, 2}), placement({7, 7}, 0.0f, {1, 1})},
        {"both_turned_even_scale", placement({30, 40}, 30.0f, {1.5, 1.5}), placement({5, 3}, 20.0f, {2, 1})},
        {"mirrored_parent_unturned_child", placement({-10, 5}, 60.0f, {-1, 3}), placement({4, -2}, 0.0f, {0.5, 1})},
        {"half_turned_child_in_uneven_parent", placement({1, 2}, 10.0f, {2, 0.5}), placement({3, 4}, 180.0f, {1, 1})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // liftPlacement rewrites its second argument, so it works on a copy and row.inner stays
        // available for the comparison.
        PrintShape lifted = row.inner;
        liftPlacement(row.outer, lifted);
        for (const QPointF p : {QPointF(0, 0), QPointF(40, 0), QPointF(40, 10), QPointF(-3, 7)}) {
            // The old place goes through both placements, the child's first and then the parent's;
            // the new one goes through the lifted placement alone. The point (0, 0) tests the
            // position by itself, the others also show rotation and scale.
            const QPointF was = placedInParent(row.outer, placedInParent(row.inner, p));
            const QPointF is = placedInParent(lifted, p);
            EXPECT_NEAR(is.x(), was.x(), 1e-4) << p.x() << ", " << p.y();
            EXPECT_NEAR(is.y(), was.y(), 1e-4) << p.x() << ", " << p.y();
        }
    }
}
