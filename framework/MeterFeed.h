#pragma once
// The meter values from the audio side to one reader, without a lock and without a
// read-modify-write on the audio thread. Each block the audio side publishes one slot (a value per
// meter and the block's frames) into a ring; the reader visits, in order, every slot written since
// its last visit. A reader that falls more than the ring behind (an editor closed for a while)
// gets the slots still there, and the frames of the lost ones as one stretch of rest values, so
// ballistics driven by the frames still cover the whole time.
//
// The ring is the reader's: most instances never show their meters (no editor opened), so the
// feed starts without one and Publish does nothing until a reader attaches. Attach, once, on any
// thread but the audio thread, allocates a ring sized for that reader and publishes it with a
// release store; the producer picks it up with an acquire load and writes into it from its next
// block on, so a reader that attaches after audio ran starts from rest. A ring once published
// never changes and is freed only with the feed.
//
// Threads: Publish from one producer (the audio thread; in an editor apart from the audio, the
// editor's thread itself); Attach and Visit from one reader. Each slot is a small seqlock: the
// reader skips a slot the producer overwrote meanwhile. Neither side ever waits; nothing
// allocates but Attach.
#include "MeterOutputs.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The longest stretch one slot covers: an effect measures its blocks in windows of at most this
// many frames, so ballistics run over the slots fall within a small fraction of a meter's frame of
// a follower stepped on every sample.
constexpr int32_t kMeterWindowFrames = 128;

class MeterFeed
{
public:
    // An editor's ring: at blocks of 64 frames about 1.4 s at 48 kHz, far more than an editor's
    // tick (40 ms).
    static constexpr uint32_t kEditorSlots = 1024;
    // The fewest slots a ring has: the reader never reads the slot the producer writes next.
    static constexpr uint32_t kMinSlots = 2;
    // A window for a reader that only wants each host block's values as one (it reads after every
    // block on the audio thread itself): one slot per host block, whatever its length.
    static constexpr int32_t kHostBlockWindows = INT32_MAX;

    // kinds: one per meter (count at most kMaxMeterOutputs). Allocates nothing.
    MeterFeed(const MeterKind* kinds, int32_t count);
    ~MeterFeed();
    MeterFeed(const MeterFeed&) = delete;
    MeterFeed& operator=(const MeterFeed&) = delete;

    int32_t Count() const { return count; }
    MeterKind Kind(int32_t i) const { return kinds[i]; }

    // Reader, on any thread but the audio thread: a ring of slots slots (at least kMinSlots),
    // into which the producer combines its measurements up to windowFrames frames per slot
    // (kMeterWindowFrames, or kHostBlockWindows). A second attach keeps the first ring. False
    // when there is no ring (no meters, or no memory).
    bool Attach(uint32_t slots, int32_t windowFrames = kMeterWindowFrames);
    bool Attached() const { return ring.load(std::memory_order_acquire) != nullptr; }
    uint32_t Slots() const;

    // Producer: the most frames to combine into one slot, or 0 while no reader is attached (the
    // producer need measure nothing for the meters then).
    int32_t WindowFrames() const;
    // Producer: one block's values (count of them) over frames frames (> 0); nothing before a
    // reader attached (false: the block went nowhere).
    bool Publish(const double* values, int32_t frames);

    // Reader: visit(const double* values, int64_t frames) for each block since the last visit,
    // oldest first. False when there was none.
    template <class Visitor> bool Visit(Visitor&& visit);

private:
    struct Slot
    {
        std::atomic<uint32_t> sequence{0}; // 2 (n + 1) once block n is in it, odd while written
        std::atomic<int32_t> frames{0};
        std::atomic<uint64_t> endFrame{0}; // frames published up to the end of this block
    };
    // Built whole by Attach before it is published; only its atomics change afterwards.
    struct Ring
    {
        uint32_t size = 0;
        int32_t windowFrames = kMeterWindowFrames;
        std::unique_ptr<Slot[]> slots;
        std::unique_ptr<std::atomic<double>[]> values; // size x count
        std::atomic<uint64_t> published{0};            // blocks published so far
        uint64_t producerFrames = 0;                   // producer only
    };
    bool ReadSlot(const Ring& ring, uint64_t block, double* values, int32_t* frames,
                  uint64_t* endFrame) const;

    MeterKind kinds[kMaxMeterOutputs] = {};
    int32_t count = 0;
    std::atomic<Ring*> ring{nullptr}; // owned; set once by Attach
    uint64_t visited = 0;             // reader only: blocks visited so far
    uint64_t visitedEndFrame = 0;     // reader only
};

template <class Visitor> bool MeterFeed::Visit(Visitor&& visit)
{
    const Ring* const own = ring.load(std::memory_order_acquire);
    if (!own)
        return false;
    const uint64_t newest = own->published.load(std::memory_order_acquire);
    if (newest == visited)
        return false;
    // The slot of block newest is the next the producer writes: it may be in it now.
    uint64_t from = visited;
    if (newest - from > own->size - 1)
        from = newest - (own->size - 1);
    double blockValues[kMaxMeterOutputs];
    double rest[kMaxMeterOutputs];
    for (int32_t i = 0; i < count; ++i)
        rest[i] = kMeterRest;
    for (uint64_t block = from; block < newest; ++block)
    {
        int32_t frames = 0;
        uint64_t endFrame = 0;
        if (!ReadSlot(*own, block, blockValues, &frames, &endFrame))
            continue; // overwritten meanwhile: its frames count in the next slot read
        // Frames of slots that were lost (overwritten before they were read) pass as rest.
        const uint64_t startFrame = endFrame - static_cast<uint64_t>(frames);
        if (startFrame > visitedEndFrame)
            visit(static_cast<const double*>(rest), static_cast<int64_t>(startFrame - visitedEndFrame));
        if (endFrame > visitedEndFrame)
        {
            visit(static_cast<const double*>(blockValues), static_cast<int64_t>(frames));
            visitedEndFrame = endFrame;
        }
    }
    visited = newest;
    return true;
}
