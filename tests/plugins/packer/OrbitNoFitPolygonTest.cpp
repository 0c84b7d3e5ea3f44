// The orbit's worked examples and its steps one by one: contacts, the moves
// they offer, cutting the moves to length, and the inner start search.
#include "OrbitNoFitPolygon.h"

#include "DebugMessageCapture.h"
#include "NfpTestShapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// The tests look for this text in the captured debug output, so it has to follow the wording that
// orbitNoFitPolygon logs.
const QString kFailure = QStringLiteral("Creating NFP failed.");
// Both shapes start at (0, 0), their minimum corner. Loop points are positions of b's first
// vertex, so with this start a loop point equals the shift applied to b.
const QPolygonF kSquare({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
const QPolygonF kStrip({{0, 0}, {100, 0}, {100, 50}, {0, 50}});

// Turns the direction round while vertex 0, the reference point of a loop, stays where it is:
// kSquare becomes (0,0), (0,10), (10,10), (10,0). The polygon must have at least one point,
// because the range starts at begin() + 1.
QPolygonF reversedKeepingFirst(QPolygonF points)
{
    std::reverse(points.begin() + 1, points.end());
    return points;
}

// Compares index by index, so the start point and the direction of the loop count as well as its
// shape. A failed size check leaves just this helper; the calling test goes on.
void expectSameLoop(const QPolygonF& got, const QPolygonF& expected, const char* name)
{
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (int k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x(), expected[k].x(), 1e-12) << name << " point " << k;
        EXPECT_NEAR(got[k].y(), expected[k].y(), 1e-12) << name << " point " << k;
    }
}

} // namespace

TEST(OrbitNoFitPolygon, WorkedExamples)
{
    struct Case {
        const char* name;
        QPolygonF a, b;
        bool inside;
        QPolygonF expected;
    };
    // The sides are 20 long, 10 from a plus 10 from b, and are traced in two steps. The points
    // halfway, such as (-10, 0), belong to the expected result although they lie on a straight
    // line.
    const QPolygonF squaresLoop({{-10, -10}, {-10, 0}, {-10, 10}, {0, 10}, {10, 10}, {10, 0}, {10, -10}, {0, -10}});
    // The room left for b's first vertex: 100 - 10 = 90 across and 50 - 10 = 40 up.
    const QPolygonF stripLoop({{0, 0}, {90, 0}, {90, 40}, {0, 40}});
    const Case cases[] = {
        {"two squares, outside", kSquare, kSquare, false, squaresLoop},
        {"square in a 100 x 50 strip", kStrip, kSquare, true, stripLoop},
        // Clockwise input is turned counter-clockwise first and traces the
        // same loop.
        {"two clockwise squares, outside", reversedKeepingFirst(kSquare), reversedKeepingFirst(kSquare), false,
         squaresLoop},
        {"clockwise square in a clockwise strip", reversedKeepingFirst(kStrip), reversedKeepingFirst(kSquare), true,
         stripLoop},
    };
    for (const Case& c : cases) {
        // The orbit gets its own modifiable copies, so whatever it does to them cannot reach the
        // table or the next case.
        NfpPolygon a{c.a};
        NfpPolygon b{c.b};
        // The capture has to exist before the call, or a failure message would go uncounted.
        DebugMessageCapture capture;
        const QVector<QPolygonF> nfp = orbitNoFitPolygon(a, b, c.inside);
        // Stops the test here, because nfp[0] below needs a loop to be there.
        ASSERT_EQ(nfp.size(), 1) << c.name;
        expectSameLoop(nfp[0], c.expected, c.name);
        EXPECT_EQ(capture.count(kFailure), 0) << c.name;
    }
}

TEST(OrbitNoFitPolygon, FailuresGiveTheMessageAndNothing)
{
    struct Case {
        const char* name;
        QPolygonF a, b;
        bool inside;
    };
    // The first two rows lack a third vertex. The last two have enough vertices but no start
    // position inside a; the FindNfpStart test checks that step alone with the same shapes.
    const Case cases[] = {
        {"a with two vertices", (QPolygonF() << QPointF(0, 0) << QPointF(10, 0)), kSquare, false},
        {"b with two vertices", kSquare, (QPolygonF() << QPointF(0, 0) << QPointF(10, 0)), true},
        {"b equal to a, inside", kStrip, kStrip, true},
        {"b larger than a, inside", kSquare, kStrip, true},
    };
    for (const Case& c : cases) {
        // Non-zero offsets show that these failures do not depend on polygons placed at the
        // origin.
        NfpPolygon a{c.a, 3, 4};
        NfpPolygon b{c.b, 5, 6};
        DebugMessageCapture capture;
        EXPECT_TRUE(orbitNoFitPolygon(a, b, c.inside).isEmpty()) << c.name;
        EXPECT_EQ(capture.count(kFailure), 1) << c.name;
    }
}

