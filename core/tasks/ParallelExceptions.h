// Carrying an exception out of an OpenMP parallel region. An exception that
// leaves a region (or a thread of it) ends the program with std::terminate,
// so each thread's work runs inside `guard`, which keeps the first exception
// and lets the other threads stop early; after the region, on the thread
// that opened it, `rethrowFirst` throws it again where it can be caught.
#pragma once

#include <atomic>
#include <exception>

class ParallelExceptions {
public:
    // Runs `work()` on the calling thread of the region; whatever it throws
    // is kept (the first exception of the region) and never leaves `guard`.
    template <typename Work>
    void guard(Work&& work) noexcept
    {
        try {
            work();
        } catch (...) {
            keep(std::current_exception());
        }
    }

    // Whether some thread has thrown; threads may poll it to stop early.
    bool failed() const noexcept { return anyFailed.load(std::memory_order_relaxed); }

    // After the region: throws the kept exception, or returns when none was
    // thrown.
    void rethrowFirst() const
    {
        if (first)
            std::rethrow_exception(first);
    }

private:
    void keep(std::exception_ptr thrown) noexcept
    {
        // Only the thread that raises the flag writes `first`; it is read
        // after the region, whose end orders the write before the read.
        if (!anyFailed.exchange(true, std::memory_order_acq_rel))
            first = std::move(thrown);
    }

    std::atomic<bool> anyFailed{false};
    std::exception_ptr first; // written by the first thread that fails
};
