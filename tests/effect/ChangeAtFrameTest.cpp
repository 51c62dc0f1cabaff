// Parameter changes inside a block, as VST 3 and CLAP hosts deliver them: a change at frame k
// must sound exactly like the host splitting the block at k and setting the value in between.
#include "ChangeBlock.h"
#include "EffectFactory.h"
#include "GravlenParams.h"
#include "IEffectBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kFrames = 300; // longer than the effect's inner chunk of 128 frames
constexpr int32_t kBlockSize = 1024;

// The buffers are larger than any block here, so the router splits nothing itself.
std::unique_ptr<IEffectBase> OpenedEffect() { return changeblock::OpenedEffect(kBlockSize); }
using changeblock::Process;
using changeblock::SameBits;
template <class Sample> using Block = changeblock::Block<Sample, kFrames>;

// The lock's next ordinary holder takes what the audio thread left pending.
void LetTheNextHolderFollow(IEffectBase& effect)
{
    PluginLockGuard guard(effect.Lock());
}

template <class Sample> void ExpectChangesAtTheirFrames()
{
    // A value for every parameter that differs from its default; the side chain's switch turns
    // the detector to the key.
    const double values[kGravlenParamCount] = {1.0, 85.0, 30.0, 7.5, -4.2, 1.0};
    for (int32_t index = 0; index < kGravlenParamCount; ++index)
        for (int32_t frame : {0, 1, 173, kFrames - 1})
        {
            SCOPED_TRACE(testing::Message() << "parameter " << index << " at frame " << frame);
            auto split = OpenedEffect();
            auto changed = OpenedEffect();
            // A block before, so the change meets a running compressor.
            Block<Sample> warmSplit(0), warmChanged(0);
            Process(*split, warmSplit, 0, kFrames);
            Process(*changed, warmChanged, 0, kFrames);

            // The reference: two blocks, the host's set between them.
            Block<Sample> reference(kFrames);
            Process(*split, reference, 0, frame);
            split->SetParameterValueFromHost(index, values[index]);
            Process(*split, reference, frame, kFrames);

            Block<Sample> atFrame(kFrames);
            const ParameterChange change{frame, index, values[index]};
            Process(*changed, atFrame, 0, kFrames, &change, 1);
            EXPECT_TRUE(SameBits(reference.outLeft, atFrame.outLeft));
            EXPECT_TRUE(SameBits(reference.outRight, atFrame.outRight));
            if (index == kParamSideChain)
            {
                // The switch is heard from its frame on (the glide's first step at n - 1).
                auto unchanged = OpenedEffect();
                Block<Sample> warm(0), same(kFrames);
                Process(*unchanged, warm, 0, kFrames);
                Process(*unchanged, same, 0, kFrames);
                EXPECT_FALSE(SameBits(same.outLeft, atFrame.outLeft));
                EXPECT_TRUE(
                    std::equal(same.outLeft.begin(), same.outLeft.begin() + frame, atFrame.outLeft.begin()));
            }

            // And it stays changed: the next block and the parameter agree too.
            LetTheNextHolderFollow(*changed);
            LetTheNextHolderFollow(*split); // its set came on the thread that runs its blocks
            EXPECT_EQ(changed->ParamAt(index)->Value(), split->ParamAt(index)->Value());
            Block<Sample> afterSplit(2 * kFrames), afterChanged(2 * kFrames);
            Process(*split, afterSplit, 0, kFrames);
            Process(*changed, afterChanged, 0, kFrames);
            EXPECT_TRUE(SameBits(afterSplit.outLeft, afterChanged.outLeft));
        }
}

TEST(ChangeAtFrame, EqualsTheSplitBlockBitForBitIn64Bit)
{
    ExpectChangesAtTheirFrames<double>();
}

TEST(ChangeAtFrame, EqualsTheSplitBlockBitForBitIn32Bit)
{
    ExpectChangesAtTheirFrames<float>();
}

// Several changes in one block, one parameter twice and one past the end: each at its frame, the
// last one for a frame winning, and the one past the end left for the next block.
TEST(ChangeAtFrame, SeveralChangesFollowInTimeOrder)
{
    auto split = OpenedEffect();
    auto changed = OpenedEffect();
    Block<double> reference(5), atFrames(5);
    Process(*split, reference, 0, 50);
    split->SetParameterValueFromHost(kParamCompress, 90.0);
    split->SetParameterValueFromHost(kParamCompress, 95.0);
    Process(*split, reference, 50, 120);
    split->SetParameterValueFromHost(kParamMix, 10.0);
    split->SetParameterValueFromHost(kParamMakeUp, 3.0);
    Process(*split, reference, 120, kFrames);
    split->SetParameterValueFromHost(kParamInput, -6.0);

    const ParameterChange changes[] = {{50, kParamCompress, 90.0},
                                       {50, kParamCompress, 95.0},
                                       {120, kParamMix, 10.0},
                                       {120, kParamMakeUp, 3.0},
                                       {kFrames, kParamInput, -6.0}};
    Process(*changed, atFrames, 0, kFrames, changes, 5);
    EXPECT_TRUE(SameBits(reference.outLeft, atFrames.outLeft));
    EXPECT_TRUE(SameBits(reference.outRight, atFrames.outRight));
    LetTheNextHolderFollow(*changed);
    LetTheNextHolderFollow(*split);
    for (int32_t i = 0; i < kGravlenParamCount; ++i)
        EXPECT_EQ(changed->ParamAt(i)->Value(), split->ParamAt(i)->Value()) << i;
}

