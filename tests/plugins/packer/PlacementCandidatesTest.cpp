// Candidate positions of the bin placement: the order of an empty bin's
// candidates, the cost, the snapping onto exact flush positions and the
// order and flags of a bin with records.
#include "PlacementCandidates.h"

#include "PlacementCheck.h"

#include "NfpTestShapes.h"

#include "geometry/ClipperUnits.h"

#include <gtest/gtest.h>

using namespace nfpshapes;

namespace {

ClipperLib::Path pathOf(const QPolygonF& polygon)
{
    ClipperLib::Path path;
    polygonToIntPath(polygon.cbegin(), polygon.cend(), path);
    return path;
}

} // namespace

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
    const std::vector<PlacementCandidate> candidates =
        costedCandidates(freeRegion, {{&nfp, QPointF(20, 0)}}, exact, placedBox, part);
    ASSERT_EQ(candidates.size(), 8u);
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
