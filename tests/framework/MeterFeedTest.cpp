// The meter feed: nothing is kept before a reader attaches, and from then on every block the
// audio side published reaches the reader once, in order, with its frames; a reader that fell
// behind still covers the whole time, whatever its ring's size; a reader running beside the
// producer never sees a block half written, also while it attaches.
#include "MeterFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
const MeterKind kKinds[] = {MeterKind::Peak, MeterKind::Peak, MeterKind::GainReduction};

struct Seen
{
    std::vector<double> first;
    std::vector<int64_t> frames;
    int64_t total = 0;
};

// A reader of the producer threads' blocks: block n holds n, 2n and -3n over 1 + n % 7 frames.
// Whole while every block it saw was one block, complete and newer than the last.
struct PatternReader
{
    int64_t total = 0;
    double last = 0.0;
    bool whole = true;
    void operator()(const double* v, int64_t frames)
    {
        total += frames;
        if (v[0] == kMeterRest && v[1] == kMeterRest && v[2] == kMeterRest)
            return; // the frames of blocks overwritten before they were read
        whole = whole && v[1] == 2.0 * v[0] && v[2] == -3.0 * v[0] &&
                frames == 1 + static_cast<int64_t>(v[0]) % 7 && v[0] > last;
        last = v[0];
    }
};

Seen VisitAll(MeterFeed& feed)
{
    Seen seen;
    feed.Visit(
        [&](const double* values, int64_t frames)
        {
            seen.first.push_back(values[0]);
            seen.frames.push_back(frames);
            seen.total += frames;
        });
    return seen;
}

TEST(MeterFeed, EveryBlockOnceInOrderWithItsFrames)
{
    MeterFeed feed(kKinds, 3);
    ASSERT_TRUE(feed.Attach(MeterFeed::kEditorSlots));
    EXPECT_FALSE(feed.Visit([](const double*, int64_t) { FAIL() << "nothing published yet"; }));
    for (int32_t b = 1; b <= 5; ++b)
    {
        const double values[3] = {0.1 * b, 0.0, -1.0 * b};
        feed.Publish(values, 64 * b);
    }
    const Seen seen = VisitAll(feed);
    EXPECT_EQ(seen.first, (std::vector<double>{0.1, 0.2, 0.30000000000000004, 0.4, 0.5}));
    EXPECT_EQ(seen.frames, (std::vector<int64_t>{64, 128, 192, 256, 320}));
    EXPECT_FALSE(feed.Visit([](const double*, int64_t) { FAIL() << "each block once"; }));
    const double empty[3] = {1.0, 1.0, -1.0};
    feed.Publish(empty, 0);
    EXPECT_FALSE(feed.Visit([](const double*, int64_t) { FAIL() << "a block of no frames is none"; }));
}

TEST(MeterFeed, AReaderFarBehindGetsTheNewestBlocksAndTheRestOfTheTimeAsRest)
{
    for (const uint32_t slots : {MeterFeed::kMinSlots, 16u, MeterFeed::kEditorSlots})
    {
        SCOPED_TRACE(testing::Message() << slots << " slots");
        MeterFeed feed(kKinds, 3);
        ASSERT_TRUE(feed.Attach(slots));
        ASSERT_EQ(feed.Slots(), slots);
        const uint32_t blocks = 3 * slots + 17;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            const double values[3] = {static_cast<double>(b), 0.0, 0.0};
            feed.Publish(values, 32);
        }
        const Seen seen = VisitAll(feed);
        EXPECT_EQ(seen.total, int64_t{32} * blocks) << "the frames of the lost blocks still pass";
        ASSERT_EQ(seen.first.size(), slots) << "one stretch of rest, then the blocks still there";
        EXPECT_EQ(seen.first[0], kMeterRest);
        EXPECT_EQ(seen.frames[0], int64_t{32} * (blocks - (slots - 1)));
        EXPECT_EQ(seen.first.back(), blocks - 1.0);
    }
}

