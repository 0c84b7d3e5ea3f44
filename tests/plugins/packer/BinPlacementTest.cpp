// The bin placement on many threads: the same bins, parts and positions, bit
// for bit, as on one.
#include "BinPlacement.h"
#include "NfpCache.h"

#include "DebugMessageCapture.h"
#include "NfpTestShapes.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <random>

using namespace nfpshapes;

namespace {

bool sameBins(const QVector<QVector<Placement>>& x, const QVector<QVector<Placement>>& y)
{
    if (x.size() != y.size())
        return false;
    for (int b = 0; b < x.size(); ++b) {
        if (x[b].size() != y[b].size())
            return false;
        for (int k = 0; k < x[b].size(); ++k) {
            const Placement& p = x[b][k];
            const Placement& q = y[b][k];
            if (p.itemId != q.itemId || p.rotation != q.rotation
                || std::memcmp(&p.position, &q.position, sizeof(QPointF)) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// Parts of random stars and orthogonal shapes, some turned, round two kept-
// free squares, filling several bins: enough records for the parallel
// work to be split among threads.
TEST(BinPlacement, SameBinsOnOneAndEightThreads)
{
    std::mt19937 rng(17);
    QVector<NestPart> parts;
    for (int k = 0; k < 40; ++k) {
        const QPolygonF outline = k % 3 ? randomStar(rng, 10, 9) : randomOrthogonal(rng, 3);
        parts.append(NestPart(outline, k + 1, 90.0 * (k % 2)));
    }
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
    EXPECT_TRUE(sameBins(bins[0], bins[1]));
}
