// The real Gravlen.clap, reached only through clap_entry and driven by the strict host, which
// fails every test in which the plug-in makes a call the interface does not allow. The same
// source runs natively and under Wine.
#include "ClapModuleSupport.h"
#include "GravlenDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace claptest;

namespace
{

// The parameters as the effect describes them: the module must show the same table.
const uint32_t kParams = static_cast<uint32_t>(GravlenDescription().parameterCount);

class ClapModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = host::ClapModule::Load(ClapPath(), error);
        ASSERT_NE(module, nullptr) << error;
        instance = NewInstance();
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        for (host::ClapInstance* i : {instance.get(), other.get()})
            if (i)
            {
                EXPECT_TRUE(i->Violations().empty()) << i->Violations().front();
                EXPECT_EQ(i->HostCallsFromProcess(), 0) << "process calls nothing of the host but its queues";
            }
    }
    std::unique_ptr<host::ClapInstance> NewInstance()
    {
        std::string error;
        auto made = host::ClapInstance::Create(module, "", error);
        EXPECT_NE(made, nullptr) << error;
        return made;
    }
    double Value(host::ClapInstance& i, clap_id id)
    {
        double v = NAN;
        EXPECT_TRUE(i.ParamValue(id, v));
        return v;
    }
    std::shared_ptr<host::ClapModule> module;
    std::unique_ptr<host::ClapInstance> instance;
    std::unique_ptr<host::ClapInstance> other;
};

TEST_F(ClapModuleTest, DescriptorAndFeatures)
{
    ASSERT_EQ(module->PluginCount(), 1u);
    EXPECT_EQ(module->Descriptor(1), nullptr);
    const clap_plugin_descriptor_t& d = instance->Descriptor();
    EXPECT_EQ(d.clap_version.major, 1u);
    EXPECT_STREQ(d.id, "com.tessavoryworks.gravlen");
    EXPECT_STREQ(d.name, "Gravlen");
    EXPECT_STREQ(d.vendor, "Tessavoryworks");
    EXPECT_STREQ(d.version, "1.0.1");
    EXPECT_EQ(std::strncmp(d.url, "https://", 8), 0) << d.url;
    std::vector<std::string> features;
    for (const char* const* f = d.features; *f; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "compressor", "stereo"}));
    // A wrong id makes nothing.
    const clap_plugin_factory_t* factory = module->PluginFactory();
    clap_host_t host{};
    host.clap_version = CLAP_VERSION;
    EXPECT_EQ(factory->create_plugin(factory, &host, "com.tessavoryworks.other"), nullptr);
    EXPECT_EQ(module->Factory("clap.no-such-factory"), nullptr);
    std::vector<std::string> extensions = {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE,
                                           CLAP_EXT_LATENCY,     CLAP_EXT_RENDER, CLAP_EXT_GUI};
#if !defined(_WIN32)
    extensions.insert(extensions.end(), {CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT});
#endif
    extensions.push_back(CLAP_EXT_PRESET_LOAD);
    EXPECT_EQ(instance->ExtensionNames(), extensions);
}

