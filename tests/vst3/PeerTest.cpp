// Our VST 3 declarations from the host side, against a third party: the host's module loader and
// instance (the same code gravlen-host runs) load Debian's zam-plugins VST 3 builds, read their
// factory, classes, buses and parameters, and render audio through them.
#include "Vst3Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

using namespace host;
using namespace vst3;

namespace
{

struct Peer
{
    const char* bundle;
    int32_t channels;      // of the main audio buses
    const char* threshold; // the parameter that sets how hard it compresses
};

const Peer kPeers[] = {
    {GRAVLEN_PEER_ZAMCOMPX2_VST3, 2, "Threshold"},
    {GRAVLEN_PEER_ZAMCOMP_VST3, 1, "Threshold"},
};

class PeerTest : public ::testing::TestWithParam<Peer>
{
};

// Peak of a block's output after a loud sine has run for a while, at the given threshold.
template <class Sample>
double SteadyPeak(Vst3Instance& instance, int32_t channels, const Vst3Parameter* threshold, double normalized)
{
    constexpr int32_t kBlock = 256;
    std::vector<std::vector<Sample>> in(channels, std::vector<Sample>(kBlock));
    std::vector<std::vector<Sample>> out(channels, std::vector<Sample>(kBlock));
    std::vector<Sample*> inPtr, outPtr;
    for (int32_t c = 0; c < channels; ++c)
    {
        inPtr.push_back(in[c].data());
        outPtr.push_back(out[c].data());
    }
    if (threshold)
        instance.QueueChange(threshold->id, normalized);
    double peak = 0.0;
    int64_t frame = 0;
    for (int block = 0; block < 400; ++block)
    {
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                in[c][i] = static_cast<Sample>(
                    0.9 * std::sin(2.0 * std::numbers::pi * 440.0 * (frame + i) / 48000.0));
        frame += kBlock;
        EXPECT_EQ(instance.Process(reinterpret_cast<void**>(inPtr.data()),
                                   reinterpret_cast<void**>(outPtr.data()), kBlock),
                  kResultOk);
        if (block >= 300)
            for (int32_t c = 0; c < channels; ++c)
                for (Sample s : out[c])
                {
                    EXPECT_TRUE(std::isfinite(static_cast<double>(s)));
                    peak = std::max(peak, std::fabs(static_cast<double>(s)));
                }
    }
    return peak;
}

TEST_P(PeerTest, FactoryClassesBusesParametersAndAudio)
{
    const Peer& peer = GetParam();
    std::string error;
    std::shared_ptr<Vst3Module> module = Vst3Module::Load(peer.bundle, error);
    ASSERT_TRUE(module) << error;
    EXPECT_TRUE(module->HasFactory2());
    EXPECT_STRNE(module->FactoryInfo().vendor, "");
    const Vst3ClassInfo* effect = module->FirstAudioEffect();
    ASSERT_TRUE(effect);
    EXPECT_NE(effect->name.find("Zam"), std::string::npos) << effect->name;
    EXPECT_NE(effect->subCategories.find("Fx"), std::string::npos) << effect->subCategories;
    EXPECT_FALSE(effect->sdkVersion.empty());

    std::unique_ptr<Vst3Instance> instance = Vst3Instance::Create(module, *effect, error);
    ASSERT_TRUE(instance) << error;
    ASSERT_TRUE(instance->Controller());
    // The main buses first; these compressors add a side-chain input after it.
    ASSERT_FALSE(instance->BusChannels(kInput).empty());
    EXPECT_EQ(instance->BusChannels(kInput)[0], peer.channels);
    EXPECT_EQ(instance->BusChannels(kOutput), std::vector<int32_t>{peer.channels});

    const std::vector<Vst3Parameter> parameters = instance->Parameters();
    ASSERT_GE(parameters.size(), 4u);
    const Vst3Parameter* threshold = instance->FindParameter(peer.threshold);
    ASSERT_TRUE(threshold) << "no parameter " << peer.threshold;
    EXPECT_NE(threshold->flags & ParameterInfo::kCanAutomate, 0);
    EXPECT_FALSE(instance->ValueText(threshold->id, 0.5).empty());

    for (int32_t sampleSize : {kSample32, kSample64})
    {
        if (instance->Processor()->canProcessSampleSize(sampleSize) != kResultOk)
        {
            EXPECT_EQ(sampleSize, kSample64) << "every plug-in processes 32-bit samples";
            continue;
        }
        std::unique_ptr<Vst3Instance> fresh = Vst3Instance::Create(module, *effect, error);
        ASSERT_TRUE(fresh) << error;
        ASSERT_EQ(fresh->Start(48000.0, 256, sampleSize), kResultOk);
        // The highest threshold leaves a 0.9 sine nearly untouched; the lowest squeezes it hard.
        const double open = sampleSize == kSample32
                                ? SteadyPeak<float>(*fresh, peer.channels, threshold, 1.0)
                                : SteadyPeak<double>(*fresh, peer.channels, threshold, 1.0);
        const double squeezed = sampleSize == kSample32
                                    ? SteadyPeak<float>(*fresh, peer.channels, threshold, 0.0)
                                    : SteadyPeak<double>(*fresh, peer.channels, threshold, 0.0);
        EXPECT_GT(open, 0.3) << "sample size " << sampleSize;
        EXPECT_LT(squeezed, 0.6 * open) << "sample size " << sampleSize;
        fresh->Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(ZamPlugins, PeerTest, ::testing::ValuesIn(kPeers),
                         [](const auto& info)
                         { return std::filesystem::path(info.param.bundle).stem().string(); });

} // namespace
