// Runs independent jobs on OpenMP's threads, each taken as a thread becomes
// free (dynamic scheduling). The jobs must not share anything they write.
//
// No exception leaves the parallel region: a job that throws is caught on
// its thread (the rasterizer's ParallelExceptions), the jobs not yet begun
// are skipped, and once the region has ended the first exception thrown is
// thrown again on the calling thread, so the caller fails cleanly with one
// error.
//
// GCC's OpenMP runtime is not instrumented for ThreadSanitizer, whose
// builds would report every hand-over at its barriers; there the same jobs
// run on standard threads, as many as OpenMP would use (fewer when the
// system refuses more), taking job numbers from one atomic counter, so the
// sanitizer checks the jobs' own sharing.
#pragma once

#include "raster/ParallelExceptions.h"

#include <omp.h>

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

template <typename Job>
void runParallelJobs(int count, const Job& job)
{
    ParallelExceptions exceptions;
    const auto guarded = [&](int k) {
        if (!exceptions.failed())
            exceptions.guard([&] { job(k); });
    };
#if defined(__SANITIZE_THREAD__)
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int k = next++; k < count; k = next++)
            guarded(k);
    };
    std::vector<std::thread> threads;
    try {
        for (int t = 1; t < omp_get_max_threads(); ++t)
            threads.emplace_back(worker);
    } catch (const std::system_error&) {
        // The threads that did start, and this one, share the jobs.
    }
    worker();
    for (std::thread& thread : threads)
        thread.join();
#else
#pragma omp parallel for schedule(dynamic, 1)
    for (int k = 0; k < count; ++k)
        guarded(k);
#endif
    exceptions.rethrowFirst();
}