TEST_F(ClapModuleTest, StereoPortsEachWayASideChainInAndTheParameterTable)
{
    const clap_plugin_audio_ports_t& ports = *instance->AudioPorts();
    for (bool isInput : {true, false})
    {
        ASSERT_EQ(ports.count(instance->Plugin(), isInput), isInput ? 2u : 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports.get(instance->Plugin(), 0, isInput, &info));
        EXPECT_EQ(info.id, 0u);
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ(info.flags,
                  static_cast<uint32_t>(CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS));
        EXPECT_EQ(info.in_place_pair, 0u);
        EXPECT_FALSE(ports.get(instance->Plugin(), isInput ? 2 : 1, isInput, &info));
    }
    // The key: a second input port, stereo, not the main one, in place with nothing.
    clap_audio_port_info_t key{};
    ASSERT_TRUE(ports.get(instance->Plugin(), 1, true, &key));
    EXPECT_EQ(key.id, 1u);
    EXPECT_STREQ(key.name, "Side Chain");
    EXPECT_EQ(key.channel_count, 2u);
    EXPECT_STREQ(key.port_type, CLAP_PORT_STEREO);
    EXPECT_EQ(key.flags, static_cast<uint32_t>(CLAP_AUDIO_PORT_SUPPORTS_64BITS));
    EXPECT_EQ(key.in_place_pair, CLAP_INVALID_ID);
    EXPECT_EQ(instance->Latency()->get(instance->Plugin()), 0u);

    struct Row
    {
        const char* name;
        double min, max, defaultValue;
        uint32_t flags;
    };
    const uint32_t automatable = CLAP_PARAM_IS_AUTOMATABLE;
    // The first five are pinned (hosts' automation knows them); a later one follows its description.
    std::vector<Row> rows = {
        {"Bypass", 0, 1, 0, automatable | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_BYPASS},
        {"Compress", 0, 100, 40, automatable},
        {"Mix", 0, 100, 70, automatable},
        {"Input", -24, 24, 0, automatable},
        {"MakeUp", -24, 24, 0, automatable},
        {"Side Chain", 0, 1, 0, automatable | CLAP_PARAM_IS_STEPPED},
    };
    for (int32_t i = static_cast<int32_t>(rows.size()); i < GravlenDescription().parameterCount; ++i)
    {
        const ParameterDescription& d = GravlenDescription().parameters[i];
        rows.push_back(
            {d.name, d.minValue, d.maxValue, d.defaultValue,
             automatable |
                 (d.kind == ParamKind::Double ? 0u : static_cast<uint32_t>(CLAP_PARAM_IS_STEPPED))});
    }
    ASSERT_EQ(instance->Params()->count(instance->Plugin()), kParams);
    for (uint32_t i = 0; i < kParams; ++i)
    {
        clap_param_info_t info{};
        ASSERT_TRUE(instance->ParamInfo(i, info));
        EXPECT_EQ(info.id, i) << "the VST 2 index is the stable id";
        EXPECT_STREQ(info.name, rows[i].name);
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.min_value, rows[i].min) << rows[i].name;
        EXPECT_EQ(info.max_value, rows[i].max) << rows[i].name;
        EXPECT_EQ(info.default_value, rows[i].defaultValue) << rows[i].name;
        EXPECT_EQ(info.flags, rows[i].flags) << rows[i].name;
        EXPECT_EQ(Value(*instance, i), rows[i].defaultValue) << rows[i].name;
    }
    clap_param_info_t info{};
    EXPECT_FALSE(instance->ParamInfo(kParams, info));
    double v = 0;
    EXPECT_FALSE(instance->ParamValue(kParams, v));
}

// value_to_text shows what the VST 2 build shows (display, then its unit), and text_to_value
// reads it back.
TEST_F(ClapModuleTest, ValueTextsAsTheVst2BuildShowsThem)
{
    std::string error;
    auto vst = host::PluginInstance::Load(Vst2Path(), error);
    ASSERT_NE(vst, nullptr) << error;
    vst->Open();
    struct Case
    {
        clap_id id;
        double value;
    };
    const Case cases[] = {{0, 0},    {0, 1},   {1, 0},     {1, 31.4}, {1, 40},    {1, 99.99},
                          {1, 100},  {2, 0.5}, {2, 70},    {3, -24},  {3, -3.45}, {3, 0},
                          {3, 12.3}, {4, 24},  {4, -0.05}, {4, 23.96}};
    for (const Case& c : cases)
    {
        if (c.id == 0)
            vst->SetParameter(0, static_cast<float>(c.value));
        else
        {
            char number[64];
            std::snprintf(number, sizeof number, "%.17g", c.value);
            vst->Dispatch(effString2Parameter, static_cast<int32_t>(c.id), 0, number);
        }
        const std::string display = vst->ParameterDisplay(static_cast<int32_t>(c.id));
        const std::string label = vst->ParameterLabel(static_cast<int32_t>(c.id));
        const std::string expected = label.empty() ? display : display + " " + label;
        const std::string text = instance->ParamText(c.id, c.value);
        EXPECT_EQ(text, expected) << "id " << c.id << " value " << c.value;
        double back = NAN;
        ASSERT_TRUE(instance->Params()->text_to_value(instance->Plugin(), c.id, text.c_str(), &back)) << text;
        EXPECT_EQ(instance->ParamText(c.id, back), text);
    }
    vst->Close();
    // The VST 2 reading rules: a parameter with display texts takes only those; others the leading
    // number, limited to the range.
    double v = NAN;
    EXPECT_FALSE(instance->Params()->text_to_value(instance->Plugin(), 0, "maybe", &v));
    ASSERT_TRUE(instance->Params()->text_to_value(instance->Plugin(), 1, "250 %", &v));
    EXPECT_EQ(v, 100.0);
    ASSERT_TRUE(instance->Params()->text_to_value(instance->Plugin(), 3, "-6.5dB", &v));
    EXPECT_EQ(v, -6.5);
    EXPECT_FALSE(instance->Params()->text_to_value(instance->Plugin(), 9, "1", &v));
    char small[4];
    EXPECT_FALSE(instance->Params()->value_to_text(instance->Plugin(), 9, 1.0, small, sizeof small));
}

