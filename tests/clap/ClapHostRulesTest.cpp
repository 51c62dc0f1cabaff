// What the real Gravlen.clap promises hosts beyond the audio: the extension ids a CLAP 1.2 host
// asks by (final and draft) on both sides, the settings activate refuses, and main-thread host
// calls kept for on_main_thread when the host calls the plug-in from a thread of its own.
#include "ClapModuleSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace claptest;

namespace
{

std::shared_ptr<host::ClapModule> LoadGravlen()
{
    std::string error;
    auto module = host::ClapModule::Load(ClapPath(), error);
    EXPECT_NE(module, nullptr) << error;
    return module;
}

void ExpectNoViolations(const host::ClapInstance& instance)
{
    for (const std::string& v : instance.Violations())
        ADD_FAILURE() << v;
}

// ---- Extension ids ------------------------------------------------------------------------------

TEST(ClapExtensionIds, EveryIdOfAnExtensionAnswersTheSameTable)
{
    auto module = LoadGravlen();
    ASSERT_NE(module, nullptr);
    const void* discovery = module->Factory(CLAP_PRESET_DISCOVERY_FACTORY_ID);
    EXPECT_NE(discovery, nullptr);
    EXPECT_EQ(module->Factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT), discovery);

    std::string error;
    auto instance = host::ClapInstance::Create(module, "", error);
    ASSERT_NE(instance, nullptr) << error;
    const clap_plugin_t* plugin = instance->Plugin();
    const void* presetLoad = plugin->get_extension(plugin, CLAP_EXT_PRESET_LOAD);
    EXPECT_NE(presetLoad, nullptr);
    EXPECT_EQ(plugin->get_extension(plugin, CLAP_EXT_PRESET_LOAD_COMPAT), presetLoad);
    EXPECT_EQ(instance->PresetLoad(), presetLoad);
    // An id no CLAP release defined is an unknown id.
    EXPECT_EQ(plugin->get_extension(plugin, "clap.preset-load"), nullptr);
    ExpectNoViolations(*instance);
}

// A host of its own: records every id the plug-in asks for and answers preset-load under the
// ids it is given only, counting what the plug-in reports there. No thread-check: the plug-in
// takes init's thread as the main thread.
struct IdRecordingHost
{
    explicit IdRecordingHost(std::vector<const char*> presetLoadIds) : answered(std::move(presetLoadIds))
    {
        record.clap_version = CLAP_VERSION;
        record.host_data = this;
        record.name = "id-recorder";
        record.vendor = record.url = record.version = "";
        record.get_extension = [](const clap_host_t* h, const char* id) -> const void*
        {
            auto* self = static_cast<IdRecordingHost*>(h->host_data);
            self->asked.emplace_back(id);
            for (const char* answer : self->answered)
                if (std::strcmp(answer, id) == 0)
                    return &self->presetLoad;
            return nullptr;
        };
        record.request_restart = record.request_process = record.request_callback = [](const clap_host_t*) {};
        presetLoad.on_error = [](const clap_host_t* h, uint32_t, const char*, const char*, int32_t,
                                 const char*) { ++static_cast<IdRecordingHost*>(h->host_data)->errors; };
        presetLoad.loaded = [](const clap_host_t* h, uint32_t, const char*, const char*)
        { ++static_cast<IdRecordingHost*>(h->host_data)->loaded; };
    }
    size_t Asked(const char* id) const
    {
        for (size_t i = 0; i < asked.size(); ++i)
            if (asked[i] == id)
                return i;
        return asked.size();
    }
    clap_host_t record{};
    clap_host_preset_load_t presetLoad{};
    std::vector<const char*> answered;
    std::vector<std::string> asked;
    int errors = 0;
    int loaded = 0;
};

TEST(ClapExtensionIds, AsksTheHostByTheFinalIdThenTheDraft)
{
    auto module = LoadGravlen();
    ASSERT_NE(module, nullptr);
    const clap_plugin_factory_t* factory = module->PluginFactory();
    const struct
    {
        std::vector<const char*> offered;
        bool reports;
    } hosts[] = {
        {{CLAP_EXT_PRESET_LOAD}, true},
        {{CLAP_EXT_PRESET_LOAD_COMPAT}, true}, // a host built on the draft
        {{}, false},
    };
    for (const auto& h : hosts)
    {
        IdRecordingHost host(h.offered);
        const clap_plugin_t* plugin =
            factory->create_plugin(factory, &host.record, module->Descriptor(0)->id);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->init(plugin));
        const size_t final = host.Asked(CLAP_EXT_PRESET_LOAD);
        ASSERT_LT(final, host.asked.size()) << "the final id is asked for";
        if (h.offered.empty() || h.offered[0] != std::string(CLAP_EXT_PRESET_LOAD))
        {
            EXPECT_GT(host.Asked(CLAP_EXT_PRESET_LOAD_COMPAT), final) << "then the draft";
        }
        EXPECT_EQ(host.Asked("clap.preset-load"), host.asked.size());

        const auto* load = static_cast<const clap_plugin_preset_load_t*>(
            plugin->get_extension(plugin, CLAP_EXT_PRESET_LOAD));
        ASSERT_NE(load, nullptr);
        EXPECT_TRUE(load->from_location(plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "1"));
        EXPECT_FALSE(load->from_location(plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "9"));
        EXPECT_EQ(host.loaded, h.reports ? 1 : 0);
        EXPECT_EQ(host.errors, h.reports ? 1 : 0);
        plugin->destroy(plugin);
    }
}

