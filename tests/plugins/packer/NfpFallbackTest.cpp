// No-fit polygons where the orbit refuses a pair: the refusal of a loop that
// slips through a corridor, the Minkowski regions that stand in for it, and
// the cache's choice of method.
#include "MinkowskiNoFitPolygon.h"
#include "NfpCache.h"
#include "OrbitNoFitPolygon.h"

#include "DebugMessageCapture.h"
#include "NfpOracle.h"
#include "NfpTestShapes.h"

#include "geometry/PolygonBasics.h"

#include <gtest/gtest.h>

using namespace nfporacle;
using namespace nfpshapes;

namespace {

// Two chambers joined by a corridor exactly as wide as the part.
const QPolygonF kChambers({{3, 29}, {-8, 29}, {-8, 18}, {3, 18}, {3, 20}, {6, 20}, {6, 18}, {17, 18}, {17, 29},
                           {6, 29}, {6, 27}, {3, 27}});
const QPolygonF kClockwiseSquare7({{0, 0}, {0, 7}, {7, 7}, {7, 0}});

double regionArea(const QVector<QPolygonF>& region)
{
    double area = 0;
    for (const QPolygonF& ring : region)
        area += signedArea(ring);
    return area;
}

NfpTask taskFor(const QPolygonF& a, const QPolygonF& b, bool inside)
{
    NfpTask task;
    task.stationary = NestPart(a, inside ? -1 : 1, 0.0);
    task.orbiting = NestPart(b, 2, 0.0);
    task.key = {task.stationary.itemId, 2, inside, 0.0, 0.0};
    return task;
}

} // namespace

TEST(NfpFallback, CorridorLoopIsRefused)
{
    NfpPolygon a{kChambers};
    NfpPolygon b{kClockwiseSquare7};
    DebugMessageCapture capture;
    EXPECT_TRUE(orbitNoFitPolygon(a, b, true).isEmpty());
    EXPECT_EQ(capture.count("Creating NFP failed."), 1);
}

TEST(NfpFallback, CorridorRegionFromMinkowski)
{
    DebugMessageCapture quiet;
    const QVector<QPolygonF> region = computeNfp(taskFor(kChambers, kClockwiseSquare7, true));
    EXPECT_NEAR(regionArea(region), 32.0, 1e-6);
    // Wherever the region puts the part, the part stays in the bin.
    for (const QPolygonF& ring : region) {
        for (const QPointF& p : ring)
            EXPECT_LT(outsideArea(kChambers, kClockwiseSquare7, p - kClockwiseSquare7[0], 1e-3), 1e-9) << p.x();
    }
    EXPECT_GT(outsideArea(kChambers, kClockwiseSquare7, QPointF(0, 22), 1e-3), 1.0);
}

TEST(NfpFallback, OuterRegionMatchesClipper)
{
    const QPolygonF u = uShape(30, 30, 10, 10, 10);
    const QPolygonF square = rectangle(10, 10);
    const QVector<QPolygonF> region = minkowskiOuterNfp(u, square);
    ASSERT_EQ(region.size(), 1);
    EXPECT_NEAR(regionArea(region), minkowskiOuterArea(u, square), 1e-3);
}

TEST(NfpFallback, SlackKeepsAnExactSlotOpen)
{
    // The square's first vertex on the slot of the U, exactly as wide as the
    // square: touching, so not inside the region, which the union alone
    // would fill.
    const QPolygonF u = uShape(30, 30, 10, 10, 10);
    const QPolygonF square = rectangle(10, 10);
    const auto inside = [](const QVector<QPolygonF>& region, QPointF p) {
        int rings = 0;
        for (const QPolygonF& ring : region)
            rings += ring.containsPoint(p, Qt::OddEvenFill) ? 1 : 0;
        return rings % 2 == 1;
    };
    const QVector<QPolygonF> closed = minkowskiOuterNfp(u, square);
    const QVector<QPolygonF> open = minkowskiOuterNfp(u, square, 0.00002);
    for (const QPointF p : {QPointF(10, 10.5), QPointF(10, 15), QPointF(10, 25)}) {
        EXPECT_TRUE(inside(closed, p)) << p.y();
        EXPECT_FALSE(inside(open, p)) << p.y();
    }
    // Beside the slot the region is the same but for the slack.
    for (const QPointF p : {QPointF(9.9, 15), QPointF(10.1, 15), QPointF(0, 0)})
        EXPECT_TRUE(inside(open, p)) << p.x();
    EXPECT_NEAR(regionArea(open), regionArea(closed), 0.01);
}

TEST(NfpFallback, OuterRegionKeepsPocketsAsHoles)
{
    // A 20 x 20 cavity behind an opening 2 wide: a 10 x 10 square fits in the
    // cavity but cannot get there.
    const QPolygonF pocket({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 21}, {10, 21}, {10, 30}, {30, 30}, {30, 10},
                            {10, 10}, {10, 19}, {0, 19}});
    const QVector<QPolygonF> region = minkowskiOuterNfp(pocket, rectangle(10, 10));
    int holes = 0;
    for (const QPolygonF& ring : region) {
        if (signedArea(ring) < 0) {
            ++holes;
            EXPECT_NEAR(signedArea(ring), -100.0, 1e-6);
        }
    }
    EXPECT_EQ(holes, 1);
    EXPECT_NEAR(regionArea(region), 50.0 * 50.0 - 100.0, 1e-6);
}

TEST(NfpFallback, ExactFitsInsideGiveNothing)
{
    EXPECT_TRUE(minkowskiInnerNfp(rectangle(100, 10), rectangle(100, 10)).isEmpty());
    EXPECT_TRUE(minkowskiInnerNfp(rectangle(10, 10), rectangle(20, 5)).isEmpty());
    EXPECT_NEAR(regionArea(minkowskiInnerNfp(rectangle(100, 50), rectangle(10, 10))), 90.0 * 40.0, 1e-6);
}

TEST(NfpFallback, DegenerateInputsGiveNothing)
{
    const QPolygonF line = QPolygonF() << QPointF(0, 0) << QPointF(10, 0);
    EXPECT_TRUE(minkowskiOuterNfp(line, rectangle(5, 5)).isEmpty());
    EXPECT_TRUE(minkowskiInnerNfp(rectangle(5, 5), line).isEmpty());
}

TEST(NfpFallback, StarPairsMatchClipper)
{
    std::mt19937 rng(77);
    for (int k = 0; k < 40; ++k) {
        const QPolygonF a = randomStar(rng, 9, 40);
        const QPolygonF b = randomStar(rng, 7, 20, QPointF(100, 0));
        const QVector<QPolygonF> region = minkowskiOuterNfp(a, b);
        double outer = 0;
        for (const QPolygonF& ring : region)
            outer = std::max(outer, signedArea(ring));
        EXPECT_NEAR(outer, minkowskiOuterArea(a, b), 1e-6 * outer) << "pair " << k;
    }
}
