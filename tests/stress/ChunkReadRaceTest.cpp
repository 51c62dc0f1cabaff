// A host reading the chunk effGetChunk handed it while another of its threads hands in chunks the
// plug-in refuses. The bytes behind the host's pointer must be the real chunk every time, and
// under ThreadSanitizer (preset linux-tsan) the run must stay silent: refusing a chunk touches
// nothing a host may be reading.
#include "PluginChecks.h"
#include "PluginUnderTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
TEST(ChunkReadRace, RefusedChunksNeverShowThroughTheBytesAHostIsReading)
{
    AEffect* effect = CreatePluginUnderTest();
    ASSERT_NE(effect, nullptr);
    const std::vector<uint8_t> program = GetChunkBytes(effect, false);
    ASSERT_GE(program.size(), 8u + 8u * static_cast<size_t>(effect->numParams));

    // Refused: a header and junk that runs out inside the values (one byte short, and in the
    // middle), only the header, a program with junk behind it given as a bank whose records run
    // out.
    std::vector<uint8_t> junkShort(program.begin(), program.begin() + 8);
    junkShort.insert(junkShort.end(), program.size() - 9, 0x5A);
    std::vector<uint8_t> junkCut(program.begin(), program.begin() + 8);
    junkCut.insert(junkCut.end(), 22, 0xC3);
    std::vector<uint8_t> headerOnly(program.begin(), program.begin() + 7);
    std::vector<uint8_t> junkBank = program;
    junkBank.insert(junkBank.end(), 1000, 0xA5);
    const std::vector<std::pair<bool, std::vector<uint8_t>>> refused = {
        {false, junkShort}, {false, junkCut}, {true, headerOnly}, {true, junkBank}};

    std::atomic<bool> stop{false};
    std::atomic<int64_t> loads{0};
    std::atomic<int64_t> accepted{0};
    std::thread loader(
        [&]
        {
            for (size_t n = 0; !stop.load(std::memory_order_relaxed); ++n)
            {
                const auto& [bank, bytes] = refused[n % refused.size()];
                if (SetChunkBytes(effect, bank, bytes) != 0)
                    accepted.fetch_add(1, std::memory_order_relaxed);
                loads.fetch_add(1, std::memory_order_relaxed);
            }
        });

    int64_t reads = 0;
    int64_t differing = 0;
    std::vector<uint8_t> copy(program.size());
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < until || reads < 200)
    {
        void* data = nullptr;
        const intptr_t size = Dispatch(effect, effGetChunk, 1, 0, &data);
        ASSERT_EQ(size, static_cast<intptr_t>(program.size()));
        // Outside the dispatcher, as a host copies the chunk into its project.
        std::memcpy(copy.data(), data, copy.size());
        if (copy != program)
            ++differing;
        ++reads;
    }
    stop.store(true);
    loader.join();
    std::printf("%lld reads against %lld refused loads\n", static_cast<long long>(reads),
                static_cast<long long>(loads.load()));
    EXPECT_GT(loads.load(), 0) << "the loading thread was starved";
    EXPECT_EQ(accepted.load(), 0);
    EXPECT_EQ(differing, 0) << "copies that were not the real chunk, of " << reads;
    EXPECT_EQ(GetChunkBytes(effect, false), program);
    ClosePluginUnderTest(effect);
}
} // namespace