// ---- activate -----------------------------------------------------------------------------------

TEST(ClapActivate, RefusesImpossibleSettingsAndStaysUsable)
{
    auto module = LoadGravlen();
    ASSERT_NE(module, nullptr);
    std::string error;
    auto instance = host::ClapInstance::Create(module, "", error);
    ASSERT_NE(instance, nullptr) << error;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double rate;
        uint32_t minFrames, maxFrames;
        bool accepted;
    };
    std::vector<Case> cases;
    const std::pair<double, bool> rates[] = {
        {48000.0, true}, {0.0, false},   {-48000.0, false}, {nan, false},       {inf, false},
        {999.0, false},  {1000.0, true}, {1536000.0, true}, {1536001.0, false}, {1e12, false},
    };
    for (const auto& [rate, accepted] : rates)
        cases.push_back({rate, 1, 512, accepted});
    // The smallest and the largest block; a smallest of 0 declares none.
    const uint32_t most = 1u << 20;
    const std::tuple<uint32_t, uint32_t, bool> blocks[] = {
        {1, 0, false},    {0, 0, false},        {513, 512, false},
        {512, 512, true}, {0, 64, true},        {1, 1, true},
        {1, most, true},  {1, most + 1, false}, {1, std::numeric_limits<uint32_t>::max(), false},
    };
    for (const auto& [minFrames, maxFrames, accepted] : blocks)
        cases.push_back({48000.0, minFrames, maxFrames, accepted});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.minFrames << " to " << c.maxFrames);
        ASSERT_FALSE(instance->IsActive());
        EXPECT_EQ(instance->Activate(c.rate, c.minFrames, c.maxFrames), c.accepted);
        EXPECT_EQ(instance->IsActive(), c.accepted);
        if (!c.accepted)
            continue;
        // What it took, it runs: a block of the largest size up to 4096 frames, finite out.
        host::ClapPortBuffers ports;
        const uint32_t frames = std::min(c.maxFrames, 4096u);
        ASSERT_TRUE(ports.Prepare(*instance, frames, false, error)) << error;
        for (uint32_t j = 0; j < frames; ++j)
            for (uint32_t ch = 0; ch < 2; ++ch)
                ports.SetInput(ch, j, 0.5 * std::sin(0.01 * j));
        clap_process_status status = CLAP_PROCESS_ERROR;
        instance->RunAudio(
            [&]
            {
                ASSERT_TRUE(instance->StartProcessing());
                status = ports.Process(*instance, frames, nullptr, 0);
                instance->StopProcessing();
            });
        EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(std::isfinite(ports.Output(0, frames - 1)) && std::isfinite(ports.Output(1, frames - 1)));
        instance->Deactivate();
    }
    ExpectNoViolations(*instance);
}

// ---- Main-thread host calls from a host's worker thread -----------------------------------------

// The strict host checks the thread of every call the plug-in makes; the plug-in is called here
// from a thread that is neither its main nor its audio thread, as hosts that load sessions in the
// background do. Nothing of params.rescan or preset-load's answers may reach the host there;
// they arrive from on_main_thread.
TEST(ClapMainThreadCalls, AHostsWorkerThreadLeavesThemToOnMainThread)
{
    auto module = LoadGravlen();
    ASSERT_NE(module, nullptr);
    std::string error;
    auto instance = host::ClapInstance::Create(module, "", error);
    ASSERT_NE(instance, nullptr) << error;
    const clap_plugin_t* plugin = instance->Plugin();
    const std::vector<uint8_t> state = StateBytes({0.0, 88.0, 50.0, 3.0, -2.0});
    host::ClapInputStream stream(state);

    const struct
    {
        const char* what;
        std::function<bool()> call;
        bool succeeds;
        int rescans, loaded, errors;
    } cases[] = {
        {"state.load", [&] { return instance->State()->load(plugin, &stream.stream); }, true, 1, 0, 0},
        {"preset-load of a preset",
         [&]
         {
             return instance->PresetLoad()->from_location(plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                                          nullptr, "2");
         },
         true, 1, 1, 0},
        {"preset-load of no preset",
         [&]
         {
             return instance->PresetLoad()->from_location(plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                          "/x.preset", "0");
         },
         false, 0, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int rescans = instance->rescanCalls();
        const int loaded = instance->PresetLoadedReports();
        const int errors = instance->PresetErrors();
        const int callbacks = instance->CallbackRequests();
        bool result = !c.succeeds;
        std::thread worker([&] { result = c.call(); });
        worker.join();
        EXPECT_EQ(result, c.succeeds);
        EXPECT_EQ(instance->rescanCalls(), rescans) << "nothing before on_main_thread";
        EXPECT_EQ(instance->PresetLoadedReports(), loaded);
        EXPECT_EQ(instance->PresetErrors(), errors);
        EXPECT_GT(instance->CallbackRequests(), callbacks);
        EXPECT_TRUE(instance->Idle());
        EXPECT_EQ(instance->rescanCalls(), rescans + c.rescans);
        EXPECT_EQ(instance->PresetLoadedReports(), loaded + c.loaded);
        EXPECT_EQ(instance->PresetErrors(), errors + c.errors);
    }
    double compress = 0.0;
    EXPECT_TRUE(instance->ParamValue(1, compress));
    EXPECT_NE(compress, 88.0) << "the preset loaded after the state";
    ExpectNoViolations(*instance);
}

} // namespace
