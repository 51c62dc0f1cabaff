// A block's parameter changes reach the compressor at their frames inside one call. Whatever
// their pattern, the block must sound exactly like the host splitting it at every change's frame
// and setting the values in between, and leave the effect as that split block leaves it.
#include "ChangeBlock.h"
#include "EffectFactory.h"
#include "GravlenParams.h"
#include "IEffectBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kFrames = 600; // several of the effect's chunks of 128 frames

using changeblock::OpenedEffect;
using changeblock::Process;
using changeblock::SameBits;
template <class Sample> using Block = changeblock::Block<Sample, kFrames>;

// The split block: a block from each change's frame to the next, the host's sets between them;
// changes at or past the end are set after it.
template <class Sample>
void ProcessSplit(IEffectBase& effect, Block<Sample>& b, const std::vector<ParameterChange>& changes)
{
    int32_t from = 0;
    for (const ParameterChange& change : changes)
    {
        const int32_t at = std::min(change.frame, kFrames);
        if (at > from)
        {
            Process(effect, b, from, at, nullptr, 0);
            from = at;
        }
        effect.SetParameterValueFromHost(change.index, change.value);
    }
    if (from < kFrames)
        Process(effect, b, from, kFrames, nullptr, 0);
}

struct Pattern
{
    std::string name;
    std::vector<ParameterChange> changes;
    int32_t blockSize = 1024; // the buffers; below kFrames the router splits the block there too
};

// A ramping lane on each continuous parameter, points at every frame of step frames from first.
std::vector<ParameterChange> Ramp(int32_t first, int32_t last, int32_t step)
{
    std::vector<ParameterChange> changes;
    for (int32_t k = 0, frame = first; frame <= last; ++k, frame += step)
    {
        const int32_t index = 1 + k % 4; // Compress, Mix, Input, Make-Up
        const double ranges[kGravlenParamCount][2] = {{0, 1},    {0, 100},  {0, 100},
                                                      {-24, 24}, {-24, 24}, {0, 1}};
        const double x = 0.4 + 0.2 * ((k / 4) % 16) / 16.0;
        changes.push_back({frame, index, ranges[index][0] + x * (ranges[index][1] - ranges[index][0])});
    }
    return changes;
}

std::vector<Pattern> Patterns()
{
    // The defaults: Bypass off, Compress 40 %, Mix 70 %, Input 0 dB, Make-Up 0 dB, Side Chain Internal.
    std::vector<Pattern> patterns = {
        {"none", {}},
        {"repeats of every value", {}},
        {"a real change at frame 0", {{0, kParamCompress, 90.0}}},
        {"a real change mid-block", {{173, kParamInput, -7.5}}},
        {"a real change at the last frame", {{kFrames - 1, kParamMakeUp, 6.0}}},
        {"changes at the chunks' edges",
         {{127, kParamCompress, 80.0},
          {128, kParamMix, 30.0},
          {129, kParamInput, 3.0},
          {256, kParamMakeUp, -2.0},
          {384, kParamCompress, 10.0}}},
        {"a ramp, 32 points per 512 frames", Ramp(0, kFrames - 1, 16)},
        {"a change at every frame across a chunk's edge", Ramp(100, 160, 1)},
        {"several at one frame, a repeat after a real change",
         {{50, kParamCompress, 90.0},
          {50, kParamCompress, 95.0},
          {50, kParamMix, 70.0},
          {200, kParamMix, 10.0},
          {200, kParamMakeUp, 3.0},
          {200, kParamMix, 10.0},
          {300, kParamMix, 10.0}}},
        {"across the side-chain switch",
         {{100, kParamCompress, 85.0},
          {200, kParamSideChain, 1.0},
          {210, kParamMix, 50.0},
          {260, kParamSideChain, 0.0},
          {261, kParamSideChain, 1.0},
          {400, kParamInput, 4.0},
          {450, kParamSideChain, 0.0}}},
        {"the bypass on and off", {{64, kParamBypass, 1.0}, {90, kParamMix, 20.0}, {300, kParamBypass, 0.0}}},
        {"a block longer than the buffers",
         {{199, kParamCompress, 75.0},
          {200, kParamMix, 45.0},
          {201, kParamInput, -3.0},
          {450, kParamMakeUp, 2.0}},
         200},
        {"a change past the block's end", {{300, kParamCompress, 70.0}, {kFrames, kParamInput, -6.0}}},
    };
    const double defaults[kGravlenParamCount] = {0.0, 40.0, 70.0, 0.0, 0.0, 0.0};
    for (int32_t k = 0; k < 64; ++k)
        patterns[1].changes.push_back(
            {k * kFrames / 64, k % kGravlenParamCount, defaults[k % kGravlenParamCount]});
    return patterns;
}