TEST_F(ClapModuleTest, FlushAppliesValuesWhileInactive)
{
    // Exact real values (no trip through a normalized value), an unknown id ignored, a stepped
    // parameter rounded to its step.
    instance->Flush({ValueEvent(0, 1, 12.345678901234567), ValueEvent(0, 3, 7.0 / 3.0),
                     ValueEvent(0, 77, 1.0), ValueEvent(0, 0, 0.8)});
    EXPECT_EQ(Value(*instance, 1), 12.345678901234567);
    EXPECT_EQ(Value(*instance, 3), 7.0 / 3.0);
    EXPECT_EQ(Value(*instance, 0), 1.0);
    EXPECT_TRUE(instance->TakeOutputEvents().empty());
}

TEST_F(ClapModuleTest, StateIsTheVst2ProgramChunkAndRoundTripsExactly)
{
    // A state of the five values every early state held; a later parameter takes its default.
    const std::vector<double> early = {1.0, 12.345678901234567, 0.1, -23.999999999, 7.0 / 3.0};
    std::vector<double> defaults = early;
    for (uint32_t i = static_cast<uint32_t>(early.size()); i < kParams; ++i)
        defaults.push_back(GravlenDescription().parameters[i].defaultValue);
    ASSERT_TRUE(instance->LoadState(StateBytes(early)));
    for (uint32_t i = 0; i < kParams; ++i)
        EXPECT_EQ(Value(*instance, i), defaults[i]) << i;

    // Today's state counts its values and comes back byte for byte, a later parameter off its
    // default (the side chain's switch on External).
    std::vector<double> values = early;
    for (uint32_t i = static_cast<uint32_t>(early.size()); i < kParams; ++i)
        values.push_back(GravlenDescription().parameters[i].maxValue);
    ASSERT_TRUE(instance->LoadState(CountedStateBytes(values)));
    std::vector<uint8_t> saved;
    ASSERT_TRUE(instance->SaveState(saved));
    EXPECT_EQ(saved, CountedStateBytes(values));

    other = NewInstance();
    const int rescans = other->rescanCalls();
    ASSERT_TRUE(other->LoadState(saved, 5)); // read in pieces, as from a file
    EXPECT_EQ(other->rescanCalls(), rescans + 1);
    EXPECT_NE(other->LastRescanFlags() & CLAP_PARAM_RESCAN_VALUES, 0u);
    for (uint32_t i = 0; i < kParams; ++i)
        EXPECT_EQ(Value(*other, i), values[i]) << i;

    // The VST 2 build takes the same bytes as its program chunk and hands them back unchanged.
    std::string error;
    auto vst = host::PluginInstance::Load(Vst2Path(), error);
    ASSERT_NE(vst, nullptr) << error;
    vst->Open();
    ASSERT_EQ(vst->Dispatch(effSetChunk, 1, static_cast<intptr_t>(saved.size()), saved.data()), 1);
    void* chunk = nullptr;
    const intptr_t size = vst->Dispatch(effGetChunk, 1, 0, &chunk);
    ASSERT_EQ(size, static_cast<intptr_t>(saved.size()));
    EXPECT_EQ(std::memcmp(chunk, saved.data(), saved.size()), 0);
    vst->Close();
}

TEST_F(ClapModuleTest, DamagedStatesAreRefusedAndChangeNothing)
{
    const std::vector<uint8_t> good = StateBytes({0.0, 55.0, 30.0, 3.0, -2.0});
    std::vector<uint8_t> badMagic = good;
    badMagic[0] ^= 1;
    std::vector<uint8_t> oldVersion = good;
    oldVersion[6] = 0;
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"wrong magic", badMagic},
        {"older chunk version", oldVersion},
        {"NaN", StateBytes({0.0, NAN, 30.0, 3.0, -2.0})},
        {"infinity", StateBytes({0.0, 55.0, 30.0, INFINITY, -2.0})},
    };
    instance->Flush({ValueEvent(0, 1, 61.0)});
    const int rescans = instance->rescanCalls();
    for (const auto& c : cases)
    {
        EXPECT_FALSE(instance->LoadState(c.bytes)) << c.what;
        EXPECT_EQ(Value(*instance, 1), 61.0) << c.what;
        EXPECT_EQ(Value(*instance, 2), 70.0) << c.what;
    }
    EXPECT_EQ(instance->rescanCalls(), rescans);
    // Trailing bytes after the values are accepted, as the VST 2 build accepts them.
    std::vector<uint8_t> longer = good;
    longer.push_back(0xEE);
    EXPECT_TRUE(instance->LoadState(longer));
    EXPECT_EQ(Value(*instance, 1), 55.0);
}

