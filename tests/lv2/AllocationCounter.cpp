/*
 * Replaces the global operator new and delete with versions on malloc and free, and counts the new
 * calls between the start and stop functions. All forms of new go through one helper.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Both are per thread, so other threads neither disturb a count nor need a lock.
thread_local bool counting = false;
thread_local int64_t allocations = 0;

void* Allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void StartCountingAllocations()
{
    allocations = 0;
    counting = true;
}

int64_t StopCountingAllocations()
{
    counting = false;
    return allocations;
}

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

// The framework allocates with the non-throwing forms; they must pair with the same free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // This form may not throw, so bad_alloc becomes null.
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
