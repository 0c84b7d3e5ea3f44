// Item records: defaults, shapes from polygons, normalising outlines and deep
// copies.
#include "records/PrintShape.h"

#include "PlacedPoints.h"

#include <gtest/gtest.h>

namespace {

// Gives a braced list its vector type. The parentheses of the call also keep its commas together
// inside the EXPECT macros, which would otherwise split the list into several arguments.
std::vector<QPointF> points(std::initializer_list<QPointF> list)
{
    return std::vector<QPointF>(list);
}

} // namespace

TEST(PrintSettings, DefaultsAreTheNewItemSettings)
{
    const PrintSettings settings;
    EXPECT_EQ(settings.extraValue, 1.0);
    EXPECT_EQ(settings.frequency, 1600.0);
    EXPECT_EQ(settings.power, 10.0);
    EXPECT_EQ(settings.speed, 10.0);
    // One check for three flags: the expression is false only when none of them is set.
    EXPECT_FALSE(settings.rasterize || settings.alsoCut || settings.invertColors);
    EXPECT_EQ(settings.rasterizationMode, 0);
    EXPECT_EQ(settings.ditheringMode, 0);
    EXPECT_EQ(settings.textureFilter, 0);
}

// The shape is default-initialised, so a field without an initialiser of its own could hold
// anything here. A scale of 0 would collapse the shape to a point, hence 1 on both axes.
TEST(PrintShape, DefaultGivesEveryFieldAValue)
{
    const PrintShape shape;
    EXPECT_EQ(shape.id, -1);
    EXPECT_EQ(shape.position, QPointF(0, 0));
    EXPECT_EQ(shape.rotation, 0.0f);
    EXPECT_EQ(shape.scale, QPointF(1, 1));
    EXPECT_FALSE(shape.color.isValid());
    EXPECT_EQ(shape.penWidth, 1.0f);
    EXPECT_TRUE(shape.outlines.empty());
    // isNull is stricter than isEmpty: a string that was set to "" is empty but not null.
    EXPECT_TRUE(shape.imageUri.isNull());
    EXPECT_FALSE(shape.hasSettings);
    // The settings hold their defaults even while hasSettings is false, so reading them without
    // looking at the flag gives defined values.
    EXPECT_EQ(shape.settings.frequency, PrintSettings{}.frequency);
    EXPECT_TRUE(shape.children.empty());
}

TEST(ShapeFromPolygon, ClosesOpenPolygons)
{
    struct Case {
        const char* name;
        QPolygonF input;
        std::vector<QPointF> outline;
    };
    // The ends count as equal up to the tolerance of Qt's own point comparison. A last point 1e-13
    // from the first leaves three points, one 1e-11 away gets a fourth. The number of points shows
    // the difference even though the points themselves are compared with that same tolerance.
    const Case cases[] = {
        {"open triangle is closed", QPolygonF({{0, 0}, {10, 0}, {10, 10}}),
         points({{0, 0}, {10, 0}, {10, 10}, {0, 0}})},
        {"closed polygon is kept", QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 0}}),
         points({{0, 0}, {10, 0}, {10, 10}, {0, 0}})},
        {"ends within 1e-12 count as equal", QPolygonF({{0, 0}, {10, 0}, {1e-13, 0}}),
         points({{0, 0}, {10, 0}, {1e-13, 0}})},
        {"ends 1e-11 apart are closed", QPolygonF({{0, 0}, {10, 0}, {0, 1e-11}}),
         points({{0, 0}, {10, 0}, {0, 1e-11}, {0, 0}})},
        {"empty polygon gives one empty outline", QPolygonF(), {}},
    };
    for (const Case& c : cases) {
        const PrintShape shape = shapeFromPolygon(c.input, Qt::red);
        // ASSERT, because the next line reads outlines[0]. The empty polygon must also give one
        // outline, not none.
        ASSERT_EQ(shape.outlines.size(), 1u) << c.name;
        EXPECT_EQ(shape.outlines[0], c.outline) << c.name;
        EXPECT_EQ(shape.color, QColor(Qt::red)) << c.name;
        EXPECT_EQ(shape.penWidth, 1.0f) << c.name;
        EXPECT_EQ(shape.id, -1) << c.name;
        EXPECT_FALSE(shape.hasSettings) << c.name;
        EXPECT_TRUE(shape.imageUri.isEmpty()) << c.name;
        EXPECT_TRUE(shape.children.empty()) << c.name;
    }
}

