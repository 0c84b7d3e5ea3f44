// The row scan against the plain loop it replaces: every triangle tested at
// every dot, subpaths counted by the odd-even rule, the first hit's texture
// coordinate; the runs' own form (held runs in build order, inside runs
// sorted apart).
#include "raster/TriangleRowScan.h"

#include "geometry/PolygonSimplification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace {

// uv stays at (0, 0) when no triangle holds the dot. A dot held by an even number of subpaths
// still carries a uv, so inside has to be checked before uv is compared.
struct PlainDot {
    bool inside = false;
    QPointF uv;
};

// Walks the triangles in build order, since the first hit decides the texture coordinate whatever
// its subpath. Subpath numbers go into a set, not a counter: a dot on the diagonal of a square is
// held by both of its triangles, yet they share one subpath, so the set has size 1 and the dot is
// inside.
PlainDot plainDot(const std::vector<Triangle>& triangles, double xMm, double yMm)
{
    PlainDot dot;
    bool hit = false;
    std::set<int> holding;
    for (const Triangle& t : triangles) {
        QPointF uv;
        if (!pointInTriangle(t, xMm, yMm, &uv))
            continue;
        if (!hit)
            dot.uv = uv;
        hit = true;
        holding.insert(t.subpath);
    }
    // A dot within the doubled square is held by subpaths 3 and 4, so the set has size 2 and the
    // dot is outside. Zero subpaths give the same answer.
    dot.inside = holding.size() % 2 == 1;
    return dot;
}

// Triangulation appends to the list, so only the triangles from the old size onwards get the new
// subpath number and texture corners; those of earlier calls keep theirs. For the corner (10, 10)
// the map gives uv (0.12, 0.29). Cleaning the outline can't upset the comparison, because the
// plain loop and the scan both work on the triangles stored here.
void addSubpath(const QPolygonF& outline, int subpath, std::vector<Triangle>& triangles)
{
    const std::size_t first = triangles.size();
    triangulatePolygon(cleanPolygon(outline), triangles);
    for (std::size_t t = first; t < triangles.size(); ++t) {
        Triangle& triangle = triangles[t];
        triangle.subpath = subpath;
        // Any affine texture map will do; it tells triangles apart by value.
        for (auto [corner, uv] : {std::pair{triangle.a, &triangle.uvA}, std::pair{triangle.b, &triangle.uvB},
                                  std::pair{triangle.c, &triangle.uvC}})
            *uv = QPointF(0.01 * corner.x() + 0.002 * corner.y(), 0.03 * corner.y() - 0.001 * corner.x());
    }
}

