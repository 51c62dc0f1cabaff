// A block that comes while another thread changes the block size never leaves the host's output
// as the host handed it over, in any format: every sample of a sentinel the host wrote is
// overwritten, with the effect's output or with silence. Each format is driven through its own
// process entry (VST 2 processReplacing and processDoubleReplacing, VST 3 process, CLAP process,
// LV2 run), so an adapter that skips a block on its own before the base can silence it fails here.
//
// VST 2 hosts change the block size through the dispatcher while audio runs; the other formats
// forbid that while processing, so there the change comes from the effect behind the adapter,
// under the plug-in lock, as the base's rule for every format is what is tested.
#include "PluginUnderTest.h"

#include "ClapPlugin.h"
#include "EffectFactory.h"
#include "IEffectVST.h"
#include "Vst3Plugin.h"
#if !defined(_WIN32)
#include "Lv2Plugin.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int32_t kFrames = 64;
constexpr int64_t kChanges = 2000;
constexpr int64_t kBlocks = 200000;
constexpr float kSentinel = 777.0f;

// One format's plug-in, driven as its host drives it.
struct FormatUnderTest
{
    std::string name;
    // The audio thread: one 32-bit block, and one 64-bit block where the format has them.
    std::function<void(float** in, float** out)> process32;
    std::function<void(double** in, double** out)> process64;
    // Another thread: a new block size, as this format's host or the effect's own caller gives it.
    std::function<void(int32_t frames)> changeBlockSize;
    std::function<void()> close;
    // Blocks the base silenced because they came during a change.
    std::function<uint64_t()> silencedBlocks;
};

// The block-size change every format but VST 2 cannot make while processing: on the effect.
void ResizeEffect(IEffectBase& effect, int32_t frames)
{
    PluginLockGuard guard(effect.Lock());
    effect.SetBlockSize(frames);
}

FormatUnderTest Vst2Format()
{
    AEffect* effect = CreatePluginUnderTest(128);
    FormatUnderTest format;
    format.name = "VST 2";
    if (!effect)
        return format;
    format.process32 = [effect](float** in, float** out)
    { effect->processReplacing(effect, in, out, kFrames); };
    format.process64 = [effect](double** in, double** out)
    { effect->processDoubleReplacing(effect, in, out, kFrames); };
    format.changeBlockSize = [effect](int32_t frames) { Dispatch(effect, effSetBlockSize, 0, frames); };
    format.close = [effect] { ClosePluginUnderTest(effect); };
    format.silencedBlocks = [effect] { return IEffectVST::FromEffect(effect)->Plugin()->SilencedBlocks(); };
    return format;
}

FormatUnderTest Vst3Format()
{
    using namespace vst3;
    FormatUnderTest format;
    format.name = "VST 3";
    IEffectBase* effect = CreateEffect();
    if (!effect)
        return format;
    auto* plugin = new Vst3Plugin(effect);
    plugin->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 128, 44100.0};
    plugin->setupProcessing(setup);
    plugin->setActive(true);
    plugin->setProcessing(true);
    auto run = [plugin](void** in, void** out, int32_t size)
    {
        AudioBusBuffers inputs{};
        inputs.numChannels = 2;
        inputs.channelBuffers32 = reinterpret_cast<Sample32**>(in);
        AudioBusBuffers outputs{};
        outputs.numChannels = 2;
        outputs.channelBuffers32 = reinterpret_cast<Sample32**>(out);
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = size;
        data.numSamples = kFrames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputs;
        data.outputs = &outputs;
        plugin->process(data);
    };
    format.process32 = [run](float** in, float** out)
    { run(reinterpret_cast<void**>(in), reinterpret_cast<void**>(out), kSample32); };
    format.process64 = [run](double** in, double** out)
    { run(reinterpret_cast<void**>(in), reinterpret_cast<void**>(out), kSample64); };
    format.changeBlockSize = [plugin](int32_t frames) { ResizeEffect(plugin->Effect(), frames); };
    format.silencedBlocks = [plugin] { return plugin->Effect().SilencedBlocks(); };
    format.close = [plugin]
    {
        plugin->setProcessing(false);
        plugin->setActive(false);
        plugin->terminate();
        plugin->release();
    };
    return format;
}

// A CLAP host that offers no extension and ignores every request.
const clap_host_t* QuietClapHost()
{
    static const clap_host_t host = []
    {
        clap_host_t h{};
        h.clap_version = CLAP_VERSION;
        h.name = "test";
        h.vendor = "test";
        h.url = "";
        h.version = "1";
        h.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
        h.request_restart = [](const clap_host_t*) {};
        h.request_process = [](const clap_host_t*) {};
        h.request_callback = [](const clap_host_t*) {};
        return h;
    }();
    return &host;
}

