#include "GrowableBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
void* CReallocate(void* block, size_t bytes)
{
    return std::realloc(block, bytes);
}
void* CAllocate(size_t bytes)
{
    return std::malloc(bytes);
}
void CRelease(void* block)
{
    std::free(block);
}

const GrowableBuffer::Allocator cHeap{CReallocate, CAllocate, CRelease};
const GrowableBuffer::Allocator* heap = &cHeap;

constexpr int64_t kPage = 4096;
constexpr int64_t kPageSlack = 96; // what a heap block header is assumed to take from a page
constexpr int64_t kMaxReserve = 0x400000;

// The capacity the growth rule gives a block that must hold newSize bytes. The sums are formed
// in 64 bits; a result beyond the 32-bit range is returned as such and refused by the caller.
int64_t CapacityFor(int64_t newSize, int64_t granularity)
{
    if (newSize < 1)
        return 0;
    int64_t reserve = std::max(newSize / 2, granularity);
    if (granularity < kPage)
        return newSize + reserve;
    // Whole pages of reserve, at least one and at most 4 MiB, so the block plus the heap's own
    // header ends on a page boundary.
    reserve = std::clamp(reserve / kPage * kPage, kPage, kMaxReserve);
    return (newSize + reserve + kPageSlack) / kPage * kPage - kPageSlack;
}
} // namespace

GrowableBuffer::GrowableBuffer(int32_t granularity) : granularity(granularity > 0 ? granularity : 1) {}

GrowableBuffer::~GrowableBuffer()
{
    if (data)
        heap->release(data);
}

void GrowableBuffer::SetAllocatorForTesting(const Allocator* allocator)
{
    heap = allocator ? allocator : &cHeap;
}

void* GrowableBuffer::Resize(int32_t newSize, bool allowShrink)
{
    if (newSize < 0)
        newSize = 0;
    if (newSize == size)
        return Data();

    // Shrink only when the size falls below half the capacity and also more than four
    // granularities below it, so a size that wobbles around a boundary never thrashes the heap.
    int32_t shrinkThreshold = 0;
    if (allowShrink && newSize < size)
    {
        const int64_t fourUnits = 4 * static_cast<int64_t>(granularity);
        shrinkThreshold =
            static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(capacity / 2, capacity - fourUnits), 1));
    }

    if (newSize > capacity || newSize < shrinkThreshold)
    {
        const int64_t newCapacity = CapacityFor(newSize, granularity);
        if (newCapacity > std::numeric_limits<int32_t>::max())
            return Data(); // cannot be represented: treated like a heap that has no such block
        if (newCapacity != capacity)
        {
            if (newCapacity <= 0)
            {
                heap->release(data);
                data = nullptr;
                capacity = 0;
                size = 0;
                return nullptr;
            }
            auto* block = static_cast<uint8_t*>(heap->reallocate(data, static_cast<size_t>(newCapacity)));
            if (!block)
            {
                block = static_cast<uint8_t*>(heap->allocate(static_cast<size_t>(newCapacity)));
                if (!block)
                    return Data(); // unchanged: same block, capacity and size
                if (data)
                {
                    std::memcpy(block, data, static_cast<size_t>(std::min(size, newSize)));
                    heap->release(data);
                }
            }
            data = block;
            capacity = static_cast<int32_t>(newCapacity);
        }
    }
    size = newSize;
    return Data();
}

int32_t GrowableBuffer::ResizeZeroed(int32_t newSize)
{
    const int32_t previous = size;
    Resize(newSize, true);
    // Compare with the size reached, not the one asked for: a failed growth zeroes nothing.
    if (size > previous)
        std::memset(data + previous, 0, static_cast<size_t>(size - previous));
    return previous;
}
