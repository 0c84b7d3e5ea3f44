// The no-fit-polygon cache: the task list, the same cache on any number of
// threads, a pair that cannot be computed and a worker that throws.
#include "BinPlacement.h"
#include "NfpCache.h"
#include "ParallelJobs.h"

#include "DebugMessageCapture.h"
#include "NfpOracle.h"
#include "NfpTestShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <omp.h>

using namespace nfpshapes;

namespace {

// The same seed gives the same parts. Ids start at 1, clear of the bin's -1, and copies get 100 +
// k: with a count of 14, the parts at k = 4 and k = 9 return as 104 and 109, making 16 records. A
// count above 104 would make ids collide.
QVector<NestPart> randomParts(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    QVector<NestPart> parts;
    for (int k = 0; k < count; ++k) {
        QPolygonF outline = k % 2 ? randomStar(rng, 8, 15) : randomOrthogonal(rng, 3);
        parts.append(NestPart(outline, k + 1, 90.0 * (k % 4)));
        if (k % 5 == 4)
            parts.append(NestPart(outline, 100 + k, 90.0 * (k % 4))); // a copy: memoised
    }
    return parts;
}

} // namespace

TEST(NfpCache, TasksInOrder)
{
    const NestPart bin(uShape(100, 100, 30, 40, 20), -1, 0.0);
    const QVector<NestPart> records{NestPart(rectangle(5, 5), 7, 0.0), NestPart(rectangle(5, 6), 8, 0.0),
                                    NestPart(rectangle(6, 5), 9, 45.0)};
    const QVector<NfpTask> tasks = collectNfpTasks(records, bin, {});
    // Each record in turn is paired with the bin first, then with the records before it. Three
    // records thus give 1 + 2 + 3 = 6 tasks, and in a pair of parts idA is always the earlier
    // record.
    const std::pair<int, int> expected[] = {{-1, 7}, {-1, 8}, {7, 8}, {-1, 9}, {7, 9}, {8, 9}};
    ASSERT_EQ(tasks.size(), 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(tasks[k].key.idA, expected[k].first) << k;
        EXPECT_EQ(tasks[k].key.idB, expected[k].second) << k;
        EXPECT_EQ(tasks[k].key.inside, tasks[k].key.idA == -1) << k;
    }
    // The last task is the pair 8 / 9, so its second rotation is that of record 9.
    EXPECT_EQ(tasks[5].key.rotationB, 45.0);
    NfpCache cache;
    // Task 2 is the pair 7 / 8. An empty value under its key is enough for it to count as done,
    // which leaves five tasks.
    cache[tasks[2].key] = {};
    EXPECT_EQ(collectNfpTasks(records, bin, cache).size(), 5);
}

TEST(NfpCache, SameCacheOnOneAndEightThreads)
{
    const QVector<NestPart> records = randomParts(14, 5);
    const NestPart bin(uShape(200, 200, 60, 50, 40), -1, 0.0);
    DebugMessageCapture quiet;
    NfpCache caches[2];
    const int threads[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        omp_set_num_threads(threads[k]);
        fillNfpCache(records, bin, caches[k]);
    }
    // The thread count is a setting of the whole program, so it is put back for the tests that
    // follow.
    omp_set_num_threads(omp_get_num_procs());
    // With equal sizes, finding every key of the first cache in the second proves that both hold
    // the same keys. A missing key makes at() throw, which fails the test.
    ASSERT_EQ(caches[0].size(), caches[1].size());
    for (const auto& [key, value] : caches[0])
        EXPECT_TRUE(nfporacle::sameBits(value, caches[1].at(key))) << key.idA << "/" << key.idB;
}

TEST(NfpCache, ProgressNeverGoesBackOnEightThreads)
{
    const QVector<NestPart> records = randomParts(14, 7);
    const NestPart bin(uShape(200, 200, 60, 50, 40), -1, 0.0);
    DebugMessageCapture quiet;
    std::vector<int> reported;
    omp_set_num_threads(8);
    NfpCache cache;
    // The plain push_back has no lock, so this relies on the fill never making two progress calls
    // at the same time.
    fillNfpCache(records, bin, cache, [&reported](int value) { reported.push_back(value); });
    omp_set_num_threads(omp_get_num_procs());
    // Must stop the test here, as back() on an empty vector is undefined.
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), 90);
}

// Obstacles count in the bin's fill, so without a cap many obstacles and
// few parts would report far beyond 100 percent.
TEST(NfpCache, PlacementProgressStaysWithinOneHundred)
{
    const NestPart bin(QPolygonF({{0, 0}, {200, 0}, {200, 100}}), -1, 0.0, nullptr, true);
    QVector<NestPart> obstacles;
    for (int k = 0; k < 6; ++k)
        obstacles.append(NestPart(rectangle(5, 5).translated(10 + 20 * k, 80), 100 + k, 0.0));
    const QVector<NestPart> parts{NestPart(rectangle(10, 10), 1, 0.0), NestPart(rectangle(10, 10), 2, 0.0)};
    DebugMessageCapture quiet;
    NfpCache cache;
    // Obstacles go before the parts, so in their shared keys the obstacle is idA, following the
    // order of the task list.
    fillNfpCache(obstacles + parts, bin, cache);
    std::vector<int> reported;
    const QVector<QVector<Placement>> bins =
        placeInBins(parts, obstacles, bin, cache, [&reported](int value) { reported.push_back(value); });
    ASSERT_EQ(bins.size(), 1);
    ASSERT_FALSE(reported.empty());
    for (int value : reported)
        EXPECT_LE(value, 100);
}

