// Allocation failure on demand inside OpenMP parallel regions, for tests of
// what the rasterizer does when memory runs out on its worker threads. The
// test program that links ParallelAllocationFault.cpp replaces the global
// operator new and delete (over malloc and free): while a fault is armed,
// every allocation made inside an active parallel region throws
// std::bad_alloc (the nothrow forms return null); allocations outside a
// region, and all of them when no fault is armed, succeed as usual.
#pragma once

namespace rastertest {

// Arms the fault for its lifetime. Not nestable.
class ParallelAllocationFault {
public:
    ParallelAllocationFault();
    ~ParallelAllocationFault();
    ParallelAllocationFault(const ParallelAllocationFault&) = delete;
    ParallelAllocationFault& operator=(const ParallelAllocationFault&) = delete;

    // How many allocations have been refused since the fault was armed.
    static int refusals();
};

} // namespace rastertest
