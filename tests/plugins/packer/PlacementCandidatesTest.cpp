// Candidate positions of the bin placement: the order of an empty bin's
// candidates, the cost, the snapping onto exact flush positions (and the
// buckets that spare it most searches) and the order and flags of a bin
// with records, on any number of threads.
#include "PlacementCandidates.h"

#include "PlacementCheck.h"

#include "NfpTestShapes.h"

#include "geometry/ClipperUnits.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace nfpshapes;

namespace {

ClipperLib::Path pathOf(const QPolygonF& polygon)
{
    ClipperLib::Path path;
    polygonToIntPath(polygon.cbegin(), polygon.cend(), path);
    return path;
}

bool anyWithin(const std::vector<double>& values, double from, double to)
{
    return std::any_of(values.begin(), values.end(), [&](double v) { return from <= v && v <= to; });
}

} // namespace

TEST(CoordinateBuckets, NamedRanges)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> set{-3.0, 0.0, 0.0004, 2.5, 610.0};
    struct Case {
        const char* name;
        std::vector<double> values;
        double from;
        double to;
        bool mayHold;
    };
    const Case cases[] = {
        {"empty set", {}, -1e9, 1e9, false},
        {"a range ending on a member", set, -10.0, -3.0, true},
        {"a range starting on the last member", set, 610.0, 700.0, true},
        {"a single point on a member", set, 2.5, 2.5, true},
        {"below every member", set, -100.0, -3.0001, false},
        {"above every member", set, 610.0001, 611.0, false},
        {"between members, far from both", set, 100.0, 200.0, false},
        {"between close members, in an empty bucket", {0.0, 0.0004, 0.01}, 0.0011, 0.0012, false},
        {"between sparse members, in a bucket they share", set, 0.0011, 0.0012, true},
        {"one member alone", {7.0}, 6.99, 7.01, true},
        {"one member, missed", {7.0}, 7.01, 7.02, false},
        {"a NaN end", set, nan, 1.0, true},
        {"an infinite span is not bucketed", {-inf, 1.0}, 5.0, 6.0, true},
        {"a span of more buckets than kept: coarser ones", {0.0, 1e7}, 1.0, 2.0, true},
        {"a span of more buckets than kept, far from both", {0.0, 1e7}, 1e6, 1e6 + 1.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoordinateBuckets(c.values).mayHold(c.from, c.to), c.mayHold) << c.name;
}

// The buckets only ever spare a search: whenever a member lies in a range,
// they say it may, over random sets of many spans and ranges of any width.
TEST(CoordinateBuckets, NeverMissAMember)
{
    std::mt19937 rng(11);
    int spared = 0;
    for (int round = 0; round < 200; ++round) {
        const double span = std::pow(10.0, std::uniform_real_distribution<double>(-3, 8)(rng));
        std::uniform_real_distribution<double> coordinate(-span / 3, span);
        std::vector<double> values(std::uniform_int_distribution<int>(1, 300)(rng));
        for (double& v : values)
            v = coordinate(rng);
        std::sort(values.begin(), values.end());
        const CoordinateBuckets buckets(values);
        for (int query = 0; query < 200; ++query) {
            // Ranges round members as well as anywhere.
            const double centre = query % 2 ? values[size_t(query) % values.size()] : coordinate(rng);
            const double half = std::pow(10.0, std::uniform_real_distribution<double>(-9, 1)(rng));
            const double from = centre - half;
            const double to = centre + half;
            const bool held = anyWithin(values, from, to);
            const bool may = buckets.mayHold(from, to);
            if (held) {
                ASSERT_TRUE(may) << "round " << round << " query " << query;
            }
            spared += !may;
        }
    }
    EXPECT_GT(spared, 0);
}