FormatUnderTest ClapFormat()
{
    FormatUnderTest format;
    format.name = "CLAP";
    static const clap_plugin_descriptor_t descriptor{};
    ClapPlugin* plugin = ClapPlugin::Create(QuietClapHost(), &descriptor);
    if (!plugin)
        return format;
    plugin->Init();
    plugin->Activate(44100.0, 1, 128);
    plugin->StartProcessing();
    auto run = [plugin](float** in32, float** out32, double** in64, double** out64)
    {
        clap_audio_buffer_t inputs{in32, in64, 2, 0, 0};
        clap_audio_buffer_t outputs{out32, out64, 2, 0, 0};
        clap_process_t process{};
        process.steady_time = -1;
        process.frames_count = kFrames;
        process.audio_inputs = &inputs;
        process.audio_outputs = &outputs;
        process.audio_inputs_count = 1;
        process.audio_outputs_count = 1;
        plugin->Process(&process);
    };
    format.process32 = [run](float** in, float** out) { run(in, out, nullptr, nullptr); };
    format.process64 = [run](double** in, double** out) { run(nullptr, nullptr, in, out); };
    format.changeBlockSize = [plugin](int32_t frames) { ResizeEffect(plugin->Effect(), frames); };
    format.silencedBlocks = [plugin] { return plugin->Effect().SilencedBlocks(); };
    format.close = [plugin]
    {
        plugin->StopProcessing();
        plugin->Deactivate();
        delete plugin;
    };
    return format;
}

#if !defined(_WIN32)
FormatUnderTest Lv2Format()
{
    FormatUnderTest format;
    format.name = "LV2";
    std::shared_ptr<Lv2Plugin> plugin(Lv2Plugin::Create(44100.0, nullptr).release());
    if (!plugin)
        return format;
    plugin->Activate();
    format.process32 = [plugin](float** in, float** out)
    {
        const Lv2PortLayout& layout = plugin->Layout();
        for (uint32_t c = 0; c < layout.AudioInputCount(); ++c)
            plugin->ConnectPort(layout.AudioInputPort(c), in[c]);
        for (uint32_t c = 0; c < layout.AudioOutputCount(); ++c)
            plugin->ConnectPort(layout.FirstAudioOutput() + c, out[c]);
        plugin->Run(kFrames);
    };
    format.changeBlockSize = [plugin](int32_t frames) { ResizeEffect(plugin->Effect(), frames); };
    format.silencedBlocks = [plugin] { return plugin->Effect().SilencedBlocks(); };
    format.close = [plugin] { plugin->Deactivate(); };
    return format;
}
#endif

template <class Sample> int64_t CountSentinels(const std::vector<Sample>& samples)
{
    int64_t count = 0;
    for (Sample s : samples)
        count += s == Sample(kSentinel) ? 1 : 0;
    return count;
}

void RunAgainstBlockSizeChanges(FormatUnderTest& format)
{
    ASSERT_TRUE(format.process32) << format.name << " could not be created";
    std::atomic<bool> stop{false};
    std::atomic<int64_t> changes{0};
    std::thread resizer(
        [&]
        {
            for (int32_t n = 0; !stop.load(); ++n)
            {
                format.changeBlockSize(n % 2 == 0 ? 256 : 128);
                changes.fetch_add(1);
            }
        });
    std::vector<float> in32(kFrames, 0.5f), left32(kFrames), right32(kFrames);
    std::vector<double> in64(kFrames, 0.5), left64(kFrames), right64(kFrames);
    int64_t blocks = 0;
    int64_t stale = 0;
    // Bounded by the clock: on a loaded machine fewer blocks meet fewer changes, never a hang.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (blocks < kBlocks && (std::chrono::steady_clock::now() < end || changes.load() < kChanges))
    {
        std::fill(left32.begin(), left32.end(), kSentinel);
        std::fill(right32.begin(), right32.end(), kSentinel);
        // The main inputs, then the key's, left unconnected (null) as a host without a key leaves them.
        float* inputs32[4] = {in32.data(), in32.data(), nullptr, nullptr};
        float* outputs32[2] = {left32.data(), right32.data()};
        format.process32(inputs32, outputs32);
        stale += CountSentinels(left32) + CountSentinels(right32);
        ++blocks;
        if (format.process64)
        {
            std::fill(left64.begin(), left64.end(), kSentinel);
            std::fill(right64.begin(), right64.end(), kSentinel);
            double* inputs64[4] = {in64.data(), in64.data(), nullptr, nullptr};
            double* outputs64[2] = {left64.data(), right64.data()};
            format.process64(inputs64, outputs64);
            stale += CountSentinels(left64) + CountSentinels(right64);
            ++blocks;
        }
        if (std::chrono::steady_clock::now() > end + std::chrono::seconds(30))
            break; // a resizer that cannot get through: report what was seen
    }
    stop.store(true);
    resizer.join();
    const uint64_t silenced = format.silencedBlocks();
    format.close();
    EXPECT_EQ(stale, 0) << format.name << ": samples the host wrote were left in " << blocks << " blocks";
    ::testing::Test::RecordProperty(format.name, std::to_string(silenced) + " of " + std::to_string(blocks) +
                                                     " blocks silenced, " + std::to_string(changes.load()) +
                                                     " changes");
}

TEST(ProcessEntrySilence, ABlockDuringABlockSizeChangeLeavesNoSentinelInAnyFormat)
{
    std::vector<std::function<FormatUnderTest()>> formats = {Vst2Format, Vst3Format, ClapFormat};
#if !defined(_WIN32)
    formats.push_back(Lv2Format);
#endif
    for (const auto& make : formats)
    {
        FormatUnderTest format = make();
        SCOPED_TRACE(format.name);
        RunAgainstBlockSizeChanges(format);
    }
}
} // namespace