// What a host that indexes presets meets besides the list: a provider id it does not know and
// a preset file, which the plug-in has none of.
void ExpectProviderRefusals(const host::ClapModule& module)
{
    const auto* factory =
        static_cast<const clap_preset_discovery_factory_t*>(module.Factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->count(factory), 1u);
    EXPECT_EQ(factory->get_descriptor(factory, 1), nullptr);
    clap_preset_discovery_indexer_t indexer{};
    indexer.clap_version = CLAP_VERSION;
    indexer.declare_location = [](const clap_preset_discovery_indexer_t*,
                                  const clap_preset_discovery_location_t*) { return true; };
    EXPECT_EQ(factory->create(factory, &indexer, "no.such.provider"), nullptr);
    const clap_preset_discovery_provider_t* provider =
        factory->create(factory, &indexer, factory->get_descriptor(factory, 0)->id);
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->init(provider));
    const clap_preset_discovery_metadata_receiver_t receiver{};
    EXPECT_FALSE(
        provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/x.preset", &receiver));
    provider->destroy(provider);
}

const char* const kPresetNames[6] = {"Default",    "Hard Compress", "Click",
                                     "Vocal Push", "Drums Punch",   "Compressed"};

TEST_F(ClapModuleTest, FactoryPresetsAreListedByNameAndLoad)
{
    ExpectProviderRefusals(*module);
    const host::ClapPresetIndex index = host::DiscoverPresets(*module);
    const std::vector<host::ClapPreset>& presets = index.presets;
    ASSERT_EQ(index.locations.size(), 1u);
    EXPECT_EQ(index.locations[0].kind, static_cast<uint32_t>(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN));
    EXPECT_FALSE(index.locations[0].hasPath);
    EXPECT_EQ(index.locations[0].flags, static_cast<uint32_t>(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT));
    ASSERT_EQ(presets.size(), 6u);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ(presets[i].name, kPresetNames[i]);
        EXPECT_EQ(presets[i].key, std::to_string(i));
        EXPECT_EQ(presets[i].pluginId, "clap:com.tessavoryworks.gravlen");
        EXPECT_EQ(presets[i].flags, static_cast<uint32_t>(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT));
    }
    const clap_plugin_preset_load_t& load = *instance->PresetLoad();
    for (const host::ClapPreset& preset : presets)
    {
        const int loaded = instance->PresetLoadedReports();
        const int rescans = instance->rescanCalls();
        ASSERT_TRUE(load.from_location(instance->Plugin(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                       preset.key.c_str()));
        EXPECT_EQ(instance->PresetLoadedReports(), loaded + 1);
        EXPECT_GT(instance->rescanCalls(), rescans);
    }
    const int errors = instance->PresetErrors();
    EXPECT_FALSE(load.from_location(instance->Plugin(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "6"));
    EXPECT_FALSE(
        load.from_location(instance->Plugin(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "1x"));
    EXPECT_FALSE(
        load.from_location(instance->Plugin(), CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/a.preset", "0"));
    EXPECT_EQ(instance->PresetErrors(), errors + 3);
}

void ExpectSame(const Channels& a, const Channels& b, const std::string& what)
{
    for (size_t c = 0; c < 2; ++c)
        for (size_t j = 0; j < a[c].size(); ++j)
            if (a[c][j] != b[c][j])
            {
                ADD_FAILURE() << what << ": channel " << c << " frame " << j << ": " << a[c][j] << " vs "
                              << b[c][j];
                return;
            }
}

// Every preset, in blocks of 1, 256 and 5000 frames, sounds bit for bit as the VST 2 build does.
TEST_F(ClapModuleTest, EveryPresetAndBlockSizeRendersAsTheVst2Build)
{
    const Signal signal = TestSignal(12000);
    for (int32_t program = 0; program < 6; ++program)
        for (int32_t block : {1, 256, 5000})
            for (bool use64 : {false, true})
            {
                if (block == 1 && use64)
                    continue; // the 32-bit path already covers the one-frame blocks
                other = NewInstance();
                ASSERT_TRUE(other->Activate(kSampleRate, 1, static_cast<uint32_t>(block)));
                ASSERT_TRUE(other->PresetLoad()->from_location(other->Plugin(),
                                                               CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                                               std::to_string(program).c_str()));
                const Channels clap = RenderClap(*other, signal, {block}, use64);
                const Channels vst = RenderVst2(signal, block, program, use64);
                ExpectSame(clap, vst,
                           std::string(kPresetNames[program]) + ", blocks of " + std::to_string(block) +
                               (use64 ? ", 64-bit" : ", 32-bit"));
                EXPECT_TRUE(other->Violations().empty());
            }
}

// A value event at frame k of an n-frame block sounds exactly as if the host had split the block
// at k and sent the value at the start of the second part; for every parameter, both precisions.
TEST_F(ClapModuleTest, EventsAtTheirFrameEqualTheSplitBlockReference)
{
    constexpr int32_t n = 512;
    const Signal signal = TestSignal(4 * n);
    // A value off each parameter's default: the first five pinned, a later one its maximum.
    std::vector<double> targets = {1.0, 93.0, 12.0, 9.5, -11.0};
    for (uint32_t id = static_cast<uint32_t>(targets.size()); id < kParams; ++id)
        targets.push_back(GravlenDescription().parameters[id].maxValue);
    for (uint32_t id = 0; id < kParams; ++id)
        for (int32_t k : {0, 1, 217, n - 1})
            for (bool use64 : {false, true})
            {
                auto atFrame = NewInstance();
                const Channels evented =
                    RenderClap(*atFrame, signal, {n}, use64,
                               {{1, {ValueEvent(static_cast<uint32_t>(k), id, targets[id])}}});
                auto split = NewInstance();
                std::vector<int32_t> sizes = {n};
                std::vector<BlockEvents> events;
                if (k == 0)
                    events = {{1, {ValueEvent(0, id, targets[id])}}};
                else
                {
                    sizes = {n, k, n - k, n};
                    events = {{2, {ValueEvent(0, id, targets[id])}}};
                }
                const Channels reference = RenderClap(*split, signal, sizes, use64, events);
                ExpectSame(evented, reference,
                           "param " + std::to_string(id) + " at frame " + std::to_string(k) +
                               (use64 ? ", 64-bit" : ", 32-bit"));
                EXPECT_EQ(Value(*atFrame, id), targets[id]);
                EXPECT_TRUE(atFrame->Violations().empty());
                EXPECT_TRUE(split->Violations().empty());
            }
}

// Events that repeat the last value of their parameter in the block change nothing, and one that
// returns to an earlier value of the block still sounds at its frame: the block sounds as the
// host's split at each real change, in both precisions.
TEST_F(ClapModuleTest, RepeatedEventsChangeNothingAndReturnsStillSound)
{
    constexpr int32_t n = 512;
    const Signal signal = TestSignal(3 * n);
    constexpr uint32_t id = 2;
    for (bool use64 : {false, true})
    {
        auto evented = NewInstance();
        const Channels out =
            RenderClap(*evented, signal, {n, n, n}, use64,
                       {{1,
                         {ValueEvent(10, id, 12.0), ValueEvent(15, id, 12.0), ValueEvent(20, id, -6.0),
                          ValueEvent(30, id, 12.0), ValueEvent(40, id, 12.0), ValueEvent(40, id, 12.0),
                          ValueEvent(300, id, 12.0)}}});
        auto split = NewInstance();
        const Channels reference = RenderClap(
            *split, signal, {n, 10, 10, 10, n - 30, n}, use64,
            {{2, {ValueEvent(0, id, 12.0)}}, {3, {ValueEvent(0, id, -6.0)}}, {4, {ValueEvent(0, id, 12.0)}}});
        ExpectSame(out, reference, use64 ? "64-bit" : "32-bit");
        EXPECT_EQ(Value(*evented, id), 12.0);
        EXPECT_TRUE(evented->Violations().empty());
    }
}

// Several events in one block, two for one parameter at one frame (the last wins), and more
// events than one stretch holds.
TEST_F(ClapModuleTest, ManyEventsInOneBlock)
{
    constexpr int32_t n = 4096;
    const Signal signal = TestSignal(2 * n);
    std::vector<clap_event_param_value_t> many;
    for (uint32_t t = 0; t < 3000; ++t)
        many.push_back(ValueEvent(t, 1 + t % 4, (t % 4 < 2) ? (t % 100) : (t % 48) - 24.0));
    many.push_back(ValueEvent(3999, 2, 5.0));
    many.push_back(ValueEvent(3999, 2, 6.0));
    // More than one stretch holds, all at one frame: the last still wins.
    for (int e = 0; e < 1500; ++e)
        many.push_back(ValueEvent(4000, 4, e % 2 ? 3.0 : -3.0));
    many.push_back(ValueEvent(4000, 4, 1.5));
    const Channels out = RenderClap(*instance, signal, {n}, false, {{0, many}});
    for (const auto& channel : out)
        for (double s : channel)
            ASSERT_TRUE(std::isfinite(s));
    EXPECT_EQ(Value(*instance, 2), 6.0);
    EXPECT_EQ(Value(*instance, 4), 1.5);
}

// SLEEP only once input and output have been digital silence long enough for the effect to
// rest; a host that then skips the silent blocks hears exactly what continuous processing gives.
TEST_F(ClapModuleTest, SleepsOnlyWhenSilentAndSkippedSilenceChangesNothing)
{
    constexpr int32_t n = 480;
    const int32_t silentBlocks = static_cast<int32_t>(12 * kSampleRate / n);
    Signal signal = TestSignal(3000 + silentBlocks * n + 6000);
    std::fill(signal.left.begin() + 3000, signal.left.begin() + 3000 + silentBlocks * n, 0.0);
    std::fill(signal.right.begin() + 3000, signal.right.begin() + 3000 + silentBlocks * n, 0.0);
    std::vector<clap_process_status> statuses;
    const Channels continuous = RenderClap(*instance, signal, {n}, false, {}, &statuses);
    const size_t firstSleep =
        std::find(statuses.begin(), statuses.end(), CLAP_PROCESS_SLEEP) - statuses.begin();
    ASSERT_LT(firstSleep, statuses.size());
    EXPECT_GT(firstSleep * n, static_cast<size_t>(3000 + 9 * kSampleRate)) << "slept too early";
    for (size_t b = 0; b < statuses.size(); ++b)
    {
        const bool audible = b * n < 3000 + n || b * n >= static_cast<size_t>(3000 + silentBlocks * n);
        if (audible)
        {
            EXPECT_EQ(statuses[b], CLAP_PROCESS_CONTINUE) << "block " << b;
        }
    }
    // A host that stops calling after the first SLEEP and resumes with the signal.
    other = NewInstance();
    ASSERT_TRUE(other->Activate(kSampleRate, 1, n));
    Signal resumed;
    const size_t skipFrom = (firstSleep + 1) * n;
    const size_t resumeAt = 3000 + static_cast<size_t>(silentBlocks) * n;
    resumed.left.assign(signal.left.begin(), signal.left.begin() + skipFrom);
    resumed.right.assign(signal.right.begin(), signal.right.begin() + skipFrom);
    resumed.left.insert(resumed.left.end(), signal.left.begin() + resumeAt, signal.left.end());
    resumed.right.insert(resumed.right.end(), signal.right.begin() + resumeAt, signal.right.end());
    const Channels skipping = RenderClap(*other, resumed, {n}, false);
    for (size_t c = 0; c < 2; ++c)
        for (size_t j = 0; j + resumeAt < signal.left.size(); ++j)
            ASSERT_EQ(skipping[c][skipFrom + j], continuous[c][resumeAt + j])
                << "channel " << c << " frame " << j;
}

TEST_F(ClapModuleTest, RenderModesAndLifecycle)
{
    const clap_plugin_render_t& render = *instance->Render();
    EXPECT_FALSE(render.has_hard_realtime_requirement(instance->Plugin()));
    EXPECT_TRUE(render.set(instance->Plugin(), CLAP_RENDER_OFFLINE));
    EXPECT_TRUE(render.set(instance->Plugin(), CLAP_RENDER_REALTIME));
    EXPECT_FALSE(render.set(instance->Plugin(), 7));
    // Activate, process, deactivate and again: the plug-in takes a new block size each time.
    const Signal signal = TestSignal(3000);
    RenderClap(*instance, signal, {128}, false);
    instance->Deactivate();
    RenderClap(*instance, signal, {2048}, true);
    instance->RunAudio(
        [&]
        {
            ASSERT_TRUE(instance->StartProcessing());
            instance->Reset();
            instance->StopProcessing();
        });
    instance->Deactivate();
}

} // namespace
