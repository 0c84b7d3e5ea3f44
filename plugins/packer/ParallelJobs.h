// Runs independent jobs on OpenMP's threads, each taken as a thread becomes
// free (dynamic scheduling). The jobs must not share anything they write.
//
// GCC's OpenMP runtime is not instrumented for ThreadSanitizer, whose
// builds would report every hand-over at its barriers; there the same jobs
// run on standard threads, as many as OpenMP would use, taking job numbers
// from one atomic counter, so the sanitizer checks the jobs' own sharing.
#pragma once

#include <omp.h>

#include <atomic>
#include <thread>
#include <vector>

template <typename Job>
void runParallelJobs(int count, const Job& job)
{
#if defined(__SANITIZE_THREAD__)
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int k = next++; k < count; k = next++)
            job(k);
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < omp_get_max_threads(); ++t)
        threads.emplace_back(worker);
    worker();
    for (std::thread& thread : threads)
        thread.join();
#else
#pragma omp parallel for schedule(dynamic, 1)
    for (int k = 0; k < count; ++k)
        job(k);
#endif
}
