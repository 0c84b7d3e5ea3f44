// Setting the OpenMP thread count for a test and restoring it when the test
// ends.
#pragma once

#include <omp.h>

#include <functional>
#include <utility>

namespace rastertest {

class OpenMpThreads {
public:
    OpenMpThreads() : saved(omp_get_max_threads()) {}
    explicit OpenMpThreads(int threads) : OpenMpThreads() { omp_set_num_threads(threads); }
    ~OpenMpThreads() { omp_set_num_threads(saved); }
    OpenMpThreads(const OpenMpThreads&) = delete;
    OpenMpThreads& operator=(const OpenMpThreads&) = delete;

    // The results of `run` on one thread and on eight.
    template <typename Result>
    std::pair<Result, Result> oneAndEight(const std::function<Result()>& run) const
    {
        omp_set_num_threads(1);
        Result one = run();
        omp_set_num_threads(8);
        Result eight = run();
        return {std::move(one), std::move(eight)};
    }

private:
    int saved;
};

} // namespace rastertest