// A call refused for its vertex count must leave both polygons where they were, including b, which
// is valid itself. The check therefore has to come before anything that moves them.
TEST(OrbitNoFitPolygon, TooFewVerticesLeaveTheOffsetsAlone)
{
    NfpPolygon a{(QPolygonF() << QPointF(0, 0) << QPointF(10, 0)), 3, 4};
    NfpPolygon b{kSquare, 5, 6};
    DebugMessageCapture capture;
    orbitNoFitPolygon(a, b, false);
    EXPECT_EQ(a.offset(), QPointF(3, 4));
    EXPECT_EQ(b.offset(), QPointF(5, 6));
}

namespace {

// b sits on a's top edge: its vertex 1 lies inside that edge, its vertex 2
// coincides with a's corner (10, 10), and a's corner (0, 10) lies inside b's
// first edge.
const NfpPolygon kSquareBelow{kSquare};
// The extra point (5, 10) splits the straight bottom side into edges from -5 to 5 and from 5 to
// 10. That gives one pose with all three kinds of contact.
const NfpPolygon kLidOnTop{QPolygonF({{-5, 10}, {5, 10}, {10, 10}, {10, 20}, {-5, 20}})};

// The order of the vectors matters here. EXPECT_DOUBLE_EQ allows a few units in the last place and
// takes 0 and -0 as equal, so the sign of a zero component does not fail a comparison.
void expectPoints(const QVector<QPointF>& got, const QVector<QPointF>& expected, const char* name)
{
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (int k = 0; k < got.size(); ++k) {
        EXPECT_DOUBLE_EQ(got[k].x(), expected[k].x()) << name << " vector " << k;
        EXPECT_DOUBLE_EQ(got[k].y(), expected[k].y()) << name << " vector " << k;
    }
}

} // namespace

// The order is part of the contract, since translationVectors lists its moves contact by contact.
// The shared corner (10, 10) also ends two edges of a and two of b, yet it must give just the
// vertex contact.
TEST(TouchingContacts, OneContactPerVertexPairInOrder)
{
    const QVector<NfpContact> contacts = touchingContacts(kSquareBelow, kLidOnTop);
    ASSERT_EQ(contacts.size(), 3);
    // Index 3 of a ends its top edge, which runs from (10, 10) to (0, 10). Index 1 of b ends its
    // first edge, from (-5, 10) to (5, 10).
    const NfpContact expected[] = {
        {VertexOfBOnEdgeOfA, 3, 1}, // the edge's end vertex is named
        {VertexOnVertex, 2, 2},
        {VertexOfAOnEdgeOfB, 3, 1},
    };
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(contacts[k].type, expected[k].type) << "contact " << k;
        EXPECT_EQ(contacts[k].indexA, expected[k].indexA) << "contact " << k;
        EXPECT_EQ(contacts[k].indexB, expected[k].indexB) << "contact " << k;
    }
}

TEST(TouchingContacts, ReadTheOffsets)
{
    NfpPolygon moved = kLidOnTop;
    // Lifts the lid to y = 10.5, clear of the square, without touching its points.
    moved.offsetY = 0.5;
    EXPECT_TRUE(touchingContacts(kSquareBelow, moved).isEmpty());
    moved.offsetY = 0;
    // The points go up by 0.5 and the offset down by 0.5, so the lid is back at y = 10. Contacts
    // must come from the sum of both; 0.5 is exact in binary, so no rounding gets in the way.
    moved.points.translate(0, 0.5);
    moved.offsetY = -0.5;
    EXPECT_EQ(touchingContacts(kSquareBelow, moved).size(), 3);
}

// Repeated moves stay in the list: (0, -10) comes once from a's edge and once from b's. Moves that
// lead into a stay as well, because cutting them is left to chooseTranslation.
TEST(TranslationVectors, EdgesAtEachContact)
{
    const QVector<QPointF> vectors = translationVectors(kSquareBelow, kLidOnTop, touchingContacts(kSquareBelow, kLidOnTop));
    expectPoints(vectors,
                 {// b's vertex on a's edge: towards both ends of that edge
                  {-5, 0}, {5, 0},
                  // shared vertex: a's two edges, then b's two edges reversed
                  {0, -10}, {-10, 0}, {5, 0}, {0, -10},
                  // a's vertex on b's edge: bring either end of b's edge to it
                  {-5, 0}, {5, 0}},
                 "lid on the square");
}

