#pragma once
// The one heap store every variable-length list, text and chunk of the framework rests on.
// Its growth rule fixes each store's capacity and the moments a block moves, so the audio
// path can rely on buffers that were sized beforehand never reallocating while it runs.
#include <cstddef>
#include <cstdint>

class GrowableBuffer
{
public:
    explicit GrowableBuffer(int32_t granularity = 4096);
    ~GrowableBuffer();
    GrowableBuffer(const GrowableBuffer&) = delete;
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;

    // Sets the size to newSize bytes (negative counts as 0), growing or shrinking the block by the
    // growth rule. Returns the data, or null when the size is 0. When the heap cannot supply a block
    // the buffer stays exactly as it was and its current data is returned: callers detect the
    // failure by comparing Size() with what they asked for.
    void* Resize(int32_t newSize, bool allowShrink = true);
    // Resize with shrinking allowed; bytes past the previous size are zeroed. Returns the previous size.
    int32_t ResizeZeroed(int32_t newSize);

    void* Data() const { return size > 0 ? data : nullptr; }
    int32_t Size() const { return size; }
    int32_t Capacity() const { return capacity; }
    int32_t Granularity() const { return granularity; }

    // Replaceable heap functions, so that tests can make allocation fail.
    struct Allocator
    {
        void* (*reallocate)(void* block, size_t bytes);
        void* (*allocate)(size_t bytes);
        void (*release)(void* block);
    };
    // Null restores the C heap. Not thread-safe: tests only.
    static void SetAllocatorForTesting(const Allocator* allocator);

private:
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t size = 0;
    int32_t granularity;
};