template <class Sample> void ExpectEveryPatternAsTheSplitBlock()
{
    for (const Pattern& pattern : Patterns())
    {
        SCOPED_TRACE(pattern.name);
        auto split = OpenedEffect(pattern.blockSize);
        auto changed = OpenedEffect(pattern.blockSize);
        // A block before, so the changes meet a running compressor.
        Block<Sample> warmSplit(0), warmChanged(0);
        Process(*split, warmSplit, 0, kFrames, nullptr, 0);
        Process(*changed, warmChanged, 0, kFrames, nullptr, 0);

        Block<Sample> reference(kFrames), atFrames(kFrames);
        ProcessSplit(*split, reference, pattern.changes);
        Process(*changed, atFrames, 0, kFrames, pattern.changes.data(),
                static_cast<int32_t>(pattern.changes.size()));
        EXPECT_TRUE(SameBits(reference.outLeft, atFrames.outLeft));
        EXPECT_TRUE(SameBits(reference.outRight, atFrames.outRight));

        // The effect is left as the split block leaves it: the parameters, and the next block.
        {
            PluginLockGuard followChanged(changed->Lock());
            PluginLockGuard followSplit(split->Lock());
        }
        for (int32_t i = 0; i < kGravlenParamCount; ++i)
            EXPECT_EQ(changed->ParamAt(i)->Value(), split->ParamAt(i)->Value()) << "parameter " << i;
        Block<Sample> afterSplit(2 * kFrames), afterChanged(2 * kFrames);
        Process(*split, afterSplit, 0, kFrames, nullptr, 0);
        Process(*changed, afterChanged, 0, kFrames, nullptr, 0);
        EXPECT_TRUE(SameBits(afterSplit.outLeft, afterChanged.outLeft));
        EXPECT_TRUE(SameBits(afterSplit.outRight, afterChanged.outRight));
    }
}

TEST(ChangePattern, EveryPatternSoundsAsTheSplitBlockIn64Bit)
{
    ExpectEveryPatternAsTheSplitBlock<double>();
}

TEST(ChangePattern, EveryPatternSoundsAsTheSplitBlockIn32Bit)
{
    ExpectEveryPatternAsTheSplitBlock<float>();
}

// The patterns above must really move what they claim to: a ramp that left the output as it was
// would pass against its reference without showing anything.
TEST(ChangePattern, TheRealChangesAreHeard)
{
    for (const Pattern& pattern : Patterns())
    {
        if (pattern.name == "none" || pattern.name == "repeats of every value" ||
            pattern.name == "a change past the block's end")
            continue;
        SCOPED_TRACE(pattern.name);
        auto plain = OpenedEffect(pattern.blockSize);
        auto changed = OpenedEffect(pattern.blockSize);
        Block<double> warmPlain(0), warmChanged(0), b(kFrames), c(kFrames);
        Process(*plain, warmPlain, 0, kFrames, nullptr, 0);
        Process(*changed, warmChanged, 0, kFrames, nullptr, 0);
        Process(*plain, b, 0, kFrames, nullptr, 0);
        Process(*changed, c, 0, kFrames, pattern.changes.data(),
                static_cast<int32_t>(pattern.changes.size()));
        EXPECT_FALSE(SameBits(b.outLeft, c.outLeft));
    }
}
} // namespace
