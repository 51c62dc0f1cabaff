// The key on the VST 3 build's aux input bus, beside the VST 2 build's third and fourth inputs:
// the same ducking bit for bit; a mono key on its mono bus; the bus off (the host's default) is
// silence as key.
#include "KeySignal.h"
#include "PluginInstance.h"
#include "Vst3Module.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace host;
using namespace vst3;

namespace
{
constexpr int32_t kBlock = 480; // kFrames is a whole number of blocks
constexpr ParamID kSideChainId = 5;

enum class KeyMode
{
    Stereo,
    Mono, // VST 2: the left key array twice; VST 3: a mono aux bus
    Off,  // VST 2: null arrays; VST 3: the aux bus left inactive
};

keysignal::Stereo Vst2Render(const keysignal::Stereo& main, const keysignal::Stereo& key, KeyMode mode,
                             bool external)
{
    using namespace keysignal;
    Stereo out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::string error;
    auto module = PluginModule::Load(GRAVLEN_VST2_PATH, error);
    EXPECT_TRUE(module) << error;
    auto instance = PluginInstance::CreateOpened(module, kRate, kBlock, error);
    EXPECT_TRUE(instance) << error;
    if (!instance)
        return out;
    instance->SetParameter(static_cast<int32_t>(kSideChainId), external ? 1.0f : 0.0f);
    instance->Resume();
    for (int32_t start = 0; start < kFrames; start += kBlock)
    {
        const bool keyed = mode != KeyMode::Off;
        void* ins[4] = {
            const_cast<float*>(main.left.data()) + start, const_cast<float*>(main.right.data()) + start,
            keyed ? const_cast<float*>(key.left.data()) + start : nullptr,
            keyed ? const_cast<float*>((mode == KeyMode::Mono ? key.left : key.right).data()) + start
                  : nullptr};
        void* outs[2] = {out.left.data() + start, out.right.data() + start};
        instance->Process(Precision::Single, ins, outs, 2, kBlock);
    }
    return out;
}

keysignal::Stereo Vst3Render(const keysignal::Stereo& main, const keysignal::Stereo& key, KeyMode mode,
                             bool external)
{
    using namespace keysignal;
    Stereo out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::string error;
    auto module = Vst3Module::Load(GRAVLEN_VST3_BUNDLE, error);
    EXPECT_TRUE(module && module->FirstAudioEffect()) << error;
    if (!module || !module->FirstAudioEffect())
        return out;
    auto instance = Vst3Instance::Create(module, *module->FirstAudioEffect(), error);
    EXPECT_TRUE(instance) << error;
    if (!instance)
        return out;
    SpeakerArrangement ins[2] = {kArrStereo, mode == KeyMode::Mono ? kArrMono : kArrStereo};
    SpeakerArrangement outs[1] = {kArrStereo};
    EXPECT_EQ(instance->Processor()->setBusArrangements(ins, 2, outs, 1), kResultTrue);
    EXPECT_EQ(instance->Setup(kRate, kBlock, kSample32), kResultOk);
    instance->QueueChange(kSideChainId, external ? 1.0 : 0.0);
    EXPECT_EQ(instance->Activate(mode != KeyMode::Off), kResultOk);
    for (int32_t start = 0; start < kFrames; start += kBlock)
    {
        void* in[2] = {const_cast<float*>(main.left.data()) + start,
                       const_cast<float*>(main.right.data()) + start};
        void* o[2] = {out.left.data() + start, out.right.data() + start};
        // The key's bus as the host fills it, also when the bus is off (the plug-in must not hear it).
        void* k[2] = {const_cast<float*>(key.left.data()) + start,
                      const_cast<float*>(key.right.data()) + start};
        instance->SetAuxInput(k);
        EXPECT_EQ(instance->Process(in, o, kBlock), kResultOk);
    }
    instance->Stop();
    return out;
}

TEST(Vst3SideChain, TheAuxBusDucksAsTheVst2BuildsFourInputsBitForBit)
{
    using namespace keysignal;
    const Stereo main = Main();
    const Stereo key = Key();
    for (KeyMode mode : {KeyMode::Stereo, KeyMode::Mono, KeyMode::Off})
        for (bool external : {true, false})
        {
            SCOPED_TRACE(testing::Message()
                         << "key mode " << static_cast<int>(mode) << ", external " << external);
            const Stereo vst2 = Vst2Render(main, key, mode, external);
            const Stereo vst3 = Vst3Render(main, key, mode, external);
            EXPECT_TRUE(SameBits(vst2.left, vst3.left));
            EXPECT_TRUE(SameBits(vst2.right, vst3.right));
            if (external && mode != KeyMode::Off)
            {
                const Gains g = Measure(main.left, vst3.left);
                EXPECT_LT(g.shallowestDuring, kDuckedGain);
                EXPECT_GT(g.lowestBetween, 0.99);
            }
            else
            {
                EXPECT_TRUE(SameBits(vst3.left, main.left)) << "nothing to duck for";
            }
        }
}
} // namespace
