// Inner-fit rectangle of a part in a rectangular bin.
#include "RectInnerFitPolygon.h"

#include <gtest/gtest.h>

namespace {

// Three corners are enough: the expected results fill the whole box from (0, 0) to (100, 50), so
// the bounding box counts, not the triangle these points draw.
const QPolygonF kBinCorners({{0, 0}, {100, 0}, {100, 50}});

} // namespace

// The first vertex keeps its offset from the part's box minimum while that box slides inside the
// bin's box. In the last row the vertex (105, 203) lies 0 and 3 from the minimum (105, 200) of a 5
// x 10 box, so x runs from -20 to 30 - 5 = 25 and y from 5 + 3 = 8 to 25 - 10 + 3 = 18.
TEST(RectInnerFitPolygon, PositionsOfTheFirstVertex)
{
    struct Case {
        const char* name;
        QPolygonF bin;
        QPolygonF part;
        // Compared point by point, so the start corner and direction count: minimum corner first,
        // then counter-clockwise. Four points are expected even where the rectangle shrinks to a
        // line or a point.
        QPolygonF expected;
    };
    const Case cases[] = {
        {"square at the box's minimum corner", kBinCorners, QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
         QPolygonF({{0, 0}, {90, 0}, {90, 40}, {0, 40}})},
        {"first vertex at the box's far corner", kBinCorners, QPolygonF({{10, 10}, {0, 10}, {0, 0}, {10, 0}}),
         QPolygonF({{10, 10}, {100, 10}, {100, 50}, {10, 50}})},
        {"part exactly as wide as the bin", kBinCorners, QPolygonF({{0, 0}, {100, 0}, {100, 10}, {0, 10}}),
         QPolygonF({{0, 0}, {0, 0}, {0, 40}, {0, 40}})},
        // A 100 x 50 part turned by 180 degrees: sin 180° is 1.2e-16.
        {"part as large as the bin, turned", kBinCorners,
         QPolygonF({{100, 50 + 1.2e-14}, {0, 50 + 1.2e-14}, {0, 0}, {100, 0}}),
         QPolygonF({{100, 50 + 1.2e-14}, {100, 50 + 1.2e-14}, {100, 50 + 1.2e-14}, {100, 50 + 1.2e-14}})},
        {"bin and part away from the origin", QPolygonF({{-20, 5}, {30, 5}, {30, 25}, {-20, 25}}),
         QPolygonF({{105, 203}, {110, 200}, {110, 210}}),
         QPolygonF({{-20, 8}, {25, 8}, {25, 18}, {-20, 18}})},
    };
    for (const Case& c : cases) {
        const QVector<QPolygonF> fit = rectInnerFitPolygon(NfpPolygon{c.bin}, NfpPolygon{c.part});
        ASSERT_EQ(fit.size(), 1) << c.name;
        ASSERT_EQ(fit[0].size(), 4) << c.name;
        for (int k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(fit[0][k].x(), c.expected[k].x()) << c.name << " point " << k;
            EXPECT_DOUBLE_EQ(fit[0][k].y(), c.expected[k].y()) << c.name << " point " << k;
        }
    }
}

TEST(RectInnerFitPolygon, IgnoresOffsets)
{
    // Neither pair of offsets is zero, so adding either one would shift the rectangle away from
    // the expected (0, 0) to (90, 40).
    const NfpPolygon bin{kBinCorners, 500, -300};
    const NfpPolygon part{QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), -7, 9};
    const QVector<QPolygonF> fit = rectInnerFitPolygon(bin, part);
    ASSERT_EQ(fit.size(), 1);
    EXPECT_EQ(fit[0], QPolygonF({{0, 0}, {90, 0}, {90, 40}, {0, 40}}));
}

TEST(RectInnerFitPolygon, EmptyWhenThePartDoesNotFit)
{
    struct Case {
        const char* name;
        QPolygonF part;
    };
    // An excess of 1e-9 is already too much, while the turned part above, too tall by about 1e-14,
    // still fits: the tolerance has to lie between the two.
    const Case cases[] = {
        {"wider by 1e-9", QPolygonF({{0, 0}, {100 + 1e-9, 0}, {100 + 1e-9, 10}, {0, 10}})},
        {"taller", QPolygonF({{0, 0}, {10, 0}, {10, 51}, {0, 51}})},
        {"no points", QPolygonF()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(rectInnerFitPolygon(NfpPolygon{kBinCorners}, NfpPolygon{c.part}).isEmpty()) << c.name;
    EXPECT_TRUE(rectInnerFitPolygon(NfpPolygon{}, NfpPolygon{QPolygonF({{0, 0}, {1, 0}, {1, 1}})}).isEmpty());
}
