// The external side chain through the plug-in base: a key of bursts beside a steady tone ducks
// the tone during the bursts only, and the reduction meter shows it; listening to its own input,
// or to a key that is not there, the effect leaves the quiet tone exactly as it is.
#include "EffectFactory.h"
#include "GravlenParams.h"
#include "IEffectBase.h"
#include "KeySignal.h"
#include "MeterFeed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace keysignal;
constexpr int32_t kBlock = 480;

enum class KeyMode
{
    Stereo,
    Mono, // the key's left channel on both sides, as one array twice
    None, // no key arrays at all
};

std::unique_ptr<IEffectBase> Opened(bool external)
{
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    effect->ConnectInputs(0, effect->InputCount(), true);
    effect->ConnectOutputs(0, effect->OutputCount(), true);
    effect->ParamAt(kParamSideChain)->SetValue(external ? 1.0 : 0.0);
    effect->NotifyAllParameters();
    effect->SetSampleRate(kRate);
    effect->SetBlockSize(kBlock);
    effect->Reset();
    effect->ActivationChanged(true);
    // This test reads the meters after every block, as an editor would.
    effect->Meters()->Attach(MeterFeed::kEditorSlots);
    return effect;
}

struct Rendered
{
    Stereo out;
    std::vector<double> reductionDb; // the reduction meter's value for each block
};

// Blocks of kBlock frames, 32-bit or 64-bit, the key as asked.
Rendered Render(IEffectBase& effect, const Stereo& main, const Stereo& key, KeyMode mode, bool use64)
{
    Rendered r{{std::vector<float>(kFrames), std::vector<float>(kFrames)}, {}};
    std::vector<double> in64[2], out64[2], key64[2];
    for (int c = 0; c < 2; ++c)
    {
        const std::vector<float>& from = c == 0 ? main.left : main.right;
        const std::vector<float>& keyFrom = c == 0 || mode == KeyMode::Mono ? key.left : key.right;
        in64[c].assign(from.begin(), from.end());
        key64[c].assign(keyFrom.begin(), keyFrom.end());
        out64[c].resize(kFrames);
    }
    for (int32_t start = 0; start < kFrames; start += kBlock)
    {
        if (use64)
        {
            double* in[2] = {in64[0].data() + start, in64[1].data() + start};
            double* out[2] = {out64[0].data() + start, out64[1].data() + start};
            double* k[2] = {key64[0].data() + start,
                            (mode == KeyMode::Mono ? key64[0] : key64[1]).data() + start};
            effect.ProcessDoubleBlock(in, out, kBlock, nullptr, 0, mode == KeyMode::None ? nullptr : k);
        }
        else
        {
            float* in[2] = {const_cast<float*>(main.left.data()) + start,
                            const_cast<float*>(main.right.data()) + start};
            float* out[2] = {r.out.left.data() + start, r.out.right.data() + start};
            float* k[2] = {const_cast<float*>(key.left.data()) + start,
                           const_cast<float*>((mode == KeyMode::Mono ? key.left : key.right).data()) + start};
            effect.ProcessFloatBlock(in, out, kBlock, false, nullptr, 0, mode == KeyMode::None ? nullptr : k);
        }
        double deepest = 0.0;
        effect.Meters()->Visit(
            [&](const double* values, int64_t)
            {
                for (int32_t m = 0; m < effect.Meters()->Count(); ++m)
                    if (effect.Meters()->Kind(m) == MeterKind::GainReduction)
                        deepest = std::min(deepest, values[m]);
            });
        r.reductionDb.push_back(deepest);
    }
    if (use64)
        for (int32_t i = 0; i < kFrames; ++i)
        {
            r.out.left[i] = static_cast<float>(out64[0][i]);
            r.out.right[i] = static_cast<float>(out64[1][i]);
        }
    return r;
}

TEST(SideChain, KeyBurstsDuckTheToneOnlyWhileTheyLastAndTheMeterShowsIt)
{
    const Stereo main = Main();
    const Stereo key = Key();
    for (bool use64 : {false, true})
    {
        SCOPED_TRACE(use64 ? "64-bit" : "32-bit");
        auto external = Opened(true);
        const Rendered ducked = Render(*external, main, key, KeyMode::Stereo, use64);
        const Gains g = Measure(main.left, ducked.out.left);
        std::printf("gain during the bursts %.3f..%.3f, between %.4f..%.4f\n", g.deepestDuring, g.shallowestDuring,
                    g.lowestBetween, g.highestBetween);
        EXPECT_LT(g.shallowestDuring, kDuckedGain);
        EXPECT_GT(g.deepestDuring, 0.3) << "never more than the compressed share (Mix 70 %)";
        EXPECT_GT(g.lowestBetween, 0.99) << "let go between the bursts";
        EXPECT_LT(g.highestBetween, 1.001);
        // The meter: the block at each burst's end reads the reduction (scaled by Mix), the
        // block before the next burst none.
        for (int32_t cycle = 0; (cycle + 1) * kCycle + kBurstStart <= kFrames; ++cycle)
        {
            EXPECT_LT(ducked.reductionDb[(cycle * kCycle + kBurstEnd) / kBlock - 1], -10.0) << cycle;
            EXPECT_GT(ducked.reductionDb[((cycle + 1) * kCycle + kBurstStart) / kBlock - 1], -0.05) << cycle;
        }

        // Its own input, the same key beside it: the quiet tone passes untouched, the meter at rest.
        auto internal = Opened(false);
        const Rendered own = Render(*internal, main, key, KeyMode::Stereo, use64);
        EXPECT_TRUE(SameBits(own.out.left, main.left));
        EXPECT_TRUE(SameBits(own.out.right, main.right));
        for (double reduction : own.reductionDb)
            ASSERT_EQ(reduction, 0.0);
    }
}

// External with no key passed, or with the key there and silent: nothing to duck for.
TEST(SideChain, ExternalWithoutAKeyHearsSilence)
{
    const Stereo main = Main();
    const Stereo silentKey{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (bool use64 : {false, true})
    {
        auto none = Opened(true);
        const Rendered a = Render(*none, main, silentKey, KeyMode::None, use64);
        EXPECT_TRUE(SameBits(a.out.left, main.left));
        EXPECT_TRUE(SameBits(a.out.right, main.right));
        auto silent = Opened(true);
        const Rendered b = Render(*silent, main, silentKey, KeyMode::Stereo, use64);
        EXPECT_TRUE(SameBits(b.out.left, main.left));
    }
}

// A mono key (one array for both sides) is heard as a stereo key carrying it on both sides.
TEST(SideChain, AMonoKeyFeedsBothSidesOfTheDetector)
{
    const Stereo main = Main();
    const Stereo key = Key();
    const Stereo twin{key.left, key.left};
    for (bool use64 : {false, true})
    {
        auto mono = Opened(true);
        auto stereo = Opened(true);
        const Rendered a = Render(*mono, main, key, KeyMode::Mono, use64);
        const Rendered b = Render(*stereo, main, twin, KeyMode::Stereo, use64);
        EXPECT_TRUE(SameBits(a.out.left, b.out.left));
        EXPECT_TRUE(SameBits(a.out.right, b.out.right));
        EXPECT_LT(Measure(main.left, a.out.left).shallowestDuring, kDuckedGain);
    }
}
} // namespace
