// The orbit against independent judges on many seeded random pairs: convex
// pairs must give exactly the Minkowski difference; concave, star-shaped and
// orthogonal pairs (exact fits included) must give loops along which the
// parts touch without overlapping, outside which they never overlap, and
// inside which (for inner loops) the part stays in the bin. A pair may fail,
// but only with the failure message and an empty result.
#include "OrbitNoFitPolygon.h"

#include "DebugMessageCapture.h"
#include "NfpOracle.h"
#include "NfpTestShapes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace nfporacle;
using namespace nfpshapes;

namespace {

// Positions this far from a loop are clearly on one side of it.
constexpr double kSampleMarginMm = 1e-3;
// Touching parts are shrunk by this much before their overlap is measured,
// which absorbs the truncation to Clipper units.
constexpr double kShrinkMm = 1e-3;
// The widest gap that still counts as contact at a loop vertex. It is measured on the outlines as
// they are, not shrunk, so it can be much tighter than kShrinkMm.
constexpr double kTouchMm = 1e-6;
// Twelve steps with both ends included give 13 x 13 = 169 sample positions per loop.
constexpr int kSamplesPerSide = 12;

// a stays in place and is the bin when inside is set; b is the part that moves. b[0] is the point
// whose positions form the loop, so b must not be empty.
struct Pair {
    std::string name;
    QPolygonF a;
    QPolygonF b;
    bool inside;
};

// Seventeen significant digits are enough to read a double back unchanged, so a reported pair can
// be replayed exactly.
QString describe(const QPolygonF& polygon)
{
    QString text;
    for (const QPointF& p : polygon)
        text += QStringLiteral("(%1, %2) ").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
    return text;
}

std::string describe(const Pair& pair)
{
    std::ostringstream text;
    text << pair.name << (pair.inside ? " inside" : " outside") << "\n  A: " << describe(pair.a).toStdString()
         << "\n  B: " << describe(pair.b).toStdString();
    return text.str();
}

struct Outcome {
    QVector<QPolygonF> nfp;
    int failureMessages = 0;
};

// The orbit runs on copies, which leaves the pair as it was for the report and the geometric
// checks. The capture is opened just before the call and belongs to it alone, so its count is this
// pair's.
Outcome orbit(const Pair& pair)
{
    NfpPolygon a{pair.a};
    NfpPolygon b{pair.b};
    DebugMessageCapture capture;
    Outcome outcome;
    outcome.nfp = orbitNoFitPolygon(a, b, pair.inside);
    outcome.failureMessages = capture.count(QStringLiteral("Creating NFP failed."));
    return outcome;
}

// The margin goes on at both sides: a margin of 5 makes the rectangle 10 wider and 10 higher.
QRectF grown(QRectF rect, double margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

// What is wrong with a traced loop; empty when nothing is.
std::string loopProblem(const Pair& pair, const QPolygonF& loop)
{
    // A loop holds positions of b's first vertex, while the judges want a shift. With b[0] at (3,
    // 4), the loop point (13, 4) means a shift of (10, 0).
    const QPointF first = pair.b[0];
    for (int k = 0; k < loop.size(); ++k) {
        const QPointF shift = loop[k] - first;
        // The measure depends on the kind of loop: the area of b that sticks out of the bin, or
        // the area it shares with a.
        const double trespass = pair.inside ? outsideArea(pair.a, pair.b, shift, kShrinkMm)
                                            : overlapArea(pair.a, pair.b, shift, kShrinkMm);
        if (trespass > 0)
            return "the parts overlap at loop vertex " + std::to_string(k);
        // Being free of overlap is not enough, since a loop drawn too far out would pass that
        // test. Contact pins the vertices from the other side.
        if (outlineDistance(pair.a, pair.b, shift) > kTouchMm)
            return "the parts do not touch at loop vertex " + std::to_string(k);
    }

    // Growing the box by 5 gives samples beyond the loop too, even where the loop is as wide as
    // its box.
    const QRectF area = grown(loop.boundingRect(), 5);
    for (int row = 0; row <= kSamplesPerSide; ++row) {
        for (int column = 0; column <= kSamplesPerSide; ++column) {
            const QPointF p(area.left() + area.width() * column / kSamplesPerSide,
                            area.top() + area.height() * row / kSamplesPerSide);
            // Close to the loop rounding can decide the side, so such a sample proves nothing.
            if (distanceToRing(p, loop) <= kSampleMarginMm)
                continue;
            const int location = locate(p, loop);
            // Positions inside an outer loop are not judged, because concave shapes can have free
            // pockets there. In the same way a bin can have a second free region outside an inner
            // loop. No shrink is passed, as the samples keep clear of the loop.
            if (!pair.inside && location == 0 && overlapArea(pair.a, pair.b, p - first) > 0)
                return "the parts overlap at a position outside the loop";
            if (pair.inside && location == 1 && outsideArea(pair.a, pair.b, p - first) > 0)
                return "the part leaves the bin at a position inside the loop";
        }
    }

    if (!pair.inside) {
        const double expected = minkowskiOuterArea(pair.a, pair.b);
        // The tolerance is relative: an expected area of 10000 allows a difference of 0.1. Samples
        // can miss a small error between them, but the area covers the whole loop.
        if (std::fabs(ringArea(loop) - expected) > 1e-5 * expected)
            return "the loop's area " + std::to_string(ringArea(loop)) + " differs from the Minkowski area "
                + std::to_string(expected);
    }
    return {};
}

// Checks every pair; a pair may fail only with one message and no result.
struct Tally {
    // Counts the pairs that gave a result, including those found wrong afterwards, so traced and
    // failed add up to the number of pairs.
    int traced = 0;
    int failed = 0;
    std::vector<std::string> problems;
};

// Runs each pair and sorts it into traced or failed. mustSucceed decides whether a properly
// reported failure is itself a problem. A pair adds at most one entry to problems.
Tally judge(const std::vector<Pair>& pairs, bool mustSucceed)
{
    Tally tally;
    for (const Pair& pair : pairs) {
        const Outcome outcome = orbit(pair);
        if (outcome.nfp.isEmpty()) {
            ++tally.failed;
            // The message count is tested first, because a silent failure is wrong whatever
            // mustSucceed says.
            if (outcome.failureMessages != 1)
                tally.problems.push_back(describe(pair) + "\n  failed without exactly one message");
            else if (mustSucceed)
                tally.problems.push_back(describe(pair) + "\n  failed");
            continue;
        }
        ++tally.traced;
        // A loop that comes with a failure message is as wrong as two loops. Neither is handed to
        // loopProblem, which judges a single loop.
        if (outcome.nfp.size() != 1 || outcome.failureMessages != 0) {
            tally.problems.push_back(describe(pair) + "\n  not exactly one loop without messages");
            continue;
        }
        const std::string problem = loopProblem(pair, outcome.nfp[0]);
        if (!problem.empty())
            tally.problems.push_back(describe(pair) + "\n  loop: " + describe(outcome.nfp[0]).toStdString()
                                     + "\n  " + problem);
    }
    return tally;
}

void expectNoProblems(const Tally& tally)
{
    // Five full descriptions keep the log readable; the check below still reports the total.
    for (size_t k = 0; k < std::min<size_t>(tally.problems.size(), 5); ++k)
        ADD_FAILURE() << tally.problems[k];
    EXPECT_TRUE(tally.problems.empty()) << tally.problems.size() << " problems";
    // Pairs are allowed to fail, so a passing test alone does not tell how many were really
    // traced.
    std::cout << "  traced " << tally.traced << ", failed " << tally.failed << "\n";
}

// The first vertex is kept either way, so the expected loop does not change. The draw is made
// whatever its outcome, which keeps the later shapes the same.
QPolygonF maybeClockwise(std::mt19937& rng, const QPolygonF& polygon)
{
    return std::bernoulli_distribution(0.5)(rng) ? reversedKeepingFirst(polygon) : polygon;
}

QPointF randomPoint(std::mt19937& rng, double range)
{
    std::uniform_real_distribution<double> coordinate(-range, range);
    return QPointF(coordinate(rng), coordinate(rng));
}

// Inner and outer pairs use different seeds and so different shapes. For inner pairs b is a small
// convex part, 8 against the bin's 60, placed up to 200 from the origin along x and y, so a start
// position has to be found rather than given.
std::vector<Pair> starPairs(int count, bool inside)
{
    std::mt19937 rng(inside ? 4242 : 2424);
    std::vector<Pair> pairs;
    for (int k = 0; k < count; ++k) {
        std::uniform_int_distribution<int> vertices(5, 14);
        const QPolygonF a = randomStar(rng, vertices(rng), 60, randomPoint(rng, 50));
        const QPolygonF b = inside ? randomConvex(rng, vertices(rng), 8, randomPoint(rng, 200))
                                   : randomStar(rng, vertices(rng), 30, randomPoint(rng, 50));
        // Inside braces the values are computed from left to right, so a's turn is drawn before
        // b's.
        pairs.push_back({"star pair " + std::to_string(k), maybeClockwise(rng, a), maybeClockwise(rng, b), inside});
    }
    return pairs;
}

std::vector<Pair> orthogonalPairs(int count, bool inside)
{
    std::mt19937 rng(inside ? 9090 : 909);
    std::vector<Pair> pairs;
    for (int k = 0; k < count; ++k) {
        // Inner pairs give the bin the larger argument, 7 against 3, so that parts have a chance
        // to fit; outer pairs use 4 for both.
        const QPolygonF a = randomOrthogonal(rng, inside ? 7 : 4);
        const QPolygonF b = randomOrthogonal(rng, inside ? 3 : 4);
        pairs.push_back({"orthogonal pair " + std::to_string(k), maybeClockwise(rng, a), maybeClockwise(rng, b),
                         inside});
    }
    return pairs;
}

std::vector<Pair> bluntPairs(int count)
{
    std::mt19937 rng(5150);
    std::vector<Pair> pairs;
    for (int k = 0; k < count; ++k) {
        std::uniform_int_distribution<int> vertices(5, 12);
        pairs.push_back({"blunt pair " + std::to_string(k), bluntStar(rng, vertices(rng), 40, randomPoint(rng, 50)),
                         bluntStar(rng, vertices(rng), 25, randomPoint(rng, 50)), false});
    }
    return pairs;
}

// Two chambers joined by a straight corridor: rectangles of any size, on a
// 10 mm grid with a corridor exactly as wide as a grid part, or stars; each
// with a part that may or may not pass the corridor (orthogonal on the grid,
// else convex, star-shaped or blunt-tipped).
std::vector<Pair> chamberPairs(int count)
{
    std::mt19937 rng(6160);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto toPath = [](const QPolygonF& polygon) {
        ClipperLib::Path path;
        for (const QPointF& p : polygon)
            path.emplace_back(ClipperLib::cInt(std::llround(p.x() * 1000)), ClipperLib::cInt(std::llround(p.y() * 1000)));
        return path;
    };
    std::vector<Pair> pairs;
    while (int(pairs.size()) < count) {
        const int kind = int(pairs.size()) % 3;
        const double half = kind == 1 ? 5 : 1 + 4 * unit(rng);
        QVector<QPolygonF> pieces;
        if (kind == 2) {
            pieces << randomStar(rng, 6 + int(unit(rng) * 8), 25, QPointF(-20, 0))
                   << randomStar(rng, 6 + int(unit(rng) * 8), 25, QPointF(60, 0));
        } else {
            const auto side = [&] { return kind == 1 ? 10.0 * (2 + int(unit(rng) * 3)) : 10 + 25 * unit(rng); };
            const double left = side();
            pieces << rectangle(left, side()).translated(-left, -10) << rectangle(side(), side()).translated(40, -10);
        }
        pieces << QPolygonF({{-5, -half}, {45, -half}, {45, half}, {-5, half}});
        ClipperLib::Clipper clipper;
        for (const QPolygonF& piece : pieces)
            clipper.AddPath(toPath(piece), ClipperLib::ptSubject, true);
        ClipperLib::Paths united;
        clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        if (united.size() != 1)
            continue;
        QPolygonF bin;
        for (const ClipperLib::IntPoint& p : united[0])
            bin << QPointF(p.X / 1000.0, p.Y / 1000.0);
        const double pick = unit(rng);
        const double radius = 2 + 8 * unit(rng);
        const QPolygonF part = kind == 1 ? randomOrthogonal(rng, 1)
            : pick < 0.33                ? randomConvex(rng, 3 + int(unit(rng) * 6), radius)
            : pick < 0.66                ? randomStar(rng, 5 + int(unit(rng) * 6), radius)
                                         : bluntStar(rng, 5 + int(unit(rng) * 6), radius, QPointF());
        pairs.push_back({"chamber pair " + std::to_string(pairs.size()), maybeClockwise(rng, bin),
                         maybeClockwise(rng, part), true});
    }
    return pairs;
}

} // namespace

// Tips whose short edges never limit a slide sank into the fixed part; the
// check of every pose of an outer loop refuses such loops, so the pair fails
// (and the Minkowski route takes it) instead.
TEST(OrbitProperties, BluntTipsOutside)
{
    expectNoProblems(judge(bluntPairs(300), false));
}

TEST(OrbitProperties, PartsInTwoChamberBins)
{
    expectNoProblems(judge(chamberPairs(600), false));
}

TEST(OrbitProperties, ConvexPairsEqualTheMinkowskiDifference)
{
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> vertices(3, 12);
    std::uniform_real_distribution<double> radius(5, 60);
    std::vector<std::string> problems;
    for (int k = 0; k < 300; ++k) {
        const QPolygonF a = randomConvex(rng, vertices(rng), radius(rng), randomPoint(rng, 100));
        const QPolygonF b = randomConvex(rng, vertices(rng), radius(rng), randomPoint(rng, 100));
        const Pair pair{"convex pair " + std::to_string(k), maybeClockwise(rng, a), maybeClockwise(rng, b), false};
        const Outcome outcome = orbit(pair);
        // Unlike judge, this test accepts no failure: convex pairs must give one loop.
        if (outcome.nfp.size() != 1) {
            problems.push_back(describe(pair) + "\n  no loop");
            continue;
        }
        const QPolygonF& loop = outcome.nfp[0];

        // Putting b's vertex q on a's vertex p shifts b by p - q, which takes its first vertex to
        // p - q + b[0]. For convex shapes the hull of these points is the exact loop. Two squares
        // of side 10 give corners from (-10, -10) to (10, 10).
        QPolygonF differences;
        for (const QPointF& p : a) {
            for (const QPointF& q : b)
                differences << p - q + b[0];
        }
        const QPolygonF hull = convexHull(differences);
        std::string problem;
        // Hull and loop are both computed in doubles, so a small absolute tolerance is enough. The
        // checks below overwrite this text, so the last one that fails is reported.
        if (std::fabs(ringArea(loop) - ringArea(hull)) > 1e-6)
            problem = "area " + std::to_string(ringArea(loop)) + " instead of " + std::to_string(ringArea(hull));
        // A hull corner must coincide with a loop vertex; lying on a loop edge would mean that the
        // orbit cut or skipped the corner.
        for (const QPointF& corner : hull) {
            if (distanceToRing(corner, QPolygonF() << loop.first()) > 1e-6
                && std::none_of(loop.begin(), loop.end(), [&](QPointF p) {
                       return std::hypot(p.x() - corner.x(), p.y() - corner.y()) < 1e-6;
                   }))
                problem = "a corner of the Minkowski difference is missing";
        }
        // The opposite direction: loop points may lie between corners, as in a side traced in two
        // steps, but not off the hull's outline.
        for (const QPointF& p : loop) {
            if (distanceToRing(p, hull) > 1e-6)
                problem = "a loop point lies off the Minkowski difference";
        }
        // A second judge that shares nothing with the hull above. Clipper works in whole units,
        // hence the wider, relative tolerance.
        const double clipperArea = minkowskiOuterArea(a, b);
        if (std::fabs(ringArea(loop) - clipperArea) > 1e-5 * clipperArea)
            problem = "area differs from Clipper's Minkowski difference";
        if (!problem.empty())
            problems.push_back(describe(pair) + "\n  loop: " + describe(loop).toStdString() + "\n  " + problem);
    }
    for (size_t k = 0; k < std::min<size_t>(problems.size(), 5); ++k)
        ADD_FAILURE() << problems[k];
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems";
}

// The first false asks for outer pairs, the second accepts failures that are properly reported.
TEST(OrbitProperties, StarPairsOutside)
{
    expectNoProblems(judge(starPairs(150, false), false));
}

TEST(OrbitProperties, SmallConvexPartsInsideStarBins)
{
    expectNoProblems(judge(starPairs(150, true), false));
}

TEST(OrbitProperties, OrthogonalPairsOnAGridOutside)
{
    expectNoProblems(judge(orthogonalPairs(300, false), false));
}

// Sharing a grid makes exact fits likely here, and a bin may have no room at all, so reported
// failures are accepted.
TEST(OrbitProperties, OrthogonalPartsInsideOrthogonalBins)
{
    expectNoProblems(judge(orthogonalPairs(300, true), false));
}

TEST(OrbitProperties, SameResultsOnManyThreads)
{
    std::vector<Pair> pairs = starPairs(20, false);
    for (const std::vector<Pair>& more : {starPairs(20, true), orthogonalPairs(20, false), orthogonalPairs(20, true)})
        pairs.insert(pairs.end(), more.begin(), more.end());

    // The reference results are computed on one thread before the others start.
    std::vector<QVector<QPolygonF>> expected;
    for (const Pair& pair : pairs)
        expected.push_back(orbit(pair).nfp);

    DebugMessageCapture quiet; // the failing pairs report from every thread
    constexpr int kThreads = 8;
    // The full size is set up front. Each thread then writes to its own row and nothing is resized
    // while they run, so no lock is needed.
    std::vector<std::vector<QVector<QPolygonF>>> results(kThreads, std::vector<QVector<QPolygonF>>(pairs.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while threads are running. The other
        // variables are shared by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Each thread walks the pairs from a different place, so different
            // pairs run at the same time.
            for (size_t k = 0; k < pairs.size(); ++k) {
                // Thread 1 starts at pair 7 and thread 7 at pair 49. With 80 pairs the eight
                // starts differ, and the remainder wraps each walk round so that it covers the
                // whole list.
                const size_t index = (k + t * 7) % pairs.size();
                // Own copies again: the threads share the pairs, so they must not hand them to the
                // orbit directly.
                NfpPolygon a{pairs[index].a};
                NfpPolygon b{pairs[index].b};
                results[t][index] = orbitNoFitPolygon(a, b, pairs[index].inside);
            }
        });
    }
    // The results may be read only after every writer has finished.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (size_t k = 0; k < pairs.size(); ++k)
            EXPECT_TRUE(sameBits(results[t][k], expected[k])) << "thread " << t << ": " << pairs[k].name;
    }
}

