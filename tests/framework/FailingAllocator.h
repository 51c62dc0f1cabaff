#pragma once
// Installs a heap for GrowableBuffer that refuses every allocation and reallocation while the
// object lives, so a test can show what a full heap does to a store.
#include "GrowableBuffer.h"

#include <cstdlib>

class FailingAllocator
{
public:
    FailingAllocator() { GrowableBuffer::SetAllocatorForTesting(&refusing); }
    ~FailingAllocator() { GrowableBuffer::SetAllocatorForTesting(nullptr); }
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

private:
    static void* Refuse(void*, size_t) { return nullptr; }
    static void* RefuseFresh(size_t) { return nullptr; }
    static void Release(void* block) { std::free(block); }
    static constexpr GrowableBuffer::Allocator refusing{Refuse, RefuseFresh, Release};
};
