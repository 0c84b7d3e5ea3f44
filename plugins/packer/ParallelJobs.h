// Runs independent jobs on OpenMP's threads, each taken as a thread becomes
// free (dynamic scheduling). The jobs must not share anything they write.
//
// No exception leaves the parallel region: a job that throws is caught on
// its thread, the other jobs still run, and once all have ended the
// exception of the lowest-numbered failed job is thrown again on the calling
// thread, so the caller fails cleanly with one error.
//
// GCC's OpenMP runtime is not instrumented for ThreadSanitizer, whose
// builds would report every hand-over at its barriers; there the same jobs
// run on standard threads, as many as OpenMP would use (fewer when the
// system refuses more), taking job numbers from one atomic counter, so the
// sanitizer checks the jobs' own sharing.
#pragma once

#include <omp.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace parallel_jobs_detail {

// The first failure by job number, from any thread.
class FirstFailure {
public:
    void record(int job)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_error || job < m_job) {
            m_job = job;
            m_error = std::current_exception();
        }
    }
    void rethrow() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::mutex m_mutex;
    int m_job = 0;
    std::exception_ptr m_error;
};

} // namespace parallel_jobs_detail

template <typename Job>
void runParallelJobs(int count, const Job& job)
{
    parallel_jobs_detail::FirstFailure failure;
    const auto guarded = [&](int k) {
        try {
            job(k);
        } catch (...) {
            failure.record(k);
        }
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
    failure.rethrow();
}
