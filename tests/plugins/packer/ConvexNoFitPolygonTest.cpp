// The convex edge merge against the orbit it stands in for: the same loop,
// vertex for vertex, on random convex pairs.
#include "ConvexNoFitPolygon.h"
#include "OrbitNoFitPolygon.h"

#include "DebugMessageCapture.h"
#include "NfpTestShapes.h"

#include <gtest/gtest.h>

using namespace nfpshapes;

// Compares convexOuterNfp with orbitNoFitPolygon on random convex pairs, then pins down the inputs
// the merge must decline and the convexity test. An empty result means that the merge declines a
// pair, so it is skipped, not failed. Where there is a loop, the start vertex and direction must
// match too, since vertices are compared index by index.
TEST(ConvexNoFitPolygon, SameLoopAsTheOrbitOnRandomConvexPairs)
{
    // A fixed seed repeats the same pairs on every run of a build, so a reported pair number can
    // be looked up again.
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> vertices(3, 40);
    std::uniform_real_distribution<double> radius(5, 80);
    std::uniform_real_distribution<double> place(-100, 100);
    int merged = 0;
    for (int k = 0; k < 300; ++k) {
        QPolygonF a = randomConvex(rng, vertices(rng), radius(rng), QPointF(place(rng), place(rng)));
        QPolygonF b = randomConvex(rng, vertices(rng), radius(rng), QPointF(place(rng), place(rng)));
        // The two reversals overlap to cover each mix: pair 0 reverses neither, pair 1 only b,
        // pair 2 only a and pair 7 both.
        if (k % 3 == 1)
            b = reversedKeepingFirst(b);
        if (k % 5 == 2)
            a = reversedKeepingFirst(a);
        const std::optional<QPolygonF> loop = convexOuterNfp(a, b);
        if (!loop)
            continue;
        ++merged;
        NfpPolygon fixed{a};
        NfpPolygon moving{b};
        const QVector<QPolygonF> orbit = orbitNoFitPolygon(fixed, moving, false);
        ASSERT_EQ(orbit.size(), 1) << "pair " << k;
        ASSERT_EQ(loop->size(), orbit[0].size()) << "pair " << k;
        for (int v = 0; v < loop->size(); ++v) {
            EXPECT_NEAR((*loop)[v].x(), orbit[0][v].x(), 1e-9) << "pair " << k << " vertex " << v;
            EXPECT_NEAR((*loop)[v].y(), orbit[0][v].y(), 1e-9) << "pair " << k << " vertex " << v;
        }
    }
    // Without this floor, a merge that declined every pair would pass by skipping all 300.
    EXPECT_GT(merged, 250);
}

TEST(ConvexNoFitPolygon, RefusesWhatItCannotReproduce)
{
    struct Case {
        const char* name;
        QPolygonF a, b;
    };
    const Case cases[] = {
        {"two squares: parallel sides", rectangle(10, 10), rectangle(5, 5)},
        {"concave a", uShape(30, 30, 10, 10, 10), QPolygonF({{0, 0}, {4, 1}, {1, 5}})},
        {"collinear point", QPolygonF({{0, 0}, {5, 0}, {10, 0}, {5, 8}}), QPolygonF({{0, 0}, {4, 1}, {1, 5}})},
        {"two vertices", QPolygonF() << QPointF(0, 0) << QPointF(5, 0), QPolygonF({{0, 0}, {4, 1}, {1, 5}})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(convexOuterNfp(c.a, c.b).has_value()) << c.name;
}

TEST(ConvexNoFitPolygon, StrictConvexity)
{
    EXPECT_TRUE(isStrictlyConvex(QPolygonF({{0, 0}, {4, 1}, {1, 5}})));
    EXPECT_TRUE(isStrictlyConvex(reversedKeepingFirst(QPolygonF({{0, 0}, {4, 1}, {3, 4}, {1, 5}}))));
    EXPECT_FALSE(isStrictlyConvex(QPolygonF({{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}})));
    // A pentagram turns one way at every vertex but winds twice.
    QPolygonF pentagram;
    // Each step turns 144 degrees, so five steps make 720 degrees, two full turns.
    for (int k = 0; k < 5; ++k)
        pentagram << QPointF(std::cos(k * 4 * M_PI / 5), std::sin(k * 4 * M_PI / 5));
    EXPECT_FALSE(isStrictlyConvex(pentagram));
}
