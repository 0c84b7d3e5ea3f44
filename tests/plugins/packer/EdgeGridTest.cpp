// The edge grid misses no edge: against every edge's grown box tested one by
// one, for boxes and heights all over and around rings of many kinds, and
// for rings and queries that are empty or not finite.
#include "EdgeGrid.h"

#include "NfpTestShapes.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace nfpshapes;

namespace {

// The grids and the one-by-one check must use the same margin, or the check would demand edges the
// grid was never asked to report.
constexpr double kMarginMm = 1e-4;

// Edge k runs from point k to the next one, and the modulo closes the ring: in a ring of four
// points, edge 3 runs from point 3 back to point 0. The ring must not be empty.
EdgeBox grownEdgeBox(const QPolygonF& ring, int k)
{
    EdgeBox box = segmentBox(ring[k], ring[(k + 1) % ring.size()]);
    return {box.minX - kMarginMm, box.minY - kMarginMm, box.maxX + kMarginMm, box.maxY + kMarginMm};
}

// Boxes that only touch count as meeting, so the grid has to report edges on the very border of a
// query.
bool meet(const EdgeBox& x, const EdgeBox& y)
{
    return x.minX <= y.maxX && y.minX <= x.maxX && x.minY <= y.maxY && y.minY <= x.maxY;
}

// Finds neighbours where the first is greater than or equal to the second, so a repeat fails as
// well as a step back: {1, 2, 2} is refused, {1, 2, 5} and an empty list pass. The binary searches
// in the tests rely on this order.
bool ascendingOnce(const std::vector<int>& edges)
{
    return std::adjacent_find(edges.begin(), edges.end(), std::greater_equal<int>()) == edges.end();
}

struct Ring {
    const char* name;
    QPolygonF ring;
};

std::vector<Ring> rings()
{
    std::mt19937 rng(99);
    // Three equal points give three edges of no length, whose boxes consist of the margin alone.
    QPolygonF point;
    point << QPointF(3, 3) << QPointF(3, 3) << QPointF(3, 3);
    // One long edge beside many short ones: cells sized by the short ones.
    QPolygonF comb = digitisedArcBand(10, 11, 180, 80);
    comb << QPointF(-500, 0);
    return {
        {"square", rectangle(10, 10)},
        {"star", randomStar(rng, 40, 60, QPointF(-20, 35))},
        {"orthogonal", randomOrthogonal(rng, 7)},
        {"fine ellipse", digitisedEllipse(130.6, 31.6, 720, QPointF(200, 100))},
        {"arc band with a long edge", comb},
        {"flat strip", QPolygonF(QVector<QPointF>{{0, 0}, {300, 0}, {300, 1e-9}, {0, 1e-9}})},
        {"one point thrice", point},
    };
}

} // namespace

TEST(EdgeGrid, BoxQueriesMissNoEdge)
{
    std::mt19937 rng(7);
    for (const Ring& row : rings()) {
        const EdgeGrid grid(row.ring, kMarginMm);
        // The 2 mm border lets queries start outside the ring and keeps the ranges below from
        // being empty for flat rings. For the single point at (3, 3) the bounds run from 1 to 5,
        // and query sizes from 0 to 1.
        const QRectF bounds = row.ring.boundingRect().adjusted(-2, -2, 2, 2);
        std::uniform_real_distribution<double> x(bounds.left(), bounds.right());
        std::uniform_real_distribution<double> y(bounds.top(), bounds.bottom());
        std::uniform_real_distribution<double> size(0, bounds.width() / 4);
        std::vector<int> edges;
        for (int q = 0; q < 400; ++q) {
            // Every fourth query is a point.
            const double w = q % 4 ? size(rng) : 0;
            const double h = q % 4 ? size(rng) : 0;
            const double left = x(rng);
            const double bottom = y(rng);
            const EdgeBox query{left, bottom, left + w, bottom + h};
            grid.edgesMeeting(query, edges);
            ASSERT_TRUE(ascendingOnce(edges)) << row.name;
            for (int k = 0; k < row.ring.size(); ++k) {
                // Checked one way only: every edge that meets the query must be listed, while
                // extra edges are allowed, since a grid may answer with more than the exact set.
                if (meet(query, grownEdgeBox(row.ring, k))) {
                    ASSERT_TRUE(std::binary_search(edges.begin(), edges.end(), k)) << row.name << " edge " << k;
                }
            }
        }
    }
}

