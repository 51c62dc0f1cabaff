// A CLAP module behind the hosted-plug-in interface: the first plug-in it describes, run by the
// strict host (ClapHost.h) with its audio calls on an audio thread of its own; presets through
// preset discovery and preset-load, values by their text or n:X in a flush before activation,
// bench changes as events at their sample.
#include "ClapHost.h"
#include "ClapPresetIndex.h"
#include "CommandLine.h"
#include "FormatInfo.h"
#include "HostedPlugin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace host
{
namespace
{

// Parameter settings NAME=VALUE: VALUE is the plug-in's own text, or n:X normalized.
bool ApplySettings(ClapInstance& instance, const std::vector<std::string>& settings, bool skipMissing,
                   std::string& error)
{
    std::vector<clap_event_param_value_t> events;
    for (const std::string& setting : settings)
    {
        const size_t equals = setting.find('=');
        if (equals == std::string::npos)
        {
            error = "--set " + setting + ": expected NAME=VALUE";
            return false;
        }
        const std::string name = setting.substr(0, equals);
        const std::string value = setting.substr(equals + 1);
        const uint32_t count = instance.Params() ? instance.Params()->count(instance.Plugin()) : 0;
        clap_param_info_t info{};
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i)
            found = instance.ParamInfo(i, info) &&
                    (name == info.name ||
                     (name.size() > 1 && name[0] == '#' && name.substr(1) == std::to_string(i)));
        if (!found && skipMissing)
            continue;
        if (!found)
        {
            error = "--set " + setting + ": the plug-in has no parameter \"" + name + "\"";
            return false;
        }
        double v = 0.0;
        if (value.rfind("n:", 0) == 0)
        {
            char* end = nullptr;
            const double x = std::strtod(value.c_str() + 2, &end);
            if (*end != '\0' || !(x >= 0.0 && x <= 1.0))
            {
                error = "--set " + setting + ": n: takes a number from 0 to 1";
                return false;
            }
            v = info.min_value + x * (info.max_value - info.min_value);
        }
        else if (!instance.Params()->text_to_value(instance.Plugin(), info.id, value.c_str(), &v))
        {
            error = "--set " + setting + ": the plug-in does not read \"" + value + "\"";
            return false;
        }
        events.push_back(ParamValueEvent(0, info.id, v, info.cookie));
    }
    if (!events.empty())
        instance.Flush(events);
    return true;
}

bool LoadPresetByName(ClapInstance& instance, const std::string& name, std::string& error)
{
    if (!instance.PresetLoad())
    {
        error = "the plug-in has no preset-load extension";
        return false;
    }
    for (const ClapPreset& preset : DiscoverPresets(instance.Module()).presets)
        if (preset.name == name)
        {
            if (instance.PresetLoad()->from_location(instance.Plugin(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                                     nullptr, preset.key.c_str()))
                return true;
            error = "the plug-in did not load its preset \"" + name + "\"";
            return false;
        }
    error = "the plug-in offers no preset \"" + name + "\"";
    return false;
}

class HostedClap final : public HostedPlugin
{
public:
    HostedClap(std::shared_ptr<ClapModule> module, const std::string& path)
        : module(std::move(module)), path(path)
    {
    }
    ~HostedClap() override { Stop(); }

    const char* Format() const override { return "CLAP"; }
    int PrintInfo() override { return PrintClapInfo(path, module); }

    bool Configure(const HostedSetup& setup, std::string& error) override
    {
        instance = ClapInstance::Create(module, "", error);
        if (!instance)
            return false;
        if (instance->Render())
            instance->Render()->set(instance->Plugin(),
                                    setup.offline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
        if (setup.program >= 0)
        {
            error = "CLAP plug-ins take --preset NAME, not --program";
            return false;
        }
        if (!setup.presetName.empty() && !LoadPresetByName(*instance, setup.presetName, error))
            return false;
        if (!ApplySettings(*instance, setup.settings, setup.skipMissingParameters, error))
            return false;
        if (!instance->Activate(setup.sampleRate, 1, static_cast<uint32_t>(setup.maxFrames)))
        {
            error = "the plug-in refused to activate";
            return false;
        }
        maxFrames = setup.maxFrames;
        use64 = setup.precision == Precision::Double;
        return buffers.Prepare(*instance, static_cast<uint32_t>(maxFrames), use64, error);
    }
    int32_t Inputs() const override { return static_cast<int32_t>(buffers.MainInputChannels()); }
    int32_t Outputs() const override { return static_cast<int32_t>(buffers.MainOutputChannels()); }
    std::string Name() override { return instance->Descriptor().name ? instance->Descriptor().name : path; }

    bool PrepareBuffers(int32_t fileChannels, std::string&) override
    {
        map = MapChannels(fileChannels, Inputs(), Outputs());
        return true;
    }
    Precision UsedPrecision() const override
    {
        return buffers.Uses64() ? Precision::Double : Precision::Single;
    }

    bool PlanChanges(const ChangePlan& changePlan) override
    {
        lanes.clear();
        const uint32_t params = instance->Params() ? instance->Params()->count(instance->Plugin()) : 0;
        for (uint32_t i = 0; i < params; ++i)
        {
            Lane lane;
            if (instance->ParamInfo(i, lane.info) && (lane.info.flags & CLAP_PARAM_IS_AUTOMATABLE) &&
                !(lane.info.flags &
                  (CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED)) &&
                instance->Params()->get_value(instance->Plugin(), lane.info.id, &lane.value))
                lanes.push_back(lane);
        }
        plan = changePlan;
        events.reserve(static_cast<size_t>(std::max(plan.perBlock, 0)));
        return true;
    }

    bool Start(std::string& error) override
    {
        bool ok = false;
        instance->RunAudio([&] { ok = instance->StartProcessing(); });
        if (!ok)
            error = "the plug-in refused to start processing";
        processing = ok;
        return ok;
    }
    void Stop() override
    {
        if (!instance)
            return;
        if (processing)
            instance->RunAudio([&] { instance->StopProcessing(); });
        processing = false;
        if (instance->IsActive())
            instance->Deactivate();
    }
    void RunAudio(const std::function<void()>& work) override { instance->RunAudio(work); }

    void QueueChanges(int32_t frames) override
    {
        events.clear();
        for (int32_t k = 0; k < plan.perBlock && !lanes.empty(); ++k)
        {
            Lane& lane = lanes[static_cast<size_t>(k) % lanes.size()];
            const clap_param_info_t& info = lane.info;
            const double value = plan.moving ? info.min_value + ChangePlan::RampPoint(lane.points++) *
                                                                    (info.max_value - info.min_value)
                                             : lane.value;
            events.push_back(ParamValueEvent(static_cast<uint32_t>(plan.PointFrame(k, frames)), info.id,
                                             value, info.cookie));
        }
    }
    void Process(int32_t frames) override
    {
        buffers.Process(*instance, static_cast<uint32_t>(frames), events.data(),
                        static_cast<uint32_t>(events.size()));
    }

    int Finish() override { return instance ? ReportClapViolations(*instance) : kExitOk; }

protected:
    void SetInput(int32_t input, int32_t frame, double value) override
    {
        buffers.SetInput(static_cast<uint32_t>(input), static_cast<uint32_t>(frame), value);
    }
    // The key: the second input port (a non-main one).
    int32_t KeyChannels() const override
    {
        return buffers.InputPortCount() >= 2 ? static_cast<int32_t>(buffers.PortInputChannels(1)) : 0;
    }
    void SetKeyInput(int32_t channel, int32_t frame, double value) override
    {
        buffers.SetPortInput(1, static_cast<uint32_t>(channel), static_cast<uint32_t>(frame), value);
    }
    double Output(int32_t output, int32_t frame) const override
    {
        return buffers.Output(static_cast<uint32_t>(output), static_cast<uint32_t>(frame));
    }

private:
    std::shared_ptr<ClapModule> module;
    std::string path;
    std::unique_ptr<ClapInstance> instance;
    ClapPortBuffers buffers;
    // One automation lane of the bench: its parameter, the value it has and the points it sent.
    struct Lane
    {
        clap_param_info_t info{};
        double value = 0.0;
        uint64_t points = 0;
    };
    std::vector<Lane> lanes;
    ChangePlan plan;
    std::vector<clap_event_param_value_t> events; // the next block's
    int32_t maxFrames = 512;
    bool use64 = false;
    bool processing = false;
};

} // namespace

std::unique_ptr<HostedPlugin> LoadHostedClap(const std::string& path, std::string& error)
{
    std::shared_ptr<ClapModule> module = ClapModule::Load(path, error);
    if (!module)
        return nullptr;
    return std::make_unique<HostedClap>(std::move(module), path);
}

} // namespace host
