// The meter feed: every block the audio side published reaches the reader once, in order, with
// its frames; a reader that fell behind still covers the whole time; a reader running beside the
// producer never sees a block half written.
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
    ASSERT_TRUE(feed.Ready());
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
    MeterFeed feed(kKinds, 3);
    const uint32_t blocks = 3 * MeterFeed::kSlots + 17;
    for (uint32_t b = 0; b < blocks; ++b)
    {
        const double values[3] = {static_cast<double>(b), 0.0, 0.0};
        feed.Publish(values, 32);
    }
    const Seen seen = VisitAll(feed);
    EXPECT_EQ(seen.total, int64_t{32} * blocks) << "the frames of the lost blocks still pass";
    ASSERT_EQ(seen.first.size(), MeterFeed::kSlots) << "one stretch of rest, then the blocks still there";
    EXPECT_EQ(seen.first[0], kMeterRest);
    EXPECT_EQ(seen.frames[0], int64_t{32} * (blocks - (MeterFeed::kSlots - 1)));
    EXPECT_EQ(seen.first.back(), blocks - 1.0);
}

// The producer writes blocks whose three values and frames belong together; the reader, on
// another thread, must only ever see whole blocks, in order, and in the end every frame.
TEST(MeterFeed, AReaderBesideTheProducerSeesOnlyWholeBlocks)
{
    MeterFeed feed(kKinds, 3);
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
    int64_t total = 0;
    double last = 0.0;
    bool whole = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto visit = [&](const double* v, int64_t frames)
    {
        total += frames;
        if (v[0] == kMeterRest && v[1] == kMeterRest && v[2] == kMeterRest)
            return; // the frames of blocks overwritten before they were read
        whole = whole && v[1] == 2.0 * v[0] && v[2] == -3.0 * v[0] &&
                frames == 1 + static_cast<int64_t>(v[0]) % 7 && v[0] > last;
        last = v[0];
    };
    while (!done.load() && std::chrono::steady_clock::now() < deadline)
        feed.Visit(visit);
    producer.join();
    feed.Visit(visit);
    EXPECT_TRUE(whole);
    EXPECT_EQ(last, static_cast<double>(kBlocks));
    int64_t expected = 0;
    for (int32_t b = 1; b <= kBlocks; ++b)
        expected += 1 + b % 7;
    EXPECT_EQ(total, expected);
}
} // namespace