// The corners go round the centre at equal angles, so with three or more of them the ring can't
// cross itself, however the radius wobbles. Seven corners at radius 3 lie between 1.65 and 3 from
// the centre. The generator comes in by reference and moves on, so rings built one after another
// differ.
QPolygonF wobblyRing(QPointF centre, double radius, int corners, std::mt19937& random)
{
    std::uniform_real_distribution<double> wobble(0.55, 1.0);
    QPolygonF outline;
    for (int k = 0; k < corners; ++k) {
        const double angle = 2.0 * M_PI * k / corners;
        const double r = radius * wobble(random);
        outline << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return outline;
}

// The coverage of one row as the runs give it, dot by dot.
struct ScannedDot {
    bool inside = false;
    QPointF uv;
};

// Expands the runs into one entry per dot, with index 0 standing for firstDot; run.last is
// inclusive. The runs must lie within the block, as the index is not checked.
std::vector<ScannedDot> dotsOf(const TriangleRowScan& scan, const RowRuns& runs, int row, int firstDot, int dotCount)
{
    std::vector<ScannedDot> dots{std::size_t(dotCount)};
    for (const DotRun& run : runs.inside) {
        for (int dot = run.first; dot <= run.last; ++dot) {
            ScannedDot& d = dots[std::size_t(dot - firstDot)];
            d.inside = true;
            // A dot without a holder gives a negative number and keeps uv (0, 0). Otherwise the
            // holder's frame works out uv at the dot divided by the rate, the same quotient the
            // tests hand to plainDot, so both sides see the same position.
            const int holder = TriangleRowScan::firstHolder(runs, dot);
            if (holder >= 0)
                scan.frame(holder).contains(double(dot) / scan.dotsPerMillimetre(),
                                            double(row) / scan.dotsPerMillimetre(), &d.uv);
        }
    }
    return dots;
}

// Runs of the form the header promises: within the block, inside runs
// sorted and apart, each triangle's held runs left to right and the
// triangles in build order.
void expectWellFormed(const RowRuns& runs, int firstDot, int dotCount)
{
    for (std::size_t k = 0; k < runs.inside.size(); ++k) {
        EXPECT_LE(runs.inside[k].first, runs.inside[k].last);
        EXPECT_GE(runs.inside[k].first, firstDot);
        EXPECT_LT(runs.inside[k].last, firstDot + dotCount);
        if (k > 0) {
            // The + 1 demands a free dot between runs: after 2 to 5 a run may start at 7, but one
            // starting at 6 should have been joined to it.
            EXPECT_GT(runs.inside[k].first, runs.inside[k - 1].last + 1) << "inside runs overlap or touch";
        }
    }
    for (std::size_t k = 0; k < runs.held.size(); ++k) {
        EXPECT_LE(runs.held[k].first, runs.held[k].last);
        EXPECT_GE(runs.held[k].first, firstDot);
        EXPECT_LT(runs.held[k].last, firstDot + dotCount);
        if (k == 0)
            continue;
        const HeldRun& before = runs.held[k - 1];
        // Runs of different triangles may overlap, as only the triangle number has to rise. Within
        // one triangle a free dot must lie between two runs, as for the inside runs.
        EXPECT_TRUE(before.triangle < runs.held[k].triangle
                    || (before.triangle == runs.held[k].triangle && before.last + 1 < runs.held[k].first))
            << "held runs out of order";
    }
}

// corners is the count for the largest ring; the second ring takes half of it plus 3, so 12 gives
// 9 and 300 gives 153.
struct ScanCase {
    const char* name;
    unsigned seed;
    int corners;
    double dotsPerMm;
};

class TriangleRowScanTest : public testing::TestWithParam<ScanCase> {};

// The rings overlap so that dots with one, two or three holding subpaths can occur. One cursor and
// one RowRuns serve the whole climb through the rows, so anything left over from the previous row
// would show up as a difference from the plain loop.
TEST_P(TriangleRowScanTest, MatchesThePlainLoop)
{
    const ScanCase& c = GetParam();
    std::mt19937 random(c.seed);
    std::vector<Triangle> triangles;
    addSubpath(wobblyRing({10.0, 10.0}, 9.0, c.corners, random), 0, triangles);
    addSubpath(wobblyRing({10.0, 10.0}, 4.0, c.corners / 2 + 3, random), 1, triangles);
    addSubpath(wobblyRing({14.0, 6.0}, 3.0, 7, random), 2, triangles);
    // The same square twice: the dots it holds lie in an even number.
    addSubpath(QPolygonF({{1, 15}, {4, 15}, {4, 18}, {1, 18}}), 3, triangles);
    addSubpath(QPolygonF({{1, 15}, {4, 15}, {4, 18}, {1, 18}}), 4, triangles);

    const TriangleRowScan scan(triangles, c.dotsPerMm);
    TriangleRowScan::Cursor cursor;
    RowRuns runs;
    const int firstDot = -3;
    // The shapes end at 19 mm at most, so 21 mm and three dots before zero leave an empty margin
    // on every side. At 2 dots per millimetre this gives 42 + 6 = 48 dots, from -3 to 44. Rows use
    // the same range.
    const int dotCount = int(std::ceil(21.0 * c.dotsPerMm)) + 6;
    int insideDots = 0;
    for (int row = -3; row < dotCount - 3; ++row) {
        scan.scanRow(cursor, row, firstDot, dotCount, runs);
        expectWellFormed(runs, firstDot, dotCount);
        const std::vector<ScannedDot> dots = dotsOf(scan, runs, row, firstDot, dotCount);
        for (int k = 0; k < dotCount; ++k) {
            const PlainDot expected =
                plainDot(triangles, double(firstDot + k) / c.dotsPerMm, double(row) / c.dotsPerMm);
            ASSERT_EQ(dots[std::size_t(k)].inside, expected.inside) << "row " << row << " dot " << k;
            if (expected.inside) {
                ++insideDots;
                // Compared only for inside dots: plainDot also fills uv where an even number of
                // subpaths hold the dot, while dotsOf leaves it at (0, 0) there.
                ASSERT_EQ(dots[std::size_t(k)].uv, expected.uv) << "row " << row << " dot " << k;
            }
        }
    }
    // Without this, a set of triangles that covers no dot would pass with nothing compared.
    EXPECT_GT(insideDots, 0);
}

// Whole rates put dots exactly on the squares' corners and edges: (1, 15) is dot 2 of row 30 at
// rate 2. At 7.3 most dots fall between such places. The case names may hold only letters, digits
// and underscores, as they become part of the test name.
INSTANTIATE_TEST_SUITE_P(Outlines, TriangleRowScanTest,
                         testing::Values(ScanCase{"coarse", 1, 12, 2.0}, ScanCase{"fine", 2, 40, 7.3},
                                         ScanCase{"many_corners", 3, 300, 5.0},
                                         ScanCase{"dot_per_mm", 4, 25, 1.0}),
                         [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// The cursor carries state from one row to the next, so the same cursor climbs from row 0 to 40
// and then goes back down, starting with row 40 a second time. Only the inside flags are compared.
TEST(TriangleRowScanTest, RowsInAnyOrderGiveTheSameCoverage)
{
    std::vector<Triangle> triangles;
    std::mt19937 random(9);
    addSubpath(wobblyRing({5.0, 5.0}, 4.0, 30, random), 0, triangles);
    const TriangleRowScan scan(triangles, 4.0);
    TriangleRowScan::Cursor cursor;
    RowRuns runs;
    // Reads runs by reference, so it describes whichever row was scanned last and must be called
    // straight after scanRow with that same row.
    const auto insideOf = [&](int row) {
        std::vector<bool> inside;
        for (const ScannedDot& dot : dotsOf(scan, runs, row, 0, 40))
            inside.push_back(dot.inside);
        return inside;
    };
    std::vector<std::vector<bool>> forward;
    for (int row = 0; row <= 40; ++row) {
        scan.scanRow(cursor, row, 0, 40, runs);
        forward.push_back(insideOf(row));
    }
    for (int row = 40; row >= 0; --row) {
        scan.scanRow(cursor, row, 0, 40, runs);
        EXPECT_EQ(insideOf(row), forward[std::size_t(row)]) << "row " << row;
    }
}

// The smaller ring lies within the larger one and makes a hole, so a row through the middle has
// several runs. Both scans start with a new cursor, which leaves the block as the only difference
// between them.
TEST(TriangleRowScanTest, BlocksOfARowGiveTheWholeRowsCoverage)
{
    std::vector<Triangle> triangles;
    std::mt19937 random(12);
    addSubpath(wobblyRing({5.0, 5.0}, 4.0, 30, random), 0, triangles);
    addSubpath(wobblyRing({5.0, 5.0}, 2.0, 12, random), 1, triangles);
    const TriangleRowScan scan(triangles, 6.0);
    for (int row = 0; row <= 60; ++row) {
        TriangleRowScan::Cursor whole;
        RowRuns all;
        scan.scanRow(whole, row, 0, 60, all);
        const std::vector<ScannedDot> allDots = dotsOf(scan, all, row, 0, 60);
        // At 6 dots per millimetre, 31 is close to the centre at 5 mm and cuts through the shape,
        // while 59 leaves a block of a single dot beyond the outer ring, which ends by dot 54.
        for (int from : {0, 7, 31, 59}) {
            TriangleRowScan::Cursor part;
            RowRuns block;
            scan.scanRow(part, row, from, 60 - from, block);
            expectWellFormed(block, from, 60 - from);
            const std::vector<ScannedDot> blockDots = dotsOf(scan, block, row, from, 60 - from);
            for (int k = from; k < 60; ++k) {
                ASSERT_EQ(blockDots[std::size_t(k - from)].inside, allDots[std::size_t(k)].inside) << row << " " << k;
                ASSERT_EQ(blockDots[std::size_t(k - from)].uv, allDots[std::size_t(k)].uv) << row << " " << k;
            }
        }
    }
}

} // namespace
