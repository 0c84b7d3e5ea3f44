// Part outlines after growing, the initial order and the random draws.
#include "NestPart.h"
#include "PartOrder.h"

#include "NfpTestShapes.h"

#include "geometry/PolygonBasics.h"

#include <gtest/gtest.h>

using namespace nfpshapes;

// The outline is grown by minDist on all sides and the result is judged by its area. Rows cover
// what can go wrong on the way: no area to start with, a part that vanishes, a slot that closes
// and outlines that cross themselves.
TEST(GrownPartOutline, LargestRingOrNothing)
{
    struct Row {
        const char* name;
        QPolygonF outline;
        double minDist;
        double expectedArea; // 0: no outline
    };
    // Growing by 1 adds 2 to each side: 12 x 12 = 144. Corners stay sharp, because rounded ones
    // would give about 143.1, which is outside the tolerance of 0.144.
    const Row rows[] = {
        {"square grown by 1", rectangle(10, 10), 1.0, 144.0},
        {"square at distance 0", rectangle(10, 10), 0.0, 100.0},
        {"a straight line", QPolygonF() << QPointF(0, 0) << QPointF(10, 0), 0.0, 0.0},
        {"three points on a line", QPolygonF({{0, 0}, {5, 0}, {10, 0}}), 0.0, 0.0},
        {"thin part erased by shrinking", rectangle(10, 0.5), -0.5, 0.0},
        // The U's slot (2 wide) closes when grown by 1.5: the outer ring
        // is taken, whatever Clipper lists first.
        {"slot closed by growing", uShape(30, 30, 14, 2, 10), 1.5, 33.0 * 33.0},
        // An open zig-zag read as a closed outline crosses itself: two
        // triangles, both covered by their hull (0,0) (40,0) (60,10) (20,10).
        {"self-crossing zig-zag", QPolygonF({{0, 0}, {20, 10}, {40, 0}, {60, 10}}), 0.0, 400.0},
        // Two separate squares (members of a group run together) are both
        // covered: the hull of (0,0)-(10,10) and (20,0)-(30,10).
        {"two separate squares", QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {20, 0}, {30, 0}, {30, 10},
                                            {20, 10}, {20, 0}}),
         0.0, 300.0},
    };
    for (const Row& row : rows) {
        const QPolygonF grown = grownPartOutline(row.outline, row.minDist);
        // The exact comparison is fine because 0 is written in the table as a marker and not
        // computed.
        if (row.expectedArea == 0) {
            EXPECT_TRUE(grown.isEmpty()) << row.name;
            continue;
        }
        // The ring must also run in the direction that gives a positive signed area, not just have
        // the right size.
        EXPECT_GT(signedArea(grown), 0) << row.name;
        EXPECT_NEAR(signedArea(grown), row.expectedArea, 1e-3 * row.expectedArea) << row.name;
    }
}

namespace {

// Makes squares from side lengths. Area grows with a positive side, so sorting by area and by side
// gives the same order. Ids count from 1 in input order and show later where a part went.
QVector<NestPart> partsOfAreas(const QVector<double>& sides)
{
    QVector<NestPart> parts;
    for (int k = 0; k < sides.size(); ++k)
        parts.append(NestPart(rectangle(sides[k], sides[k]), k + 1, 0.0));
    return parts;
}

QVector<int> ids(const QVector<NestPart>& parts)
{
    QVector<int> result;
    for (const NestPart& part : parts)
        result << part.itemId;
    return result;
}

} // namespace

TEST(OrderParts, ByValue)
{
    struct Row {
        const char* name;
        int order;
        QVector<int> expected;
    };
    // The sides 2, 5, 1, 3 give ids 1 to 4 the areas 4, 25, 1 and 9, so largest first is 2, 4, 1,
    // 3.
    const Row rows[] = {
        {"largest first", PartOrderLargestFirst, {2, 4, 1, 3}},
        {"smallest first", PartOrderSmallestFirst, {3, 1, 4, 2}},
        {"unknown value keeps the order", 7, {1, 2, 3, 4}},
        {"negative value keeps the order", -1, {1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        // orderParts reorders in place, so each row needs a fresh list.
        QVector<NestPart> parts = partsOfAreas({2, 5, 1, 3});
        std::mt19937 engine(1);
        orderParts(parts, row.order, engine);
        EXPECT_EQ(ids(parts), row.expected) << row.name;
    }
}

TEST(OrderParts, ShuffleUsesTheEngineAndKeepsEveryPart)
{
    QVector<NestPart> parts = partsOfAreas({1, 2, 3, 4, 5, 6});
    std::mt19937 engine(42);
    orderParts(parts, PartOrderRandom, engine);
    // Sorting the ids shows that no part was lost or doubled, without fixing which order the
    // shuffle gives.
    QVector<int> sorted = ids(parts);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QVector<int>{1, 2, 3, 4, 5, 6}));

    QVector<NestPart> again = partsOfAreas({1, 2, 3, 4, 5, 6});
    // The same seed must give the same order, or a run could not be repeated.
    std::mt19937 same(42);
    orderParts(again, PartOrderRandom, same);
    EXPECT_EQ(ids(again), ids(parts));

    QVector<NestPart> one = partsOfAreas({1});
    std::mt19937 untouched(5);
    std::mt19937 reference(5);
    orderParts(one, PartOrderRandom, untouched);
    // If ordering one part had used up a value, the next values of the two engines would differ.
    EXPECT_EQ(untouched(), reference()) << "a single part draws nothing";
}

TEST(RandomDraws, RotationAndIndexRanges)
{
    std::mt19937 engine(7);
    std::mt19937 copy(7);
    // The copy yields the same 32-bit values as the engine. They are drawn in separate statements
    // because their order matters: the first is the low half.
    const double x1 = copy();
    const double x2 = copy();
    // Two draws form one 64-bit number, x1 + x2 * 2^32, which is divided by 2^64 and scaled to
    // degrees. With x1 = 0 and x2 = 2^31 the result is 180.
    EXPECT_DOUBLE_EQ(drawRotationDegrees(engine), 360.0 * (x1 + x2 * 4294967296.0) / 18446744073709551616.0);
    for (int k = 0; k < 1000; ++k) {
        const double rotation = drawRotationDegrees(engine);
        EXPECT_GE(rotation, 0.0);
        EXPECT_LT(rotation, 360.0);
        // Both ends are allowed, so an argument of 4 gives five possible values, 0 to 4.
        const int index = drawIndex(engine, 4);
        EXPECT_GE(index, 0);
        EXPECT_LE(index, 4);
    }
}