TEST(OrbitProperties, DegenerateFamilies)
{
    // A U of 30 x 30 with a slot 10 wide and 20 deep, open at the top.
    const QPolygonF u = uShape(30, 30, 10, 10, 10);
    // A body 50 wide and 70 high, from x = 20 to 70, with an arm 20 wide and 50 high on its left.
    // The points run clockwise.
    const QPolygonF flushArmBin({{0, -10}, {20, -10}, {20, 0}, {70, 0}, {70, -70}, {20, -70}, {20, -60}, {0, -60}});
    struct Case {
        const char* name;
        Pair pair;
        bool traced; // false: the failure message and an empty result
    };
    // Around the slot width of 10 the rows show both neighbours of the exact fit: 8 goes in with
    // room to spare and 12 stays out, and both must give a loop.
    const Case cases[] = {
        // The bar drops into the slot and cannot back out (moving back the
        // way it came is never a candidate): blocked.
        {"bar exactly as wide as the slot", {"exact slot", u, rectangle(10, 30), false}, false},
        {"square exactly as wide as the slot", {"exact slot", u, rectangle(10, 10), false}, false},
        {"upturned U's arm exactly in the slot", {"exact slot", u, quarterTurned(uShape(30, 20, 10, 10, 10), 2), false},
         false},
        {"bar narrower than the slot", {"loose slot", u, rectangle(8, 30), false}, true},
        {"bar wider than the slot", {"closed slot", u, rectangle(12, 30), false}, true},
        // Every vertex of the part lies on the bin's outline wherever it fits.
        {"part exactly as wide as the strip", {"flush strip", rectangle(100, 50), rectangle(100, 10), true}, false},
        {"part exactly filling a U bin's slot", {"flush slot", u, rectangle(10, 20), true}, false},
        // The orbit slips out along the flush arm and goes round the
        // outside; the loop is larger than the bin allows.
        {"part as wide as a bin's arm", {"flush arm", flushArmBin, rectangle(20, 10), true}, false},
        {"part with room in a rectangular bin", {"room", rectangle(60, 40), rectangle(10, 20), true}, true},
    };
    for (const Case& c : cases) {
        const Outcome outcome = orbit(c.pair);
        if (!c.traced) {
            EXPECT_TRUE(outcome.nfp.isEmpty()) << c.name;
            EXPECT_EQ(outcome.failureMessages, 1) << c.name;
            continue;
        }
        ASSERT_EQ(outcome.nfp.size(), 1) << c.name;
        // Comparing with an empty text makes a failing test print the problem that was found.
        EXPECT_EQ(loopProblem(c.pair, outcome.nfp[0]), "") << c.name;
    }
}