// Values outside the range or between the steps are stored as a host's real-valued set stores
// them; a NaN, an infinity or an unknown index changes nothing.
TEST(ChangeAtFrame, ValuesAreLimitedAndNonsenseIsIgnored)
{
    auto effect = OpenedEffect();
    Block<double> b(0);
    const ParameterChange changes[] = {
        {10, kParamMix, 250.0}, {10, kParamBypass, 0.7}, {20, kParamInput, std::nan("")},
        {20, 99, 1.0},          {30, -1, 1.0},           {40, kParamMakeUp, INFINITY}};
    Process(*effect, b, 0, kFrames, changes, 6);
    LetTheNextHolderFollow(*effect);
    EXPECT_EQ(effect->ParamAt(kParamMix)->Value(), 100.0);
    EXPECT_EQ(effect->ParamAt(kParamBypass)->Value(), 1.0);
    EXPECT_EQ(effect->ParamAt(kParamInput)->Value(), 0.0);
    EXPECT_EQ(effect->ParamAt(kParamMakeUp)->Value(), 0.0);
}
// Changes that repeat the values the parameters have (as hosts send them while an automation
// lane is flat) split nothing: the block is taken once, it sounds as the block without them, and
// a real change among them still sounds at its frame, the repeats after it at its frame included.
TEST(ChangeAtFrame, ChangesThatRepeatTheValuesSplitNothing)
{
    const double defaults[kGravlenParamCount] = {0.0, 40.0, 70.0, 0.0, 0.0, 0.0};
    std::vector<ParameterChange> repeats;
    for (int32_t k = 0; k < 32; ++k)
        repeats.push_back({k * kFrames / 32, 1 + k % 4, defaults[1 + k % 4]});

    auto plain = OpenedEffect();
    auto repeated = OpenedEffect();
    Block<float> warmPlain(0), warmRepeated(0);
    Process(*plain, warmPlain, 0, kFrames);
    Process(*repeated, warmRepeated, 0, kFrames, repeats.data(), static_cast<int32_t>(repeats.size()));
    EXPECT_TRUE(SameBits(warmPlain.outLeft, warmRepeated.outLeft));
    const uint64_t overlays = repeated->ParameterOverlays();
    Block<float> b(kFrames), c(kFrames);
    Process(*plain, b, 0, kFrames);
    Process(*repeated, c, 0, kFrames, repeats.data(), static_cast<int32_t>(repeats.size()));
    EXPECT_TRUE(SameBits(b.outLeft, c.outLeft));
    EXPECT_TRUE(SameBits(b.outRight, c.outRight));
    EXPECT_EQ(repeated->ParameterOverlays(), overlays + 1) << "one take for the whole block";

    // A real change at frame 150 among them, then one back to the default at the same frame and a
    // repeat of the new value later: as the block split at 150 with the last value set there.
    auto split = OpenedEffect();
    auto changed = OpenedEffect();
    Block<float> warmSplit(0), warmChanged(0);
    Process(*split, warmSplit, 0, kFrames);
    Process(*changed, warmChanged, 0, kFrames);
    Block<float> reference(kFrames), atFrames(kFrames);
    Process(*split, reference, 0, 150);
    split->SetParameterValueFromHost(kParamMix, 20.0);
    Process(*split, reference, 150, kFrames);
    const ParameterChange mixed[] = {{0, kParamMix, 70.0},   {100, kParamCompress, 40.0},
                                     {150, kParamMix, 20.0}, {150, kParamInput, 0.0},
                                     {200, kParamMix, 20.0}, {250, kParamInput, 0.0}};
    Process(*changed, atFrames, 0, kFrames, mixed, 6);
    EXPECT_TRUE(SameBits(reference.outLeft, atFrames.outLeft));
    EXPECT_TRUE(SameBits(reference.outRight, atFrames.outRight));
    LetTheNextHolderFollow(*changed);
    EXPECT_EQ(changed->ParamAt(kParamMix)->Value(), 20.0);
}
} // namespace
