// The bin placement on many threads: the same bins, parts and positions,
// exactly, as on one; and a cache it uses up as it goes gives the same bins
// as one it leaves whole.
#include "BinPlacement.h"
#include "NfpCache.h"

#include "DebugMessageCapture.h"
#include "NfpTestShapes.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <random>

using namespace nfpshapes;

namespace {

// Parts of random stars and orthogonal shapes, some turned, some copies of
// others, of which some cannot fit.
QVector<NestPart> mixedParts(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    QVector<NestPart> parts;
    for (int k = 0; k < count; ++k) {
        const QPolygonF outline = k % 3 ? randomStar(rng, 10, 9) : randomOrthogonal(rng, 3);
        parts.append(NestPart(outline, k + 1, 90.0 * (k % 2)));
        if (k % 7 == 6)
            parts.append(NestPart(outline, 200 + k, 90.0 * (k % 2)));
    }
    parts.append(NestPart(rectangle(130, 10), 400, 0.0)); // wider than the bin
    return parts;
}

} // namespace

// Parts of random stars and orthogonal shapes, some turned, round two kept-
// free squares, filling several bins: enough records for the parallel
// work to be split among threads.
TEST(BinPlacement, SameBinsOnOneAndEightThreads)
{
    const QVector<NestPart> parts = mixedParts(17, 40);
    const QVector<NestPart> obstacles{NestPart(rectangle(10, 10).translated(40, 30), 100, 0.0),
                                      NestPart(rectangle(8, 20).translated(90, 5), 101, 0.0)};
    const NestPart bin(QPolygonF({{0, 0}, {120, 0}, {120, 80}}), -1, 0.0, nullptr, true);
    DebugMessageCapture quiet;
    NfpCache cache;
    fillNfpCache(obstacles + parts, bin, cache);
    QVector<QVector<Placement>> bins[2];
    const int threads[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        omp_set_num_threads(threads[k]);
        bins[k] = placeInBins(parts, obstacles, bin, cache);
    }
    omp_set_num_threads(omp_get_num_procs());
    ASSERT_GE(bins[0].size(), 2);
    EXPECT_TRUE(bins[0] == bins[1]);
}

// Every pair the placement drops must be one no later step needs: with kept-
// free regions in every bin, locked items in the first only, several bins and
// parts that never fit (one wider than the bin, one too large beside the
// kept-free square), the bins are the same whether the placement uses
// the cache up or works on a copy, and the caller's cache stays whole.
TEST(BinPlacement, UsingTheCacheUpChangesNothing)
{
    const QVector<NestPart> parts = mixedParts(23, 16);
    const QVector<NestPart> obstacles{NestPart(rectangle(12, 12).translated(25, 15), 500, 0.0)};
    const QVector<NestPart> locked{NestPart(rectangle(20, 6).translated(0, 39), 501, 0.0),
                                   NestPart(rectangle(6, 6).translated(54, 0), 502, 0.0)};
    const NestPart bin(QPolygonF({{0, 0}, {60, 0}, {60, 45}}), -1, 0.0, nullptr, true);
    DebugMessageCapture quiet;
    NfpCache cache;
    fillNfpCache(obstacles + locked + parts, bin, cache);
    const std::size_t entries = cache.size();
    const QVector<QVector<Placement>> onCopy = placeInBins(parts, obstacles, bin, cache, {}, locked);
    EXPECT_EQ(cache.size(), entries);
    NfpCache handedOver = cache;
    const QVector<QVector<Placement>> usedUp = placeInBins(parts, obstacles, bin, std::move(handedOver), {}, locked);
    ASSERT_GE(onCopy.size(), 3);
    EXPECT_TRUE(onCopy == usedUp);
    for (const QVector<Placement>& placements : usedUp) {
        for (const Placement& p : placements)
            EXPECT_NE(p.itemId, 400);
    }
}
