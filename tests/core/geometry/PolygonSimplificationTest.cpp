// Cleaning, convex hull and simplification by level. The worked cases pin the
// exact points; random outlines are checked against Clipper for containment.
#include "geometry/PolygonSimplification.h"

#include "geometry/PolygonBasics.h"
#include "geometry/PolygonBoolean.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

namespace {

// Follows an outline through three stages that build on each other: cleaning, the convex hull as a
// list of indices, and simplification by level, which goes from the cleaned outline or the hull
// back towards the full shape. Worked cases fix which points are kept and in what order. Random
// outlines then check properties that must hold for any input of their kind, such as orientation,
// enclosure and area. The random engines have fixed seeds, so a failing trial can be run again.
constexpr double kPi = 3.14159265358979323846;

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// (0, 0), (10, 0), then a corner at (10, 0) turning by `degrees`, then a far
// point: whether (10, 0) survives tells whether that turn alone is kept.
QPolygonF singleTurn(double degrees)
{
    const double a = degrees * kPi / 180.0;
    // The third point lies 10 away from the corner in the turned direction, so the outline bends
    // there by exactly the given angle, while the other corners are far too sharp to be dropped.
    return polygon({{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}, {0, 30}});
}

// Points on a circle of radius 50, one every `stepDegrees`, counter-clockwise.
QPolygonF arc(int count, double stepDegrees)
{
    // The arc is left open: 30 points at 1 degree cover 0 to 29 degrees, and the closing edge is a
    // long chord.
    QPolygonF points;
    for (int i = 0; i < count; ++i) {
        const double a = i * stepDegrees * kPi / 180.0;
        points.append(QPointF(50 * std::cos(a), 50 * std::sin(a)));
    }
    return points;
}

// Index 3, the point (5, 5), is the inner corner of the notch; the hull tests expect it to be
// missing and the refinement tests expect it back.
const QPolygonF kLShape = polygon({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}});

} // namespace

