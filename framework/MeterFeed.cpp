#include "MeterFeed.h"

#include <algorithm>
#include <new>

MeterFeed::MeterFeed(const MeterKind* meterKinds, int32_t meterCount)
{
    count = std::clamp(meterCount, 0, kMaxMeterOutputs);
    for (int32_t i = 0; i < count; ++i)
        kinds[i] = meterKinds[i];
}

MeterFeed::~MeterFeed()
{
    delete ring.load(std::memory_order_acquire);
}

bool MeterFeed::Attach(uint32_t slots, int32_t windowFrames)
{
    if (ring.load(std::memory_order_acquire))
        return true;
    if (count <= 0)
        return false;
    std::unique_ptr<Ring> fresh(new (std::nothrow) Ring);
    if (!fresh)
        return false;
    fresh->size = std::max(slots, kMinSlots);
    fresh->windowFrames = std::max(windowFrames, 1);
    fresh->slots.reset(new (std::nothrow) Slot[fresh->size]);
    fresh->values.reset(new (std::nothrow) std::atomic<double>[static_cast<size_t>(fresh->size) * count]);
    if (!fresh->slots || !fresh->values)
        return false;
    // Everything above reaches the producer with the ring (release, against its acquire load).
    Ring* expected = nullptr;
    if (ring.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel,
                                     std::memory_order_acquire))
        fresh.release();
    return true; // ours, or the one attached before it
}

uint32_t MeterFeed::Slots() const
{
    const Ring* own = ring.load(std::memory_order_acquire);
    return own ? own->size : 0;
}

int32_t MeterFeed::WindowFrames() const
{
    const Ring* own = ring.load(std::memory_order_acquire);
    return own ? own->windowFrames : 0;
}

bool MeterFeed::Publish(const double* blockValues, int32_t frames)
{
    Ring* const own = ring.load(std::memory_order_acquire);
    if (!own || frames <= 0)
        return false;
    const uint64_t block = own->published.load(std::memory_order_relaxed);
    const uint64_t index = block % own->size;
    Slot& slot = own->slots[index];
    std::atomic<double>* to = &own->values[index * static_cast<uint64_t>(count)];
    own->producerFrames += static_cast<uint64_t>(frames);
    const auto sequence = static_cast<uint32_t>(2 * (block + 1));
    slot.sequence.store(sequence - 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int32_t i = 0; i < count; ++i)
        to[i].store(blockValues[i], std::memory_order_relaxed);
    slot.frames.store(frames, std::memory_order_relaxed);
    slot.endFrame.store(own->producerFrames, std::memory_order_relaxed);
    slot.sequence.store(sequence, std::memory_order_release);
    own->published.store(block + 1, std::memory_order_release);
    return true;
}

bool MeterFeed::ReadSlot(const Ring& own, uint64_t block, double* blockValues, int32_t* frames,
                         uint64_t* endFrame) const
{
    const uint64_t index = block % own.size;
    const Slot& slot = own.slots[index];
    const std::atomic<double>* from = &own.values[index * static_cast<uint64_t>(count)];
    const auto sequence = static_cast<uint32_t>(2 * (block + 1));
    if (slot.sequence.load(std::memory_order_acquire) != sequence)
        return false;
    for (int32_t i = 0; i < count; ++i)
        blockValues[i] = from[i].load(std::memory_order_relaxed);
    *frames = slot.frames.load(std::memory_order_relaxed);
    *endFrame = slot.endFrame.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return slot.sequence.load(std::memory_order_relaxed) == sequence;
}