// The smallest x and y are 5 and 7. They are taken off the points and added to the position, so
// (5, 7) at (100, 100) becomes (0, 0) at (105, 107). With no rotation and a scale of 1 the shift
// is added as it is.
TEST(NormalizeOutlines, MovesOutlinesToOriginAndPositionWithThem)
{
    PrintShape shape;
    shape.position = QPointF(100, 100);
    shape.outlines = {points({{5, 7}, {15, 7}, {15, 17}})};
    normalizeOutlines(shape);
    EXPECT_EQ(shape.outlines[0], points({{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(shape.position, QPointF(105, 107));
}

// Normalising keeps every outline point where it was in the parent: the
// position moves by the outline shift as the shape's scale and rotation map
// it.
TEST(NormalizeOutlines, KeepsTheOutlinesWhereTheyAreInTheParent)
{
    // The common minimum of both outlines is (15, 25). In the mirrored row, x counts backwards, so
    // the position has to go from (100, 100) to (85, 125); adding the plain shift would give (115,
    // 125) and move the shape.
    const struct {
        const char* name;
        float rotation;
        QPointF scale;
    } rows[] = {{"plain", 0.0f, {1, 1}},
                {"turned_30", 30.0f, {1, 1}},
                {"mirrored", 0.0f, {-1, 1}},
                {"turned_and_scaled_unevenly", -45.0f, {2, 0.5}},
                {"turned_and_mirrored", 120.0f, {1, -3}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PrintShape shape;
        shape.position = QPointF(100, 100);
        shape.rotation = row.rotation;
        shape.scale = row.scale;
        shape.outlines = {points({{15, 25}, {55, 25}, {55, 35}, {15, 35}}), points({{20, 28}, {30, 30}})};
        // Normalising changes the shape in place, so the old placement has to be copied first.
        const PrintShape before = shape;
        normalizeOutlines(shape);
        // The first point is the minimum on both axes and has to land on the origin. Without this
        // check, a function that changes nothing would pass the comparison below.
        EXPECT_EQ(shape.outlines[0].front(), QPointF(0, 0));
        for (std::size_t k = 0; k < shape.outlines.size(); ++k) {
            for (std::size_t j = 0; j < shape.outlines[k].size(); ++j) {
                const QPointF was = placedInParent(before, before.outlines[k][j]);
                const QPointF is = placedInParent(shape, shape.outlines[k][j]);
                EXPECT_NEAR(is.x(), was.x(), 1e-9) << "outline " << k << ", point " << j;
                EXPECT_NEAR(is.y(), was.y(), 1e-9) << "outline " << k << ", point " << j;
            }
        }
    }
}

// x and y take their minimum separately, here 5 from the first outline and -4 from the second, so
// neither outline needs a point at the common corner. If the child counted, its (-100, -100) would
// set the shift instead.
TEST(NormalizeOutlines, UsesMinimumOverAllOutlinesButNotChildren)
{
    PrintShape shape;
    shape.outlines = {points({{5, 20}}), points({{30, -4}})};
    PrintShape child;
    child.outlines = {points({{-100, -100}})};
    shape.children.push_back(child);
    normalizeOutlines(shape);
    EXPECT_EQ(shape.outlines[0], points({{0, 24}}));
    EXPECT_EQ(shape.outlines[1], points({{25, 0}}));
    EXPECT_EQ(shape.position, QPointF(5, -4));
    EXPECT_EQ(shape.children[0].outlines[0], points({{-100, -100}}));
}

// Without points there is no minimum to shift by, and the position must stay. That holds for a
// shape with no outlines as well as for one with two empty outlines. The child's point (1, 1) must
// not stand in for the missing ones.
TEST(NormalizeOutlines, ShapeWithoutOutlinePointsIsUnchanged)
{
    PrintShape withChildren;
    withChildren.position = QPointF(3, 4);
    withChildren.children.resize(2);
    withChildren.children[0].outlines = {points({{1, 1}})};
    normalizeOutlines(withChildren);
    EXPECT_EQ(withChildren.position, QPointF(3, 4));
    EXPECT_EQ(withChildren.children[0].outlines[0], points({{1, 1}}));

    PrintShape emptyOutlines;
    emptyOutlines.position = QPointF(3, 4);
    emptyOutlines.outlines.resize(2);
    normalizeOutlines(emptyOutlines);
    EXPECT_EQ(emptyOutlines.position, QPointF(3, 4));
}

// The changes are made two levels down, since a copy that shared its grandchildren would still
// look right at the top. Copy construction and assignment are tested separately.
TEST(PrintShape, CopiesAreDeep)
{
    PrintShape source;
    source.children.resize(1);
    source.children[0].children.resize(1);
    source.children[0].children[0].outlines = {points({{1, 2}})};
    source.children[0].children[0].imageUri = "file:/a.png";

    PrintShape copy = source;
    copy.children[0].children[0].outlines[0][0] = QPointF(9, 9);
    copy.children[0].children[0].imageUri = "file:/b.png";
    EXPECT_EQ(source.children[0].children[0].outlines[0][0], QPointF(1, 2));
    EXPECT_EQ(source.children[0].children[0].imageUri, "file:/a.png");

    PrintShape assigned;
    assigned = source;
    assigned.children[0].children[0].outlines.clear();
    EXPECT_EQ(source.children[0].children[0].outlines.size(), 1u);

    // The moved shape must carry the changed value (9, 9), not the source's (1, 2). copy is not
    // read after this.
    PrintShape moved = std::move(copy);
    EXPECT_EQ(moved.children[0].children[0].outlines[0][0], QPointF(9, 9));
}
