#include "MeterFeed.h"

#include <algorithm>
#include <new>

MeterFeed::MeterFeed(const MeterKind* meterKinds, int32_t meterCount)
{
    count = std::clamp(meterCount, 0, kMaxMeterOutputs);
    for (int32_t i = 0; i < count; ++i)
        kinds[i] = meterKinds[i];
    slots.reset(new (std::nothrow) Slot[kSlots]);
    values.reset(new (std::nothrow) std::atomic<double>[static_cast<size_t>(kSlots) * std::max(count, 1)]);
    ready = count > 0 && slots && values;
}

void MeterFeed::Publish(const double* blockValues, int32_t frames)
{
    if (!ready || frames <= 0)
        return;
    const uint64_t block = published.load(std::memory_order_relaxed);
    Slot& slot = slots[block % kSlots];
    std::atomic<double>* to = &values[(block % kSlots) * static_cast<uint64_t>(count)];
    producerFrames += static_cast<uint64_t>(frames);
    const auto sequence = static_cast<uint32_t>(2 * (block + 1));
    slot.sequence.store(sequence - 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int32_t i = 0; i < count; ++i)
        to[i].store(blockValues[i], std::memory_order_relaxed);
    slot.frames.store(frames, std::memory_order_relaxed);
    slot.endFrame.store(producerFrames, std::memory_order_relaxed);
    slot.sequence.store(sequence, std::memory_order_release);
    published.store(block + 1, std::memory_order_release);
}

bool MeterFeed::ReadSlot(uint64_t block, double* blockValues, int32_t* frames, uint64_t* endFrame) const
{
    const Slot& slot = slots[block % kSlots];
    const std::atomic<double>* from = &values[(block % kSlots) * static_cast<uint64_t>(count)];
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
