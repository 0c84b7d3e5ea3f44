// The replaced global allocation functions behind ParallelAllocationFault.
// Every form of operator new and delete is replaced, so that under the
// address sanitizer each block is allocated and freed by the same pair
// (malloc and free) whichever form a library calls.
#include "ParallelAllocationFault.h"

#include <omp.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed{false};
std::atomic<int> refused{0};

bool refuseHere()
{
    if (!armed.load(std::memory_order_relaxed) || !omp_in_parallel())
        return false;
    refused.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void* allocate(std::size_t size) noexcept
{
    if (refuseHere())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

} // namespace

namespace rastertest {

ParallelAllocationFault::ParallelAllocationFault()
{
    refused.store(0);
    armed.store(true);
}

ParallelAllocationFault::~ParallelAllocationFault()
{
    armed.store(false);
}

int ParallelAllocationFault::refusals()
{
    return refused.load();
}

} // namespace rastertest

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