TEST(ChooseTranslation, CutsMovesToTheFreeDistance)
{
    const NfpPolygon a{kSquare};
    // b covers x from 15 to 25, which leaves a gap of 5 to a's right edge at x = 10. The rows of
    // the table share this position.
    const NfpPolygon b{kSquare, 15, 0};
    struct Case {
        const char* name;
        QVector<QPointF> vectors;
        QPointF previous;
        QVector<QPointF> expected;
    };
    // Stands for "no step made yet"; with it no move is dropped as a step back.
    const QPointF firstStep(-kNfpNone, -kNfpNone);
    // A move keeps its direction and gets the smaller of its own length and the free distance:
    // (-20, 0) is cut to (-5, 0), while (-2, 0) stays. Going back is judged by direction, not
    // length, so (-20, 0) is dropped after (5, 0).
    const Case cases[] = {
        {"cut at a's right edge, free upwards, zero dropped", {{-20, 0}, {0, 0}, {0, 5}}, firstStep,
         {{-5, 0}, {0, 5}}},
        {"shorter than the gap", {{-2, 0}}, firstStep, {{-2, 0}}},
        {"back the way b came", {{-20, 0}, {0, 5}}, QPointF(5, 0), {{0, 5}}},
        {"straight back after moving down", {{-20, 0}, {0, 5}}, QPointF(0, -3), {{-5, 0}}},
        {"a turn is no back-track", {{-20, 0}, {0, 5}}, QPointF(0, 3), {{-5, 0}, {0, 5}}},
        {"into a with the edges touching", {{-1, 0}}, firstStep, {{-1, 0}}},
    };
    for (const Case& c : cases)
        expectPoints(chooseTranslation(a, b, c.vectors, c.previous), c.expected, c.name);

    // With no gap the move (-1, 0) is cut to (0, 0) and stays in the list, unlike a vector that is
    // zero from the start. Sliding up along the shared edge is not hindered.
    const NfpPolygon touching{kSquare, 10, 0};
    expectPoints(chooseTranslation(a, touching, {{-1, 0}, {0, 3}}, firstStep), {{0, 0}, {0, 3}},
                 "touching edges stop a move into a at once");
}

TEST(SlideDistance, IgnoresShortEdgesAndNegativeDistances)
{
    const NfpPolygon a{kSquare};
    // A sliver 0.05 wide poking out of b's left side towards a: too short
    // in both directions to stop anything.
    const NfpPolygon spiked{QPolygonF({{15, 0}, {25, 0}, {25, 10}, {15, 10}, {15, 5.05}, {14.95, 5}, {15, 4.95}})};
    // The spike's tip at x = 14.95 would give 4.95 if its edges counted. The remaining left side
    // at x = 15 gives 5.
    EXPECT_DOUBLE_EQ(slideDistance(a, spiked, {-1, 0}, true), 5.0);
    // Moving away from a: the only hits lie behind b.
    const NfpPolygon b{kSquare, 15, 0};
    EXPECT_EQ(slideDistance(a, b, {1, 0}, true), kNfpNone);
    // With negative values allowed the smallest one wins: b's right edge at x = 25 would have to
    // go back 25 to reach a's left edge at x = 0.
    EXPECT_DOUBLE_EQ(slideDistance(a, b, {1, 0}, false), -25.0);
}