TEST(EdgeGrid, HeightQueriesMissNoEdge)
{
    std::mt19937 rng(8);
    for (const Ring& row : rings()) {
        const EdgeGrid grid(row.ring, kMarginMm);
        std::vector<double> heights;
        for (const QPointF& p : row.ring) {
            // Heights at a corner, a hair beside it and just within the margin, where a rounding
            // slip would lose an edge. For a corner at y = 3, the height 3.000099 still lies
            // inside the box that ends at 3.0001.
            for (const double hair : {0.0, 1e-9, -1e-9, 0.99 * kMarginMm, -0.99 * kMarginMm})
                heights.push_back(p.y() + hair);
        }
        // Reaching 1 mm past the ring on both sides also tries heights that no edge crosses, and
        // gives the flat rings a range to draw from.
        const QRectF bounds = row.ring.boundingRect();
        std::uniform_real_distribution<double> y(bounds.top() - 1, bounds.bottom() + 1);
        for (int q = 0; q < 200; ++q)
            heights.push_back(y(rng));
        for (const double h : heights) {
            const EdgeGrid::Range across = grid.edgesAcrossY(h);
            const std::vector<int> edges(across.begin(), across.end());
            ASSERT_TRUE(ascendingOnce(edges)) << row.name;
            for (int k = 0; k < row.ring.size(); ++k) {
                const EdgeBox box = grownEdgeBox(row.ring, k);
                if (box.minY <= h && h <= box.maxY) {
                    ASSERT_TRUE(std::binary_search(edges.begin(), edges.end(), k)) << row.name << " edge " << k;
                }
            }
        }
    }
}

TEST(EdgeGrid, EmptyAndNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Filled beforehand, so the first query also shows that old contents are cleared even when the
    // grid has no edges.
    std::vector<int> edges{1, 2, 3};

    const EdgeGrid empty(QPolygonF(), kMarginMm);
    empty.edgesMeeting({0, 0, 1, 1}, edges);
    EXPECT_TRUE(edges.empty());
    EXPECT_EQ(empty.edgesAcrossY(0).begin(), empty.edgesAcrossY(0).end());

    // Nothing can be ruled out: every edge, in order.
    const std::vector<int> all{0, 1, 2, 3};
    const EdgeGrid square(rectangle(10, 10), kMarginMm);
    struct Query {
        const char* name;
        EdgeBox box;
    };
    const Query queries[] = {
        {"not a number", {nan, 0, nan, 1}},
        {"infinite", {-infinity, 0, infinity, 1}},
    };
    for (const Query& query : queries) {
        square.edgesMeeting(query.box, edges);
        EXPECT_EQ(edges, all) << query.name;
    }
    // Comparisons with NaN are false, so a plain range test would drop every edge here; the
    // expected answer is all of them.
    const EdgeGrid::Range across = square.edgesAcrossY(nan);
    EXPECT_EQ(std::vector<int>(across.begin(), across.end()), all);

    QPolygonF notANumber = rectangle(10, 10);
    // Point 2 belongs to edges 1 and 2 only, yet one such coordinate must make the grid give up
    // ruling out any edge, 0 and 3 included.
    notANumber[2].setX(nan);
    // Finite, but too far apart for a width.
    const QPolygonF vast({{-1e308, 0}, {1e308, 0}, {1e308, 1}, {-1e308, 1}});
    for (const QPolygonF& broken : {notANumber, vast}) {
        const EdgeGrid brokenGrid(broken, kMarginMm);
        // This box and the height 500 below lie far from both rings' finite points, so a grid that
        // still sorted edges into cells could answer with none. Getting all four shows that it
        // falls back to the full list.
        brokenGrid.edgesMeeting({100, 100, 101, 101}, edges);
        EXPECT_EQ(edges, all);
        const EdgeGrid::Range brokenAcross = brokenGrid.edgesAcrossY(500);
        EXPECT_EQ(std::vector<int>(brokenAcross.begin(), brokenAcross.end()), all);
    }
}
