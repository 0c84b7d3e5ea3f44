// Start records of the planner: Morton keys, tour fitness, the key sort and
// the random-swap improvement. Plain points; no scene needed.
#include "StartOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

QList<StartRecord> recordsAt(const QList<QPointF>& points)
{
    // The records keep the order of the points, and each key is computed from its own point, so
    // the two fields agree.
    QList<StartRecord> records;
    for (const QPointF& point : points) {
        StartRecord record;
        record.start = point;
        record.mortonKey = mortonKey(point);
        records.append(record);
    }
    return records;
}

struct CoordinateRow {
    const char* name;
    double mm;
    std::uint16_t expected;
};

// The fraction is dropped first and the low sixteen bits are kept after that: -1.5 becomes -1 and
// then 0xFFFF, while 65541 is 0x10005 and leaves 5. No integer type holds 1e30, so its row uses
// fmod; a double of that size is a multiple of 65536, which gives 0. Values that are not finite
// give 0.
const CoordinateRow coordinateRows[] = {
    {"zero", 0.0, 0},
    {"fraction truncates", 3.7, 3},
    {"minus a half truncates to zero", -0.5, 0},
    {"minus one wraps", -1.0, 0xFFFF},
    {"minus one and a half wraps", -1.5, 0xFFFF},
    {"low sixteen bits", 65536.0 + 5.0, 5},
    {"far beyond 64 bits", 1e30, std::uint16_t(std::fmod(1e30, 65536.0))},
    {"NaN", std::nan(""), 0},
    {"infinity", INFINITY, 0},
    {"minus infinity", -INFINITY, 0},
};

} // namespace

TEST(MortonCoordinate, TruncatesAndKeepsLowSixteenBits)
{
    for (const CoordinateRow& row : coordinateRows)
        EXPECT_EQ(mortonCoordinate(row.mm), row.expected) << row.name;
}

TEST(MortonKey, InterleavesXInEvenBits)
{
    // 3.7 and 0.2 truncate to 3 and 0. The two set bits of x move to bits 0 and 2, giving 5. In
    // the next line y = 1 lands in bit 1, giving 2.
    EXPECT_EQ(mortonKey(QPointF(3.7, 0.2)), 5u);
    EXPECT_EQ(mortonKey(QPointF(0.4, 1.9)), 2u);
    EXPECT_EQ(mortonKey(QPointF(1, 0)), 1u);
    EXPECT_EQ(mortonKey(QPointF(0, 1)), 2u);
    EXPECT_EQ(mortonKey(QPointF(0xFFFF, 0)), 0x55555555u);
    EXPECT_EQ(mortonKey(QPointF(0, 0xFFFF)), 0xAAAAAAAAu);
    EXPECT_EQ(mortonKey(QPointF(-1, -1)), 0xFFFFFFFFu);
}

TEST(SortByMortonKey, ComparesKeysAsUnsigned)
{
    // The keys are 5, 0x55555555 and 2. The x of -1 wraps to 0xFFFF, so that record sorts last and
    // not ahead of zero.
    QList<StartRecord> records = recordsAt({{3.7, 0.2}, {-1.0, 0.0}, {0.4, 1.9}});
    sortByMortonKey(records);
    EXPECT_EQ(records[0].start, QPointF(0.4, 1.9));
    EXPECT_EQ(records[1].start, QPointF(3.7, 0.2));
    EXPECT_EQ(records[2].start, QPointF(-1.0, 0.0)); // key 0x55555555 is the largest
}

TEST(PathFitness, IsMinusTheTourFromTheOrigin)
{
    EXPECT_EQ(pathFitness({}), 0.0);
    EXPECT_DOUBLE_EQ(pathFitness(recordsAt({{3, 4}})), -5.0);
    // The legs are 5 from the origin to (3, 4), then 4, then 3, together 12. There is no leg back
    // to the origin: the single point above costs 5 and not 10.
    EXPECT_DOUBLE_EQ(pathFitness(recordsAt({{3, 4}, {3, 0}, {0, 0}})), -12.0);
}

TEST(ImproveByRandomSwaps, LeavesShortListsAlone)
{
    std::mt19937 engine(7);
    // Visiting (1, 1) first would cut the tour from about 140 to about 71. The unchanged order
    // therefore shows that the list was left alone for its length and not because it was already
    // good.
    QList<StartRecord> two = recordsAt({{50, 50}, {1, 1}});
    improveByRandomSwaps(two, engine);
    EXPECT_EQ(two[0].start, QPointF(50, 50));
    EXPECT_EQ(two[1].start, QPointF(1, 1));
}

TEST(ImproveByRandomSwaps, KeepsEveryRecordAndShortensABadTour)
{
    // Points on a line visited in a zigzag: far, near, far, near...
    QList<QPointF> points;
    // Even steps give 400, 398 down to 362 and odd steps 1, 3 up to 39, so each leg between
    // neighbours crosses most of the line. All x values differ.
    for (int i = 0; i < 40; ++i)
        points.append(QPointF(i % 2 == 0 ? 400 - i : i, 0));
    QList<StartRecord> records = recordsAt(points);
    const double before = pathFitness(records);
    // The fixed seed makes the random search repeatable.
    std::mt19937 engine(11);
    improveByRandomSwaps(records, engine);
    EXPECT_GT(pathFitness(records), before);
    QList<QPointF> after;
    for (const StartRecord& record : records)
        after.append(record.start);
    // With distinct x values, sorting by x gives one definite order. Equal lists then prove that
    // no record was lost or doubled by the swaps.
    std::sort(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    std::sort(after.begin(), after.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    EXPECT_EQ(after, points);
}

TEST(ImproveByRandomSwaps, FollowsTheDecisionRuleOnWholeTours)
{
    // The same engine drives a reference search that measures the whole tour
    // after every swap; both must end in the same order.
    QList<QPointF> points;
    std::mt19937 placement(3);
    std::uniform_real_distribution<double> coordinate(0.0, 500.0);
    for (int i = 0; i < 25; ++i)
        points.append(QPointF(coordinate(placement), coordinate(placement)));
    QList<StartRecord> fast = recordsAt(points);
    QList<StartRecord> reference = fast;

    // Both engines start from the same seed and have to be drawn from in the same sequence: one
    // index for each step, and one fraction only when the swap did not shorten the tour. One draw
    // more or less would shift all later decisions and the orders would part.
    std::mt19937 fastEngine(99);
    improveByRandomSwaps(fast, fastEngine);

    std::mt19937 engine(99);
    // The index names the left one of two neighbours, so it stops at size - 2: for 25 points it
    // runs from 0 to 23 and i + 1 stays inside the list.
    std::uniform_int_distribution<int> index(0, reference.size() - 2);
    double current = pathFitness(reference);
    for (int step = 0; step < kImprovementSwaps; ++step) {
        const int i = index(engine);
        reference.swapItemsAt(i, i + 1);
        const double candidate = pathFitness(reference);
        if (candidate > current) {
            current = candidate;
            continue;
        }
        // A swap that brings no gain is still kept with probability exp(change - 1): about 0.37
        // for an equally long tour, about 0.05 for one that is 2 mm longer. Otherwise the same
        // swap is made again, which restores the order, and current stays as it was.
        if (std::exp(candidate - current - 1.0) >= std::generate_canonical<double, 53>(engine))
            current = candidate;
        else
            reference.swapItemsAt(i, i + 1);
    }
    ASSERT_EQ(fast.size(), reference.size());
    for (int i = 0; i < fast.size(); ++i)
        EXPECT_EQ(fast[i].start, reference[i].start) << "position " << i;
}