TEST(SegmentSlideDistance, EdgePairs)
{
    struct Case {
        const char* name;
        // The edge p-q is fixed and r-s moves along d. The expected value is the way to the first
        // meeting, negative when it lies behind and kNfpNone when they do not meet.
        QPointF p, q, r, s, d;
        double expected;
    };
    const Case cases[] = {
        {"parallel edges facing", {0, 0}, {0, 10}, {5, 2}, {5, 8}, {-1, 0}, 5},
        {"moving away: the hit lies behind", {0, 0}, {0, 10}, {5, 2}, {5, 8}, {1, 0}, -5},
        {"ranges only graze", {0, 0}, {0, 10}, {5, 10}, {5, 20}, {-1, 0}, kNfpNone},
        {"ranges miss", {0, 0}, {0, 10}, {5, 11}, {5, 20}, {-1, 0}, kNfpNone},
        {"fixed end meets the moving edge", {0, 0}, {-10, 5}, {5, -5}, {5, 5}, {-1, 0}, 5},
        {"moving end meets the fixed edge", {0, -10}, {0, 10}, {5, 0}, {10, 5}, {-1, 0}, 5},
        // a's top edge runs right to left, b's bottom edge left to right on it.
        {"collinear, facing, moving into the fixed edge", {10, 0}, {0, 0}, {0, 0}, {10, 0}, {0, -1}, 0},
        {"collinear, facing, moving apart", {10, 0}, {0, 0}, {0, 0}, {10, 0}, {0, 1}, kNfpNone},
        {"collinear, sliding along", {10, 0}, {0, 0}, {5, 0}, {15, 0}, {1, 0}, kNfpNone},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(segmentSlideDistance(c.p, c.q, c.r, c.s, c.d), c.expected) << c.name;
}

TEST(FindNfpStart, FirstTrialAndSlidingTrials)
{
    struct Case {
        const char* name;
        QPolygonF a, b;
        std::optional<QPointF> expected;
    };
    const Case cases[] = {
        {"square in the strip: the first trial fits", kStrip, kSquare, QPointF(0, 0)},
        {"b equal to a: no room anywhere", kStrip, kStrip, std::nullopt},
        {"b larger than a", kSquare, kStrip, std::nullopt},
    };
    for (const Case& c : cases) {
        NfpPolygon a{c.a};
        NfpPolygon b{c.b};
        const std::optional<QPointF> start = findNfpStart(a, b);
        // Comparing has_value first makes it valid to read c.expected in the block below whenever
        // a start was found.
        ASSERT_EQ(start.has_value(), c.expected.has_value()) << c.name;
        if (start) {
            EXPECT_DOUBLE_EQ(start->x(), c.expected->x()) << c.name;
            EXPECT_DOUBLE_EQ(start->y(), c.expected->y()) << c.name;
        }
    }
}

namespace {

// The slide distance written the plain way: every edge pair through the
// pairwise test. The orbit's own version must agree bit for bit.
double plainSlideDistance(const NfpPolygon& a, const NfpPolygon& b, QPointF v, bool ignoreNegative)
{
    // Scaling to length 1 makes t a distance: (-3, 0) and (-1, 0) give the same result.
    const QPointF d = nfpUnit(v);
    // Both extents must be below 0.1, so an edge 0.05 wide and 5 high still counts.
    const auto isShort = [](QPointF from, QPointF to) {
        return std::fabs(to.x() - from.x()) < 0.1 && std::fabs(to.y() - from.y()) < 0.1;
    };
    double best = kNfpNone;
    for (int j = 0; j < b.size(); ++j) {
        for (int i = 0; i < a.size(); ++i) {
            // In the last round i + 1 equals size(), which asks for the closing edge back to the
            // first vertex.
            if (isShort(a.vertex(i), a.vertex(i + 1)) || isShort(b.vertex(j), b.vertex(j + 1)))
                continue;
            const double t = segmentSlideDistance(a.vertex(i), a.vertex(i + 1), b.vertex(j), b.vertex(j + 1), d);
            // A value just below zero, such as -1e-9, is rounding at a contact and counts even
            // when negatives are ignored. Without this a touching edge could be passed over.
            if (t != kNfpNone && t < best && (!ignoreNegative || t > 0 || std::fabs(t) < 1e-8))
                best = t;
        }
    }
    return best;
}

bool sameBits(double x, double y)
{
    // Comparing the bytes tells 0.0 from -0.0, which == would not.
    return std::memcmp(&x, &y, sizeof(double)) == 0;
}

} // namespace

TEST(SlideDistance, SameAsThePlainPairwiseLoop)
{
    // The fixed seed makes the pairs repeatable, so a reported pair number can be found again.
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> cell(-4, 4);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    int compared = 0;
    int hits = 0;
    for (int k = 0; k < 200; ++k) {
        // Grid shapes at grid offsets touch and run flush all the time;
        // stars give the general case.
        const bool grid = k % 2 == 0;
        const NfpPolygon a{grid ? nfpshapes::randomOrthogonal(rng, 4) : nfpshapes::randomStar(rng, 9, 40)};
        NfpPolygon b{grid ? nfpshapes::randomOrthogonal(rng, 3) : nfpshapes::randomStar(rng, 7, 20)};
        // x is drawn before y; swapping these lines would change the pairs that follow.
        b.offsetX = grid ? cell(rng) * 10.0 : cell(rng) * 7.3;
        b.offsetY = grid ? cell(rng) * 10.0 : cell(rng) * 7.3;
        const double turn = angle(rng);
        // The axis directions run along flush grid edges, the lengths 2 and 3 test the scaling,
        // and the last direction is a random one.
        const QPointF directions[] = {{1, 0}, {0, -1}, {-3, 0}, {0, 2}, {1, 1}, {std::cos(turn), std::sin(turn)}};
        for (const QPointF& v : directions) {
            for (const bool ignoreNegative : {true, false}) {
                const double expected = plainSlideDistance(a, b, v, ignoreNegative);
                const double got = slideDistance(a, b, v, ignoreNegative);
                EXPECT_TRUE(sameBits(got, expected)) << "pair " << k << " direction (" << v.x() << ", " << v.y()
                                                     << "): " << got << " instead of " << expected;
                ++compared;
                hits += expected != kNfpNone ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(compared, 200 * 6 * 2);
    // Two versions that both answer kNfpNone agree without showing much, so more than 600 of the
    // 2400 comparisons must involve a real meeting.
    EXPECT_GT(hits, compared / 4) << "too few pairs ever meet to compare anything";
}
