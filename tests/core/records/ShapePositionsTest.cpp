// Normalising the child positions of an item description.
#include "records/ShapePositions.h"

#include "records/PrintShape.h"

#include <gtest/gtest.h>

namespace {

// Position and outline are set independently, so a case can choose an outline that does not start
// at its own origin.
PrintShape childAt(QPointF position, std::vector<QPointF> outline)
{
    PrintShape child;
    child.position = position;
    child.outlines = {std::move(outline)};
    return child;
}

} // namespace

// The outline starting at (3, 3) stays there: for a shape without children not even its own
// outline is shifted to the origin.
TEST(NormalizePositions, ShapeWithoutChildrenStaysWhereItIs)
{
    PrintShape shape;
    shape.position = QPointF(50, 50);
    shape.outlines = {{{3, 3}, {4, 4}}};
    normalizePositions(shape);
    EXPECT_EQ(shape.position, QPointF(50, 50));
    EXPECT_EQ(shape.outlines[0], (std::vector<QPointF>{{3, 3}, {4, 4}}));
}

TEST(NormalizePositions, ChildrenBecomeRelativeToTheirCommonMinimum)
{
    PrintShape shape;
    shape.position = QPointF(50, 50);
    shape.outlines = {{{7, 7}}};
    // Both outlines already begin at (0, 0), so the positions alone matter here. The minimum (2,
    // 5) takes x from the second child and y from the first.
    shape.children = {childAt({5, 5}, {{0, 0}, {1, 1}}), childAt({2, 8}, {{0, 0}, {2, 0}})};
    normalizePositions(shape);
    EXPECT_EQ(shape.children[0].position, QPointF(3, 0));
    EXPECT_EQ(shape.children[1].position, QPointF(0, 3));
    // Adding the minimum to the old position would have given (52, 55).
    EXPECT_EQ(shape.position, QPointF(2, 5)) << "replaced, not added";
    EXPECT_EQ(shape.outlines[0], (std::vector<QPointF>{{7, 7}})) << "own outlines stay";
}

// The order matters. The raw positions have the minimum (0, 10), but moving the outlines first
// shifts the children and makes it (-5, 16).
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
