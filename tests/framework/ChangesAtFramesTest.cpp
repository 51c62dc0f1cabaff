// An effect may take a block's parameter changes at their frames inside one call instead of the
// router splitting the block at them. Whatever the changes, the values it runs with, frame by
// frame, must be those of the split block, and the parameters afterwards the same.
#include "TestEffects.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using FrameValues = std::array<double, kTestParamCount>;

// Records the values each frame ran with, taking them at the start of every piece it is called
// for (or, taking changes at their frames, also at each change).
class ValueRecorder : public FiveParamEffect
{
public:
    explicit ValueRecorder(bool atFrames) : atFrames(atFrames) {}

    void ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames) override
    {
        (void)inputs;
        (void)outputs;
        if (!ContinuesBlock())
            ReadParameterSnapshot(current.data(), kTestParamCount, &version);
        for (int32_t frame = 0; frame < frames;)
        {
            const int32_t end = atFrames ? std::min(NextChangeFrame(), frames) : frames;
            for (; frame < end; ++frame)
                timeline.push_back(current);
            if (frame < frames)
            {
                TakeNextChanges();
                ReadParameterSnapshot(current.data(), kTestParamCount, &version);
            }
        }
        ++calls;
    }

    std::vector<FrameValues> timeline;
    int32_t calls = 0;

protected:
    bool TakesChangesAtFrames() const override { return atFrames; }

private:
    const bool atFrames;
    FrameValues current{0.0, 40.0, 70.0, 0.0, 0.0};
    uint64_t version = 0;
};

void Open(IEffectBase& effect, int32_t blockSize)
{
    effect.ConnectInputs(0, effect.InputCount(), true);
    effect.ConnectOutputs(0, effect.OutputCount(), true);
    effect.NotifyAllParameters();
    effect.SetBlockSize(blockSize);
}

void Process(IEffectBase& effect, int32_t frames, const std::vector<ParameterChange>& changes)
{
    std::vector<float> left(static_cast<size_t>(frames)), right(left.size());
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {left.data(), right.data()};
    effect.ProcessFloatBlock(in, out, frames, false, changes.data(), static_cast<int32_t>(changes.size()));
}

struct Pattern
{
    std::string name;
    std::vector<ParameterChange> changes;
    int32_t blockSize = 512;
};

TEST(ChangesAtFrames, TheValuesOfEveryFrameAreThoseOfTheSplitBlock)
{
    constexpr int32_t kFrames = 300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<ParameterChange> ramp;
    for (int32_t k = 0; k < 40; ++k)
        ramp.push_back({100 + k, 1 + k % 4, 10.0 + k});
    const std::vector<Pattern> patterns = {
        {"none", {}},
        {"repeats of the values", {{0, 1, 40.0}, {50, 2, 70.0}, {51, 1, 40.0}, {299, 3, 0.0}}},
        {"at the first frame", {{0, 1, 90.0}}},
        {"mid-block", {{123, 2, 20.0}}},
        {"at the last frame", {{kFrames - 1, 4, 6.0}}},
        {"several at one frame, then a repeat", {{50, 1, 90.0}, {50, 1, 95.0}, {50, 2, 70.0}, {60, 1, 95.0}}},
        {"a change on every frame", ramp},
        {"out of order", {{200, 1, 80.0}, {100, 2, 30.0}, {250, 3, 2.0}}},
        {"nonsense among them", {{10, 1, nan}, {20, 99, 1.0}, {30, -1, 1.0}, {40, 2, 250.0}}},
        {"past the block's end", {{150, 1, 70.0}, {kFrames, 3, -6.0}, {kFrames + 40, 4, 3.0}}},
        {"a block longer than the buffers",
         {{99, 1, 75.0}, {100, 2, 45.0}, {101, 3, -3.0}, {250, 4, 2.0}},
         100},
    };
    for (const Pattern& pattern : patterns)
    {
        SCOPED_TRACE(pattern.name);
        ValueRecorder split(false), atFrames(true);
        Open(split, pattern.blockSize);
        Open(atFrames, pattern.blockSize);
        Process(split, kFrames, pattern.changes);
        Process(atFrames, kFrames, pattern.changes);
        ASSERT_EQ(split.timeline.size(), static_cast<size_t>(kFrames));
        ASSERT_EQ(atFrames.timeline.size(), static_cast<size_t>(kFrames));
        for (int32_t frame = 0; frame < kFrames; ++frame)
            ASSERT_EQ(split.timeline[frame], atFrames.timeline[frame]) << "frame " << frame;
        // One call per piece of the buffers' size, however many changes.
        EXPECT_EQ(atFrames.calls, (kFrames + pattern.blockSize - 1) / pattern.blockSize);

        // The parameters hold what the split block left, and the next block runs with it.
        {
            PluginLockGuard followSplit(split.Lock());
            PluginLockGuard followAtFrames(atFrames.Lock());
        }
        EXPECT_EQ(split.Values(), atFrames.Values());
        Process(split, 10, {});
        Process(atFrames, 10, {});
        EXPECT_EQ(split.timeline.back(), atFrames.timeline.back());
    }
}
} // namespace