TEST(PlacementCandidates, EmptyBinTakesTheSmallestXFirstMet)
{
    const QVector<QPolygonF> binNfp{QPolygonF({{5, 0}, {2, 1}, {2, 7}, {9, 9}}),
                                    QPolygonF(QVector<QPointF>{{2, 3}, {1, 4}})};
    const std::vector<PlacementCandidate> candidates = emptyBinCandidates(binNfp, QPointF(1, 1));
    const QPointF expected[] = {{0, 3}, {1, 0}, {1, 6}, {1, 2}, {4, -1}, {8, 8}};
    ASSERT_EQ(candidates.size(), 6u);
    for (size_t k = 0; k < candidates.size(); ++k) {
        EXPECT_EQ(candidates[k].shift, expected[k]) << k;
        EXPECT_TRUE(candidates[k].onFreeRegion) << k;
    }
    EXPECT_TRUE(emptyBinCandidates({}, QPointF()).empty());
}

TEST(PlacementCandidates, CostIsTwiceTheWidthPlusTheHeight)
{
    struct Case {
        const char* name;
        QRectF placed;
        QRectF part;
        double cost;
    };
    const Case cases[] = {
        {"no part placed yet", QRectF(), QRectF(3, 4, 10, 5), 25},
        {"part beside the placed box", QRectF(0, 0, 10, 10), QRectF(10, 0, 5, 5), 40},
        {"part above the placed box", QRectF(0, 0, 10, 10), QRectF(0, 10, 5, 5), 35},
        {"part inside the placed box", QRectF(0, 0, 10, 10), QRectF(2, 2, 3, 3), 30},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(placementCost(c.placed, c.part), c.cost) << c.name;
}

TEST(PlacementCandidates, SnapsOntoFlushPositionsNearby)
{
    const double slack = kExactFitSlackMm;
    // A bin wall at x = 0 and y = 0, a placed square 10 x 10 at (20, 0), and
    // a part 5 x 5 whose first vertex is its lower-left corner. The no-fit
    // region has a vertex just beside the square's right side.
    const QPolygonF wall = rectangle(100, 50);
    const QPolygonF placed = rectangle(10, 10);
    const QPolygonF part = rectangle(5, 5);
    const QPolygonF region({{30, 7.5}, {40, 7.5}, {40, 20}, {30 + 2.5 * slack, 20}});
    const ExactPositions exact({{&region, QPointF()}}, {{&wall, QPointF()}, {&placed, QPointF(20, 0)}}, part);
    struct Case {
        const char* name;
        QPointF candidate;
        QPointF snapped;
    };
    const Case cases[] = {
        {"flush against the square's right side", {30 + slack, 3}, {30, 3}},
        {"the part's right edge flush against the square's left side", {15 - 3 * slack, 22}, {15, 22}},
        {"on the bed's floor", {50, -2 * slack}, {50, 0}},
        {"a region vertex where no outline is near", {37, 7.5 + 3 * slack}, {37, 7.5}},
        {"an outline line wins over a nearer region vertex", {30 + 2 * slack, 33}, {30, 33}},
        {"too far to snap", {100 - 5 * slack, 50 + 5 * slack}, {100 - 5 * slack, 50 + 5 * slack}},
        {"already exact", {30, 0}, {30, 0}},
    };
    for (const Case& c : cases) {
        const QPointF result = exact.snapped(c.candidate);
        EXPECT_DOUBLE_EQ(result.x(), c.snapped.x()) << c.name;
        EXPECT_DOUBLE_EQ(result.y(), c.snapped.y()) << c.name;
    }
}

TEST(PlacementCandidates, RecordsBinOffersCheapestFirstWithTheirFlags)
{
    const QPolygonF wall = rectangle(100, 50);
    const QPolygonF part = rectangle(5, 5);
    // The placed square's no-fit ring at its place (20, 0), and a free
    // region of one ring with area and one without (left out).
    const QPolygonF nfp({{-5, -5}, {10, -5}, {10, 10}, {-5, 10}});
    const ClipperLib::Paths freeRegion{pathOf(QPolygonF({{10, 0}, {95, 0}, {95, 45}, {10, 45}})),
                                       pathOf(QPolygonF({{0, 30}, {5, 30}, {9, 30}}))};
    const ExactPositions exact({{&nfp, QPointF(20, 0)}}, {{&wall, QPointF()}}, part);
    const QRectF placedBox(20, 0, 10, 10);
    std::vector<PlacementCandidate> touching = touchingPositions({{&nfp, QPointF(20, 0)}});
    snapAndCost(touching, 0, touching.size(), exact, placedBox, part);
    std::vector<PlacementCandidate> candidates = costedCandidates(freeRegion, touching, exact, placedBox, part);
    ASSERT_EQ(candidates.size(), 8u);
    orderCheapest(candidates, 0, candidates.size());
    // The four touching positions cost 45 alike and keep their ring order;
    // the free region's corners follow by cost.
    const QPointF expected[] = {{15, -5}, {30, -5}, {30, 10}, {15, 10}, {10, 0}, {10, 45}, {95, 0}, {95, 45}};
    const double costs[] = {45, 45, 45, 45, 50, 90, 170, 210};
    for (size_t k = 0; k < candidates.size(); ++k) {
        EXPECT_EQ(candidates[k].shift, expected[k]) << k;
        EXPECT_DOUBLE_EQ(candidates[k].cost, costs[k]) << k;
        EXPECT_EQ(candidates[k].onFreeRegion, k >= 4) << k;
    }
}

// Ordered a block at a time, in blocks of any sizes, a list with many equal
// costs comes out as a stable sort by cost would give it.
TEST(PlacementCandidates, OrderedInBlocksAsAStableSort)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> cost(0, 40);
    std::vector<PlacementCandidate> candidates(1000);
    for (std::size_t k = 0; k < candidates.size(); ++k)
        candidates[k] = {QPointF(double(k), 0.0), cost(rng) * 0.5, k % 3 == 0, k};
    std::vector<PlacementCandidate> sorted = candidates;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PlacementCandidate& x, const PlacementCandidate& y) { return x.cost < y.cost; });
    const std::size_t blocks[] = {0, 1, 8, 9, 40, 300, 2000};
    for (size_t b = 1; b < std::size(blocks); ++b)
        orderCheapest(candidates, blocks[b - 1], blocks[b]);
    for (std::size_t k = 0; k < candidates.size(); ++k)
        EXPECT_EQ(candidates[k].order, sorted[k].order) << k;
}

