// The key on the CLAP build's side-chain port, beside the VST 2 build's third and fourth inputs:
// the same ducking, bit for bit, and silence as the key when the host gives none.
#include "ClapModuleSupport.h"
#include "KeySignal.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace claptest;

namespace
{
constexpr int32_t kBlock = 480; // kFrames is a whole number of blocks
constexpr clap_id kSideChainId = 5;

enum class KeyMode
{
    Stereo,
    Mono, // VST 2: the left key array twice; CLAP: the left channel on both of the port's channels
    None, // VST 2: null arrays; CLAP: the port left silent
};

keysignal::Stereo Vst2Render(const keysignal::Stereo& main, const keysignal::Stereo& key, KeyMode mode,
                             bool external)
{
    using namespace keysignal;
    Stereo out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::string error;
    auto module = host::PluginModule::Load(Vst2Path(), error);
    EXPECT_NE(module, nullptr) << error;
    auto vst = host::PluginInstance::CreateOpened(module, kRate, kBlock, error);
    EXPECT_NE(vst, nullptr) << error;
    if (!vst)
        return out;
    vst->SetParameter(kSideChainId, external ? 1.0f : 0.0f);
    vst->Resume();
    for (int32_t start = 0; start < kFrames; start += kBlock)
    {
        float* keyRight = const_cast<float*>((mode == KeyMode::Mono ? key.left : key.right).data()) + start;
        void* ins[4] = {const_cast<float*>(main.left.data()) + start,
                        const_cast<float*>(main.right.data()) + start,
                        mode == KeyMode::None ? nullptr : const_cast<float*>(key.left.data()) + start,
                        mode == KeyMode::None ? nullptr : keyRight};
        void* outs[2] = {out.left.data() + start, out.right.data() + start};
        vst->Process(host::Precision::Single, ins, outs, 2, kBlock);
    }
    vst->Suspend();
    vst->Close();
    return out;
}

keysignal::Stereo ClapRender(const keysignal::Stereo& main, const keysignal::Stereo& key, KeyMode mode,
                             bool external, bool use64)
{
    using namespace keysignal;
    Stereo out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::string error;
    auto instance = host::ClapInstance::Load(ClapPath(), error);
    EXPECT_NE(instance, nullptr) << error;
    if (!instance)
        return out;
    EXPECT_TRUE(instance->Activate(kRate, 1, kBlock));
    host::ClapPortBuffers buffers;
    EXPECT_TRUE(buffers.Prepare(*instance, kBlock, use64, error)) << error;
    EXPECT_EQ(buffers.InputPortCount(), 2u);
    instance->RunAudio(
        [&]
        {
            EXPECT_TRUE(instance->StartProcessing());
            for (int32_t start = 0; start < kFrames; start += kBlock)
            {
                for (int32_t j = 0; j < kBlock; ++j)
                {
                    buffers.SetInput(0, j, main.left[start + j]);
                    buffers.SetInput(1, j, main.right[start + j]);
                    const bool keyed = mode != KeyMode::None;
                    buffers.SetPortInput(1, 0, j, keyed ? key.left[start + j] : 0.0);
                    buffers.SetPortInput(
                        1, 1, j, keyed ? (mode == KeyMode::Mono ? key.left : key.right)[start + j] : 0.0);
                }
                // The switch as the host's first event.
                const clap_event_param_value_t on = ValueEvent(0, kSideChainId, external ? 1.0 : 0.0);
                buffers.Process(*instance, kBlock, start == 0 ? &on : nullptr, start == 0 ? 1 : 0);
                for (int32_t j = 0; j < kBlock; ++j)
                {
                    out.left[start + j] = static_cast<float>(buffers.Output(0, j));
                    out.right[start + j] = static_cast<float>(buffers.Output(1, j));
                }
            }
            instance->StopProcessing();
        });
    EXPECT_TRUE(instance->Violations().empty());
    return out;
}

TEST(ClapSideChain, TheKeyPortDucksAsTheVst2BuildsFourInputsBitForBit)
{
    using namespace keysignal;
    const Stereo main = Main();
    const Stereo key = Key();
    for (KeyMode mode : {KeyMode::Stereo, KeyMode::Mono, KeyMode::None})
        for (bool external : {true, false})
        {
            SCOPED_TRACE(testing::Message()
                         << "key mode " << static_cast<int>(mode) << ", external " << external);
            const Stereo vst2 = Vst2Render(main, key, mode, external);
            const Stereo clap = ClapRender(main, key, mode, external, false);
            EXPECT_TRUE(SameBits(vst2.left, clap.left));
            EXPECT_TRUE(SameBits(vst2.right, clap.right));
            const Gains g = Measure(main.left, clap.left);
            if (external && mode != KeyMode::None)
            {
                EXPECT_LT(g.shallowestDuring, kDuckedGain);
                EXPECT_GT(g.lowestBetween, 0.99);
            }
            else
            {
                // Nothing to duck for: the quiet tone passes untouched.
                EXPECT_TRUE(SameBits(clap.left, main.left));
            }
        }
    // The 64-bit path hears the key as well.
    const Stereo wide = ClapRender(main, key, KeyMode::Stereo, true, true);
    EXPECT_LT(Measure(main.left, wide.left).shallowestDuring, kDuckedGain);
}
} // namespace