// Until a reader attaches the feed holds nothing: the audio side's blocks go nowhere, and the
// reader's first visit starts with the first block after its attach, at rest before it. A second
// attach (another size, another window) keeps the ring and what it holds.
TEST(MeterFeed, BlocksBeforeTheFirstAttachAreNotKeptAndTheFirstRingStays)
{
    MeterFeed feed(kKinds, 3);
    EXPECT_FALSE(feed.Attached());
    EXPECT_EQ(feed.Slots(), 0u);
    EXPECT_EQ(feed.WindowFrames(), 0) << "the producer needs to measure nothing yet";
    const double early[3] = {0.9, 0.9, -20.0};
    for (int32_t b = 0; b < 10; ++b)
        EXPECT_FALSE(feed.Publish(early, 64));
    EXPECT_FALSE(feed.Visit([](const double*, int64_t) { FAIL() << "nothing attached"; }));

    ASSERT_TRUE(feed.Attach(8, MeterFeed::kHostBlockWindows));
    EXPECT_EQ(feed.WindowFrames(), MeterFeed::kHostBlockWindows);
    EXPECT_FALSE(feed.Visit([](const double*, int64_t) { FAIL() << "the early blocks are gone"; }));
    const double later[3] = {0.25, 0.5, -3.0};
    EXPECT_TRUE(feed.Publish(later, 100));
    EXPECT_TRUE(feed.Attach(MeterFeed::kEditorSlots));
    EXPECT_EQ(feed.Slots(), 8u);
    EXPECT_EQ(feed.WindowFrames(), MeterFeed::kHostBlockWindows);
    const Seen seen = VisitAll(feed);
    EXPECT_EQ(seen.first, (std::vector<double>{0.25})) << "no stretch of rest for the blocks before";
    EXPECT_EQ(seen.frames, (std::vector<int64_t>{100}));

    MeterFeed none(kKinds, 0);
    EXPECT_FALSE(none.Attach(MeterFeed::kEditorSlots)) << "no meters, no ring";
    EXPECT_FALSE(none.Publish(later, 64));
}

// The producer writes blocks whose three values and frames belong together; the reader, on
// another thread, must only ever see whole blocks, in order, and in the end every frame.
TEST(MeterFeed, AReaderBesideTheProducerSeesOnlyWholeBlocks)
{
    MeterFeed feed(kKinds, 3);
    ASSERT_TRUE(feed.Attach(MeterFeed::kEditorSlots));
    constexpr int32_t kBlocks = 200000;
    std::atomic<bool> done{false};
    std::thread producer(
        [&]
        {
            for (int32_t b = 1; b <= kBlocks; ++b)
            {
                const double values[3] = {static_cast<double>(b), 2.0 * b, -3.0 * b};
                feed.Publish(values, 1 + b % 7);
            }
            done.store(true);
        });
    PatternReader seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto visit = [&](const double* v, int64_t frames) { seen(v, frames); };
    while (!done.load() && std::chrono::steady_clock::now() < deadline)
        feed.Visit(visit);
    producer.join();
    feed.Visit(visit);
    EXPECT_TRUE(seen.whole);
    EXPECT_EQ(seen.last, static_cast<double>(kBlocks));
    int64_t expected = 0;
    for (int32_t b = 1; b <= kBlocks; ++b)
        expected += 1 + b % 7;
    EXPECT_EQ(seen.total, expected);
}
// The reader attaches while the producer is already publishing, then visits beside it: the ring
// reaches the producer whole (ThreadSanitizer watches the hand-over), the reader sees only whole
// blocks in order, and its frames add up to exactly those of the blocks the producer put into the
// ring. Each of a table of ring sizes, the smallest overwritten all the time.
TEST(MeterFeed, AttachingWhileTheProducerPublishesIsSafe)
{
    for (const uint32_t slots : {MeterFeed::kMinSlots, 64u, MeterFeed::kEditorSlots})
    {
        SCOPED_TRACE(testing::Message() << slots << " slots");
        MeterFeed feed(kKinds, 3);
        std::atomic<bool> stop{false};
        std::atomic<int32_t> blocksBefore{0};
        int64_t framesKept = 0;
        std::thread producer(
            [&]
            {
                for (int32_t b = 1; !stop.load(std::memory_order_relaxed); ++b)
                {
                    const double values[3] = {static_cast<double>(b), 2.0 * b, -3.0 * b};
                    const int32_t frames = 1 + b % 7;
                    if (feed.Publish(values, frames))
                        framesKept += frames;
                    else
                        blocksBefore.store(b, std::memory_order_relaxed);
                }
            });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (blocksBefore.load(std::memory_order_relaxed) < 1000 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(feed.Attach(slots));
        PatternReader seen;
        auto visit = [&](const double* v, int64_t frames) { seen(v, frames); };
        int32_t visits = 0;
        while (visits < 20000 && std::chrono::steady_clock::now() < deadline)
            visits += feed.Visit(visit) ? 1 : 0;
        stop = true;
        producer.join();
        feed.Visit(visit);
        EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the producer or the reader stalled";
        EXPECT_TRUE(seen.whole);
        EXPECT_GT(seen.last, blocksBefore.load()) << "the reader saw no block from before it attached";
        EXPECT_EQ(seen.total, framesKept);
    }
}
} // namespace