TEST(CleanPolygon, DropsStraightAndClosePoints)
{
    struct Case {
        const char* name;
        QPolygonF input;
        QPolygonF expected;
    };
    // The two single turns lie on either side of a limit of 0.001 on 1 - cos: 2.5626 degrees gives
    // about 0.00100003 and is kept, 2.5 degrees gives about 0.00095 and is dropped. The point
    // (0.1, 0.05) is 0.11 from the last kept one and goes, while a last point 0.14 from the first
    // stays. Reversing a negative outline puts its old last point first, so index 0 of the result
    // need not be the input's first point.
    const Case cases[] = {
        {"straight point dropped", polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}}),
         polygon({{0, 0}, {10, 0}, {10, 10}})},
        {"repeated first point not appended", polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
         polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}})},
        {"point within 0.2 of the last kept dropped", polygon({{0, 0}, {0.1, 0.05}, {10, 0}, {10, 10}}),
         polygon({{0, 0}, {10, 0}, {10, 10}})},
        {"zero-length edge keeps its first end", polygon({{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}}),
         polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}})},
        {"negative orientation reversed", polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}),
         polygon({{10, 0}, {10, 10}, {0, 10}, {0, 0}})},
        {"two points unchanged", polygon({{0, 0}, {0, 0.1}}), polygon({{0, 0}, {0, 0.1}})},
        {"empty unchanged", QPolygonF(), QPolygonF()},
        {"last point kept even when close", polygon({{0, 0}, {10, 0}, {10, 10}, {0.1, 0.1}}),
         polygon({{0, 0}, {10, 0}, {10, 10}, {0.1, 0.1}})},
        {"turn of 2.5626 degrees kept alone", singleTurn(2.5626),
         polygon({{0, 0}, {10, 0}, singleTurn(2.5626)[2], {0, 30}})},
        {"turn of 2.5 degrees dropped alone", singleTurn(2.5), polygon({{0, 0}, singleTurn(2.5)[2], {0, 30}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanPolygon(c.input), c.expected) << c.name;
}

TEST(CleanPolygon, SmallTurnsAddUpUntilTheyCount)
{
    // Each 1 degree turn adds 1 − cos 1° ≈ 0.000152: the seventh in a row
    // brings the sum past 0.001, so every seventh point is kept.
    const QPolygonF input = arc(30, 1.0);
    const QPolygonF cleaned = cleanPolygon(input);
    // The sum starts again after each kept point, which keeps the gaps at seven. Index 29 is one
    // step after 28 and is there because the last point is kept regardless of its turn.
    const QPolygonF expected = pointsAtIndices(input, {0, 7, 14, 21, 28, 29});
    EXPECT_EQ(cleaned, expected);
}

TEST(CleanPolygon, ResultIsNeverNegativelyOriented)
{
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> coordinate(-20, 20);
    for (int trial = 0; trial < 200; ++trial) {
        QPolygonF input;
        // Gives 3 to 11 points in random order, so many of these outlines cross themselves and
        // either orientation occurs.
        for (int i = 0; i < 3 + trial % 9; ++i)
            input.append(QPointF(coordinate(engine), coordinate(engine)));
        const QPolygonF cleaned = cleanPolygon(input);
        ASSERT_FALSE(cleaned.isEmpty()) << trial;
        // Zero is allowed because cleaning may leave an outline without area.
        EXPECT_GE(signedArea(cleaned), 0.0) << trial;
        // Looks for the first input point anywhere in the result, since a reversal moves it away
        // from index 0.
        EXPECT_TRUE(cleaned.contains(input[0])) << trial;
    }
}

TEST(ConvexHull, WalksFromTheLeftmostPoint)
{
    struct Case {
        const char* name;
        QPolygonF input;
        QList<int> hull;
    };
    // The result holds indices into the input, starting at the smallest x, with ties going to the
    // lower index: in the equal x case points 0 and 2 both have x = 0, so the walk starts at 0 and
    // goes on to 2, 1 and 3. Where a point occurs twice, the hull lists one of its indices, as in
    // {2, 0, 3}, which leaves out index 1.
    const Case cases[] = {
        {"square", polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {0, 1, 2, 3}},
        {"first in index order wins on a line", polygon({{5, 0}, {0, 0}, {10, 0}, {5, 5}}), {1, 0, 3}},
        {"leftmost of equal x is the lowest index", polygon({{0, 10}, {10, 0}, {0, 0}, {10, 10}}), {0, 2, 1, 3}},
        {"L shape leaves out the notch", kLShape, {0, 1, 2, 4, 5}},
        {"single point", polygon({{3, 4}}), {0}},
        {"empty", QPolygonF(), {}},
        // Without the repeat check this walk never returns to its start.
        {"out and back along a line", polygon({{5, 0}, {10, 0}, {0, 0}}), {2, 0, 1}},
        {"repeated point", polygon({{1, 0}, {1, 0}, {0, 0}, {0, 1}}), {2, 0, 3}},
        {"repeated start", polygon({{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}), {0, 2, 3, 4}},
        {"repeat of the last vertex", polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 4}}), {0, 1, 2, 3}},
        {"every point the same", polygon({{2, 2}, {2, 2}, {2, 2}}), {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convexHull(c.input), c.hull) << c.name;
}

TEST(ConvexHull, EnclosesEveryPointOfRandomClouds)
{
    std::mt19937 engine(11);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    for (int trial = 0; trial < 300; ++trial) {
        QPolygonF cloud;
        for (int i = 0; i < 3 + trial % 40; ++i)
            cloud.append(QPointF(coordinate(engine), coordinate(engine)));
        const QList<int> hull = convexHull(cloud);
        ASSERT_GE(hull.size(), 3) << trial;
        // Each point can appear once at most, so a longer list would mean that the walk had passed
        // its start.
        ASSERT_LE(hull.size(), cloud.size()) << trial;
        for (int c = 0; c < hull.size(); ++c) {
            const QPointF a = cloud[hull[c]];
            // The modulo joins the last hull point to the first, so the closing edge is checked as
            // well.
            const QPointF b = cloud[hull[(c + 1) % hull.size()]];
            for (const QPointF& p : cloud) {
                // Cross product of the edge with the vector to p, positive when p lies to the
                // left: for a = (0, 0), b = (10, 0) and p = (5, 5) it is 10 * 5 - 0 * 5 = 50. On a
                // counter-clockwise hull no point may lie to the right of an edge; the small
                // negative bound allows for rounding.
                const double side = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
                EXPECT_GE(side, -1e-9) << "trial " << trial << ", edge " << c;
            }
        }
    }
}

TEST(SimplifyPolygon, LevelsFromCleaningToRefinedHull)
{
    struct Case {
        const char* name;
        QPolygonF input;
        int level;
        QPolygonF expected;
    };
    const QPolygonF triangle = polygon({{0, 0}, {10, 0}, {0, 10}});
    const QPolygonF lHull = pointsAtIndices(kLShape, {0, 1, 2, 4, 5});
    // Level 0 only cleans, level 1 and anything negative give the hull, and each level above 1
    // allows one more refinement pass. INT_MIN and INT_MAX would expose overflow in arithmetic on
    // the level, and the huge levels also show that refinement ends when no point is left to put
    // back. The zero-area outline comes back in hull order, the {2, 0, 1} of the convex hull
    // cases.
    const Case cases[] = {
        {"level 0 cleans", polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}}), 0, polygon({{0, 0}, {10, 0}, {10, 10}})},
        {"L shape at level 1 is its hull", kLShape, 1, lHull},
        {"negative level is the hull", kLShape, -3, lHull},
        {"lowest level is the hull", kLShape, INT_MIN, lHull},
        {"L shape at level 2 is itself", kLShape, 2, kLShape},
        {"L shape at a huge level is itself", kLShape, INT_MAX, kLShape},
        {"triangle at level 0", triangle, 0, triangle},
        {"triangle at level 1", triangle, 1, triangle},
        {"triangle at level 5", triangle, 5, triangle},
        {"two points at level 0", polygon({{0, 0}, {1, 1}}), 0, polygon({{0, 0}, {1, 1}})},
        {"two points at level 3", polygon({{0, 0}, {1, 1}}), 3, polygon({{0, 0}, {1, 1}})},
        {"zero-area outline ends", polygon({{5, 0}, {10, 0}, {0, 0}}), 1000, polygon({{0, 0}, {5, 0}, {10, 0}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(simplifyPolygon(c.input, c.level), c.expected) << c.name;
}

TEST(SimplifyPolygon, RefinementPutsBackOnePointPerEdgeAndPass)
{
    // A comb: the hull runs along the tops of the teeth and hides two
    // notches; each pass puts back the deepest remaining point of each notch.
    const QPolygonF comb = polygon({{0, 0}, {30, 0}, {30, 20}, {25, 20}, {22, 10}, {20, 5}, {18, 10},
                                    {15, 20}, {10, 20}, {5, 10}, {0, 20}});
    EXPECT_EQ(simplifyPolygon(comb, 1), pointsAtIndices(comb, {0, 1, 2, 3, 7, 8, 10}));
    // The hull edge from 3 to 7 hides points 4, 5 and 6, of which 5 at (20, 5) is deepest, 15
    // below the edge; the edge from 8 to 10 hides only 9. Level 2 therefore adds 5 and 9, and
    // level 3 adds 4 and 6 on the two new edges beside 5.
    EXPECT_EQ(simplifyPolygon(comb, 2), pointsAtIndices(comb, {0, 1, 2, 3, 5, 7, 8, 9, 10}));
    EXPECT_EQ(simplifyPolygon(comb, 3), comb);
    // Nothing is hidden any more after level 3, so a further level must change nothing.
    EXPECT_EQ(simplifyPolygon(comb, 4), comb);
}

TEST(SimplifyPolygon, EveryLevelStillCoversTheOutline)
{
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> radius(3, 10);
    std::uniform_real_distribution<double> jitter(0, 1);
    for (int trial = 0; trial < 60; ++trial) {
        const int count = 8 + trial;
        QPolygonF star;
        for (int i = 0; i < count; ++i) {
            // The jitter shifts a point by less than 0.8 of a step, so the angles keep rising and
            // the outline runs counter-clockwise without crossing itself.
            const double a = (i + 0.8 * jitter(engine)) * 2 * kPi / count;
            const double r = radius(engine);
            star.append(QPointF(r * std::cos(a), r * std::sin(a)));
        }
        // Coverage is measured against the cleaned outline, because cleaning drops points and can
        // itself move the edge slightly.
        const QPolygonF cleaned = cleanPolygon(star);
        // Starts from level 1, the hull, so the first pass of the loop compares that level with
        // itself.
        double previousArea = signedArea(simplifyPolygon(star, 1));
        for (int level = 1; level <= 8; ++level) {
            const QPolygonF simplified = simplifyPolygon(star, level);
            double uncovered = 0.0;
            // Whatever is left after subtracting the simplified shape sticks out of it; absolute
            // values keep pieces of opposite sign from cancelling.
            for (const QPolygonF& piece : subtractPolygons({cleaned}, {simplified}))
                uncovered += std::abs(signedArea(piece));
            // Not compared with zero, since conversion to whole Clipper units can leave thin
            // slivers along shared edges.
            EXPECT_LT(uncovered, 1e-6) << "trial " << trial << ", level " << level;
            const double area = signedArea(simplified);
            // Putting points back cuts into the hull, so the area may only shrink as the level
            // rises, and the next check keeps it from falling below the cleaned outline.
            EXPECT_LE(area, previousArea + 1e-9) << "trial " << trial << ", level " << level;
            EXPECT_GE(area, signedArea(cleaned) - 1e-9) << "trial " << trial << ", level " << level;
            previousArea = area;
        }
    }
}
