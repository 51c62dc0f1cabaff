// The key on the LV2 build's side-chain ports, through lilv as a host runs it: the same ducking,
// bit for bit, as the effect given the same key through the plug-in base (the VST 2 build's own
// path), the reduction meter port following the bursts; unconnected ports are silence as key.
#include "EffectFactory.h"
#include "GravlenParams.h"
#include "IEffectBase.h"
#include "KeySignal.h"
#include "LilvHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
using namespace keysignal;
constexpr int32_t kBlock = 480; // kFrames is a whole number of blocks

enum class KeyMode
{
    Stereo,
    Mono,        // the left key on both ports
    Unconnected, // the host leaves both ports without a buffer
};

const Lv2World& KeyWorld()
{
    static Lv2World world;
    return world;
}

struct Rendered
{
    Stereo out;
    std::vector<float> reductionDb; // the meter port after each block
};

Rendered Lv2Render(const Stereo& main, const Stereo& key, KeyMode mode, bool external)
{
    Rendered run{{std::vector<float>(kFrames), std::vector<float>(kFrames)}, {}};
    Lv2Host host(KeyWorld(), kRate, kBlock);
    EXPECT_TRUE(host.Ok());
    if (!host.Ok())
        return run;
    host.SetControl("sidechain", external ? 1.0f : 0.0f);
    for (int32_t start = 0; start < kFrames; start += kBlock)
    {
        const float* keyLeft = mode == KeyMode::Unconnected ? nullptr : key.left.data() + start;
        const float* keyRight = mode == KeyMode::Unconnected ? nullptr
                                : mode == KeyMode::Mono      ? key.left.data() + start
                                                             : key.right.data() + start;
        host.RunBlock(main.left.data() + start, main.right.data() + start, run.out.left.data() + start,
                      run.out.right.data() + start, kBlock, keyLeft, keyRight);
        run.reductionDb.push_back(host.Control("reduction"));
    }
    return run;
}

// The effect through the plug-in base, set up as the LV2 build sets it up.
Stereo BaseRender(const Stereo& main, const Stereo& key, KeyMode mode, bool external)
{
    Stereo out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    effect->ConnectInputs(0, effect->InputCount(), true);
    effect->ConnectOutputs(0, effect->OutputCount(), true);
    effect->ParamAt(kParamSideChain)->SetValue(external ? 1.0 : 0.0);
    effect->NotifyAllParameters();
    effect->SetSampleRate(kRate);
    effect->SetBlockSize(kBlock);
    effect->Reset();
    effect->ActivationChanged(true);
    for (int32_t start = 0; start < kFrames; start += kBlock)
    {
        float* in[2] = {const_cast<float*>(main.left.data()) + start,
                        const_cast<float*>(main.right.data()) + start};
        float* o[2] = {out.left.data() + start, out.right.data() + start};
        float* k[2] = {const_cast<float*>(key.left.data()) + start,
                       const_cast<float*>((mode == KeyMode::Mono ? key.left : key.right).data()) + start};
        effect->ProcessFloatBlock(in, o, kBlock, false, nullptr, 0,
                                  mode == KeyMode::Unconnected ? nullptr : k);
    }
    return out;
}

TEST(Lv2SideChain, TheKeyPortsDuckAsTheEffectBitForBitAndTheMeterPortFollows)
{
    const Stereo main = Main();
    const Stereo key = Key();
    for (KeyMode mode : {KeyMode::Stereo, KeyMode::Mono, KeyMode::Unconnected})
        for (bool external : {true, false})
        {
            SCOPED_TRACE(testing::Message()
                         << "key mode " << static_cast<int>(mode) << ", external " << external);
            const Rendered lv2 = Lv2Render(main, key, mode, external);
            const Stereo base = BaseRender(main, key, mode, external);
            EXPECT_TRUE(SameBits(lv2.out.left, base.left));
            EXPECT_TRUE(SameBits(lv2.out.right, base.right));
            if (external && mode != KeyMode::Unconnected)
            {
                const Gains g = Measure(main.left, lv2.out.left);
                EXPECT_LT(g.shallowestDuring, kDuckedGain);
                EXPECT_GT(g.lowestBetween, 0.99);
                // The port holds the deepest reduction for a moment, then falls back: deep at the
                // bursts' ends, back at rest before the next burst.
                for (int32_t cycle = 0; (cycle + 1) * kCycle + kBurstStart <= kFrames; ++cycle)
                {
                    EXPECT_LT(lv2.reductionDb[(cycle * kCycle + kBurstEnd) / kBlock - 1], -10.0f) << cycle;
                    EXPECT_GT(lv2.reductionDb[((cycle + 1) * kCycle + kBurstStart) / kBlock - 1], -1.0f)
                        << cycle;
                }
            }
            else
            {
                EXPECT_TRUE(SameBits(lv2.out.left, main.left)) << "nothing to duck for";
            }
        }
}
} // namespace