TEST(NfpCache, ForcedFailureBlocksThePairOnly)
{
    const NestPart bin(QPolygonF({{0, 0}, {100, 0}, {100, 50}}), -1, 0.0, nullptr, true);
    const QVector<NestPart> parts{NestPart(rectangle(30, 30), 1, 0.0), NestPart(rectangle(30, 28), 2, 0.0),
                                  NestPart(rectangle(30, 29), 3, 0.0)};
    // Only the pair 1 / 3 comes back empty, which stands for a pair that cannot be computed; all
    // others get their real result.
    const NfpFunction failing = [](const NfpTask& task) {
        return task.key.idA == 1 && task.key.idB == 3 ? QVector<QPolygonF>() : computeNfp(task);
    };
    NfpCache cache;
    DebugMessageCapture capture;
    fillNfpCache(parts, bin, cache, {}, failing);
    // The whole list is compared, so the failed pair must be reported exactly once and no other
    // message may appear.
    EXPECT_EQ(capture.messages(), QStringList{"Error creating nfp:  1 / 3"});
    // The failure is kept as an empty entry rather than left out; at() would throw if the key were
    // absent.
    EXPECT_TRUE(cache.at({1, 3, false, 0.0, 0.0}).isEmpty());

    const QVector<QVector<Placement>> bins = placeInBins(parts, {}, bin, cache);
    // Three widths of 30 take 90 of the bin's 100, so room is not what opens a second bin. Parts 1
    // and 2 share the first, and part 3 has to leave because its pair with part 1 is blocked.
    ASSERT_EQ(bins.size(), 2);
    EXPECT_EQ(bins[0].size(), 2);
    EXPECT_EQ(bins[1].size(), 1);
    EXPECT_EQ(bins[1][0].itemId, 3);
    // Takes the first placement to be part 1 (30 high) and the second part 2 (28 high), and allows
    // only rounding noise as overlap.
    EXPECT_LT(nfporacle::overlapArea(rectangle(30, 30).translated(bins[0][0].position), rectangle(30, 28),
                                     bins[0][1].position, 1e-3),
              1e-9);
}

// Memory running out in one worker must not end the program: the fill
// throws once afterwards on the calling thread and the cache stays as it
// was, on one thread and on eight.
TEST(NfpCache, AllocationFailureInOneWorkerFailsTheFillOnce)
{
    const QVector<NestPart> records = randomParts(10, 3);
    const NestPart bin(uShape(200, 200, 60, 50, 40), -1, 0.0);
    // Ten random parts have the ids 1 to 10, so the pair 3 / 6 is certain to come up and throw.
    const NfpFunction failing = [](const NfpTask& task) {
        if (task.key.idA == 3 && task.key.idB == 6)
            throw std::bad_alloc();
        return computeNfp(task);
    };
    DebugMessageCapture quiet;
    for (const int threads : {1, 8}) {
        omp_set_num_threads(threads);
        NfpCache cache;
        // No record has the id 999, so this entry stands for earlier work. A size of 1 after the
        // throw means that no pair computed before the failure was left in the cache.
        cache[{-1, 999, true, 0.0, 0.0}] = {};
        EXPECT_THROW(fillNfpCache(records, bin, cache, {}, failing), std::bad_alloc) << threads << " threads";
        EXPECT_EQ(cache.size(), 1u) << threads << " threads";
    }
    omp_set_num_threads(omp_get_num_procs());
}

TEST(NfpCache, ParallelJobsRethrowTheFirstFailureAfterTheLoop)
{
    for (const int threads : {1, 8}) {
        omp_set_num_threads(threads);
        // Atomic because the jobs count themselves from several threads at once.
        std::atomic<int> ran{0};
        try {
            runParallelJobs(400, [&ran](int job) {
                ++ran;
                // Two jobs throw, but only one exception can reach the caller. On eight threads
                // either may come first, so both texts are accepted below.
                if (job == 7 || job == 23)
                    throw std::runtime_error("job " + std::to_string(job));
            });
            // Reached only when the loop returns normally. It records the failure without ending
            // the test, so the other thread count still runs.
            ADD_FAILURE() << "nothing thrown on " << threads << " threads";
        } catch (const std::runtime_error& error) {
            const std::string what = error.what();
            EXPECT_TRUE(what == "job 7" || what == "job 23") << what;
        }
        // Jobs not begun when the first one threw are skipped: on one
        // thread, all after it.
        if (threads == 1) {
            // Jobs 0 to 7 make eight, as a job is counted before it throws. On eight threads the
            // number depends on timing and is not checked.
            EXPECT_EQ(ran.load(), 8);
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}
