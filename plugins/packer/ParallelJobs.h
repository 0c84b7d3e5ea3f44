// Runs independent jobs on OpenMP's threads, each taken as a thread becomes
// free (dynamic scheduling). The jobs must not share anything they write.
// A single job (and `own` with no jobs) runs on the calling thread without
// opening a parallel region, whose start and end cost more than small work:
// callers size their jobs so that one job is what is not worth sharing. No
// more threads are woken than there is work for (the jobs, and `own`), as
// each one woken must also be scheduled again before the region can end.
//
// No exception leaves the parallel region: a job that throws is caught on
// its thread (ParallelExceptions), the jobs not yet begun
// are skipped, and once the region has ended the first exception thrown is
// thrown again on the calling thread, so the caller fails cleanly with one
// error.
//
// GCC's OpenMP runtime is not instrumented for ThreadSanitizer, whose
// builds would report every hand-over at its barriers; there the same jobs
// run on standard threads, as many as the parallel region would have (fewer
// when the system refuses more), taking job numbers from one atomic counter,
// so the sanitizer checks the jobs' own sharing.
#pragma once

#include "tasks/ParallelExceptions.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

// What the calling thread does beside the jobs when it only shares them.
struct NoOwnWork {
    void operator()() const {}
};

// The calling thread first runs `own` (on itself, so what `own` allocates
// comes from that thread's heap), then takes jobs like the others; `own`
// is guarded like a job and skipped once a job has thrown. `own` and the
// jobs must not share anything they write.
template <typename Own, typename Job>
void runBesideParallelJobs(const Own& own, int count, const Job& job)
{
    if (count <= 1) {
        own();
        if (count == 1)
            job(0);
        return;
    }
    // A thread per job, and one more for `own`, at most as many as OpenMP
    // would use.
    const int teamSize = std::min(omp_get_max_threads(), std::is_same_v<Own, NoOwnWork> ? count : count + 1);
    ParallelExceptions exceptions;
    const auto guarded = [&](int k) {
        if (!exceptions.failed())
            exceptions.guard([&] { job(k); });
    };
    const auto ownGuarded = [&] {
        if (!exceptions.failed())
            exceptions.guard([&] { own(); });
    };
#if defined(__SANITIZE_THREAD__)
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int k = next++; k < count; k = next++)
            guarded(k);
    };
    std::vector<std::thread> threads;
    try {
        for (int t = 1; t < teamSize; ++t)
            threads.emplace_back(worker);
    } catch (const std::system_error&) {
        // The threads that did start, and this one, share the jobs.
    }
    ownGuarded();
    worker();
    for (std::thread& thread : threads)
        thread.join();
#else
#pragma omp parallel num_threads(teamSize)
    {
        if (omp_get_thread_num() == 0)
            ownGuarded();
#pragma omp for schedule(dynamic, 1) nowait
        for (int k = 0; k < count; ++k)
            guarded(k);
    }
#endif
    exceptions.rethrowFirst();
}

template <typename Job>
void runParallelJobs(int count, const Job& job)
{
    runBesideParallelJobs(NoOwnWork{}, count, job);
}
