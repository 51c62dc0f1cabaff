#include "TestEffects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST(PluginLock, TheSameThreadMayTakeItAgain)
{
    PluginLock lock;
    PluginLockGuard outer(lock);
    {
        PluginLockGuard inner(lock);
        EXPECT_TRUE(lock.TryLock());
        lock.Unlock();
    }
    bool otherGotIt = true;
    std::thread other(
        [&]
        {
            otherGotIt = lock.TryLock();
            if (otherGotIt)
                lock.Unlock();
        });
    other.join();
    EXPECT_FALSE(otherGotIt) << "still held by this thread";
}

// An effect whose processing and state loading flag their entry and exit, so any overlap of the
// two on different threads is seen.
class OverlapProbe : public FiveParamEffect
{
public:
    void ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames) override
    {
        if (loading.load())
            ++overlaps;
        processing = true;
        IEffectBase::ProcessDoubleReplacing(inputs, outputs, frames);
        std::this_thread::yield(); // widen the window an unlocked caller would fall into
        if (loading.load())
            ++overlaps;
        processing = false;
        ++blocks;
    }
    int32_t ReadState(const StateChunk& chunk, int32_t position) override
    {
        PluginLockGuard guard(pluginLock);
        loading = true;
        if (processing.load())
            ++overlaps;
        const int32_t result = FiveParamEffect::ReadState(chunk, position);
        std::this_thread::yield();
        if (processing.load())
            ++overlaps;
        loading = false;
        ++loads;
        return result;
    }

    std::atomic<bool> processing{false};
    std::atomic<bool> loading{false};
    std::atomic<int> overlaps{0};
    std::atomic<int> blocks{0};
    std::atomic<int> loads{0};
};

TEST(PluginLock, ProcessingNeverOverlapsAStateLoad)
{
    OverlapProbe effect;
    effect.ConnectInputs(0, 2, true);
    effect.ConnectOutputs(0, 2, true);
    effect.SetBlockSize(64);

    StateChunk state;
    ASSERT_TRUE(effect.SerializeParams(state));

    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            std::vector<double> left(64, 0.5);
            std::vector<double> right(64, -0.5);
            double* in[] = {left.data(), right.data()};
            double* out[] = {left.data(), right.data()};
            while (!stop.load())
                effect.ProcessDoubleBlock(in, out, 64);
        });
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(effect.ReadState(state, 0), 40);
    // Let the audio thread run some blocks even on a machine that scheduled it late.
    while (effect.blocks.load() < 100)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_EQ(effect.overlaps.load(), 0);
    EXPECT_EQ(effect.loads.load(), 2000);
}
} // namespace