// Snapping and costing run on OpenMP's threads; the list, in its order, is
// the same bit for bit on one thread and on eight, also where blocks of
// candidates end.
TEST(PlacementCandidates, SameListOnOneAndEightThreads)
{
    std::mt19937 rng(3);
    const QPolygonF wall = rectangle(300, 200);
    const QPolygonF part = randomStar(rng, 12, 6);
    std::vector<QPolygonF> rings;
    for (int k = 0; k < 120; ++k)
        rings.push_back(randomStar(rng, 16, 8, QPointF(10 + 2.3 * k, 40 + (k % 7) * 17)));
    std::vector<ShiftedRing> touching;
    std::vector<ShiftedRing> outlines{{&wall, QPointF()}};
    for (const QPolygonF& ring : rings) {
        touching.push_back({&ring, QPointF(0.5, 0.25)});
        outlines.push_back({&ring, QPointF()});
    }
    const ClipperLib::Paths freeRegion{pathOf(QPolygonF({{0, 0}, {290, 0}, {290, 190}, {0, 190}}))};
    const ExactPositions exact(touching, outlines, part);
    std::vector<PlacementCandidate> lists[2];
    const int threads[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        omp_set_num_threads(threads[k]);
        const QRectF placedBox(10, 40, 50, 50);
        std::vector<PlacementCandidate> snapped = touchingPositions(touching);
        snapAndCost(snapped, 0, snapped.size(), exact, placedBox, part);
        lists[k] = costedCandidates(freeRegion, snapped, exact, placedBox, part);
    }
    omp_set_num_threads(omp_get_num_procs());
    ASSERT_EQ(lists[0].size(), 4u + 120u * 16u);
    ASSERT_EQ(lists[0].size(), lists[1].size());
    for (size_t k = 0; k < lists[0].size(); ++k) {
        const PlacementCandidate& a = lists[0][k];
        const PlacementCandidate& b = lists[1][k];
        EXPECT_TRUE(std::memcmp(&a.shift, &b.shift, sizeof(QPointF)) == 0 && a.cost == b.cost
                    && a.onFreeRegion == b.onFreeRegion)
            << k;
    }
}
