#pragma once
// The editor's gestures and changes on their way to the host's output event queue: a fixed ring
// with one writer (the main thread, where the editor runs) and one reader (process on the audio
// thread, or flush), so neither side waits or allocates.
#include <array>
#include <atomic>
#include <cstdint>

struct ClapOutgoingEvent
{
    uint16_t type; // CLAP_EVENT_PARAM_GESTURE_BEGIN, _END or CLAP_EVENT_PARAM_VALUE
    uint32_t paramId;
    double value; // plain value, for CLAP_EVENT_PARAM_VALUE
};

class ClapEventQueue
{
public:
    static constexpr uint32_t kCapacity = 1024;

    // Writer. False when the ring is full (the reader has not run for a long time): the event is
    // dropped rather than waited for.
    bool Push(const ClapOutgoingEvent& event)
    {
        const uint32_t w = writeIndex.load(std::memory_order_relaxed);
        if (w - readIndex.load(std::memory_order_acquire) >= kCapacity)
            return false;
        slots[w % kCapacity] = event;
        writeIndex.store(w + 1, std::memory_order_release);
        return true;
    }
    // Reader: the oldest event, or false when there is none.
    bool Peek(ClapOutgoingEvent& event) const
    {
        const uint32_t r = readIndex.load(std::memory_order_relaxed);
        if (r == writeIndex.load(std::memory_order_acquire))
            return false;
        event = slots[r % kCapacity];
        return true;
    }
    void Pop() { readIndex.store(readIndex.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    // Either side.
    bool Empty() const
    {
        return readIndex.load(std::memory_order_acquire) == writeIndex.load(std::memory_order_acquire);
    }

private:
    std::array<ClapOutgoingEvent, kCapacity> slots{};
    std::atomic<uint32_t> writeIndex{0};
    std::atomic<uint32_t> readIndex{0};
};
