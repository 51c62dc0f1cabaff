// A VST 3 module behind the hosted-plug-in interface: the first audio-effect class, its main
// stereo buses, planar buffers in the precision set up, programs through the program-change
// parameter and values by their text or n:X, changes queued at their sample.
#include "CommandLine.h"
#include "FormatInfo.h"
#include "HostedPlugin.h"
#include "Vst3Module.h"
#include "Vst3Text.h"

#include <algorithm>
#include <cstdlib>

namespace host
{
using namespace vst3;

namespace
{

// --program, --preset and every --set, as for VST 2 plug-ins: programs through the
// program-change parameter, values by their display text or n:X.
bool Configure(Vst3Instance& instance, long long program, const std::string& presetName,
               const std::vector<std::string>& settings, bool skipMissing, std::string& error)
{
    const std::vector<Vst3Parameter> parameters = instance.Parameters();
    const Vst3Parameter* programParameter = nullptr;
    for (const Vst3Parameter& p : parameters)
        if (p.flags & ParameterInfo::kIsProgramChange)
            programParameter = &p;
    if (program >= 0 || !presetName.empty())
    {
        if (!programParameter)
        {
            error = "the plug-in has no programs";
            return false;
        }
        const int32_t count = programParameter->stepCount + 1;
        if (!presetName.empty())
        {
            program = -1;
            for (int32_t i = 0; i < count && program < 0; ++i)
                if (instance.ValueText(programParameter->id, count > 1 ? i / double(count - 1) : 0.0) ==
                    presetName)
                    program = i;
            if (program < 0)
            {
                error = "no preset named \"" + presetName + "\"";
                return false;
            }
        }
        if (program >= count)
        {
            error =
                "no program " + std::to_string(program) + " (the plug-in has " + std::to_string(count) + ")";
            return false;
        }
        instance.QueueChange(programParameter->id, count > 1 ? program / double(count - 1) : 0.0);
    }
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
        const Vst3Parameter* parameter = nullptr;
        if (!name.empty() && name[0] == '#')
        {
            const size_t index = std::strtoul(name.c_str() + 1, nullptr, 10);
            parameter = index < parameters.size() ? &parameters[index] : nullptr;
        }
        else
        {
            parameter = instance.FindParameter(name);
        }
        if (!parameter)
        {
            if (skipMissing)
                continue;
            error = "no parameter \"" + name + "\"";
            return false;
        }
        double normalized = 0.0;
        if (value.rfind("n:", 0) == 0)
        {
            char* end = nullptr;
            normalized = std::strtod(value.c_str() + 2, &end);
            if (end == value.c_str() + 2 || *end != '\0' || !(normalized >= 0.0 && normalized <= 1.0))
            {
                error = "--set " + setting + ": n: takes a normalized value from 0 to 1";
                return false;
            }
        }
        else
        {
            TChar text[128] = {};
            CopyToString16(text, 128, value.c_str());
            if (instance.Controller()->getParamValueByString(parameter->id, text, normalized) != kResultOk)
            {
                error = "--set " + setting + ": the plug-in does not read \"" + value + "\"";
                return false;
            }
        }
        instance.QueueChange(parameter->id, normalized);
    }
    return true;
}

class HostedVst3 final : public HostedPlugin
{
public:
    HostedVst3(std::shared_ptr<Vst3Module> module, const std::string& path)
        : module(std::move(module)), path(path)
    {
    }
    ~HostedVst3() override { Stop(); }

    const char* Format() const override { return "VST 3"; }
    int PrintInfo() override { return PrintVst3Info(path, module); }

    bool Configure(const HostedSetup& setup, std::string& error) override
    {
        const Vst3ClassInfo* effect = module->FirstAudioEffect();
        if (!effect)
        {
            error = path + ": no audio effect class in the factory";
            return false;
        }
        instance = Vst3Instance::Create(module, *effect, error);
        if (!instance)
            return false;
        const std::vector<int32_t> ins = instance->BusChannels(kInput);
        const std::vector<int32_t> outs = instance->BusChannels(kOutput);
        if (outs.empty() || outs[0] <= 0 || outs[0] > 64 || (!ins.empty() && (ins[0] < 0 || ins[0] > 64)))
        {
            error = "the plug-in has no usable main audio buses";
            return false;
        }
        instance->SetStereo();
        inputs = instance->BusChannels(kInput).empty() ? 0 : instance->BusChannels(kInput)[0];
        outputs = instance->BusChannels(kOutput)[0];
        maxFrames = setup.maxFrames;
        wide = setup.precision == Precision::Double &&
               instance->Processor()->canProcessSampleSize(kSample64) == kResultOk;
        if (instance->Setup(setup.sampleRate, setup.maxFrames, wide ? kSample64 : kSample32,
                            setup.offline ? kOffline : kRealtime) != kResultOk)
        {
            error = "the plug-in refused " + std::to_string(setup.sampleRate) + " Hz";
            return false;
        }
        if (!host::Configure(*instance, setup.program, setup.presetName, setup.settings,
                             setup.skipMissingParameters, error))
            return false;
        name = path.substr(path.find_last_of("/\\") + 1);
        return true;
    }
    int32_t Inputs() const override { return inputs; }
    int32_t Outputs() const override { return outputs; }
    std::string Name() override { return name; }

    bool PrepareBuffers(int32_t fileChannels, std::string&) override
    {
        const size_t frames = static_cast<size_t>(maxFrames);
        const size_t ins = static_cast<size_t>(std::max(inputs, 1));
        if (wide)
        {
            data64.assign(frames * (ins + outputs), 0.0);
            for (int32_t c = 0; c < inputs; ++c)
                inPtr.push_back(data64.data() + c * frames);
            for (int32_t c = 0; c < outputs; ++c)
                outPtr.push_back(data64.data() + (ins + c) * frames);
        }
        else
        {
            data32.assign(frames * (ins + outputs), 0.0f);
            for (int32_t c = 0; c < inputs; ++c)
                inPtr.push_back(data32.data() + c * frames);
            for (int32_t c = 0; c < outputs; ++c)
                outPtr.push_back(data32.data() + (ins + c) * frames);
        }
        map = MapChannels(fileChannels, inputs, outputs);
        return true;
    }
    Precision UsedPrecision() const override { return wide ? Precision::Double : Precision::Single; }

    bool PlanChanges(const ChangePlan& changePlan) override
    {
        lanes.clear();
        for (const Vst3Parameter& p : instance->Parameters())
            if ((p.flags & ParameterInfo::kCanAutomate) && p.stepCount == 0 &&
                !(p.flags & (ParameterInfo::kIsReadOnly | ParameterInfo::kIsBypass)))
                lanes.push_back({p.id, instance->Controller()->getParamNormalized(p.id)});
        plan = changePlan;
        return true;
    }

    // The key on the first aux input bus, switched on with the main ones.
    int32_t KeyChannels() const override
    {
        const std::vector<int32_t> ins = instance->BusChannels(kInput);
        return ins.size() >= 2 ? std::clamp(ins[1], 0, 64) : 0;
    }
    bool UseKey(std::string& error) override
    {
        if (!HostedPlugin::UseKey(error))
            return false;
        const size_t frames = static_cast<size_t>(maxFrames);
        const int32_t channels = KeyChannels();
        keyData64.assign(wide ? frames * channels : 0, 0.0);
        keyData32.assign(wide ? 0 : frames * channels, 0.0f);
        keyPtr.clear();
        for (int32_t c = 0; c < channels; ++c)
            keyPtr.push_back(wide ? static_cast<void*>(keyData64.data() + c * frames)
                                  : static_cast<void*>(keyData32.data() + c * frames));
        instance->SetAuxInput(keyPtr.data());
        keyed = true;
        return true;
    }

    bool Start(std::string& error) override
    {
        if (instance->Activate(keyed) != kResultOk)
        {
            error = "the plug-in refused to start processing";
            return false;
        }
        started = true;
        return true;
    }
    void Stop() override
    {
        if (started)
            instance->Stop();
        started = false;
    }

    void QueueChanges(int32_t frames) override
    {
        for (int32_t k = 0; k < plan.perBlock && !lanes.empty(); ++k)
        {
            Lane& lane = lanes[static_cast<size_t>(k) % lanes.size()];
            const double value = plan.moving ? ChangePlan::RampPoint(lane.points++) : lane.value;
            instance->QueueChange(lane.id, value, plan.PointFrame(k, frames));
        }
    }
    void Process(int32_t frames) override { instance->Process(inPtr.data(), outPtr.data(), frames); }

protected:
    void SetInput(int32_t input, int32_t frame, double value) override
    {
        if (wide)
            static_cast<double*>(inPtr[input])[frame] = value;
        else
            static_cast<float*>(inPtr[input])[frame] = static_cast<float>(value);
    }
    double Output(int32_t output, int32_t frame) const override
    {
        return wide ? static_cast<const double*>(outPtr[output])[frame]
                    : static_cast<const float*>(outPtr[output])[frame];
    }
    void SetKeyInput(int32_t channel, int32_t frame, double value) override
    {
        if (wide)
            static_cast<double*>(keyPtr[channel])[frame] = value;
        else
            static_cast<float*>(keyPtr[channel])[frame] = static_cast<float>(value);
    }

private:
    bool keyed = false;
    std::vector<double> keyData64;
    std::vector<float> keyData32;
    std::vector<void*> keyPtr;
    // One automation lane of the bench: its parameter, the value it has (normalized) and the
    // points it sent.
    struct Lane
    {
        ParamID id;
        double value;
        uint64_t points = 0;
    };
    std::shared_ptr<Vst3Module> module;
    std::string path;
    std::string name;
    std::unique_ptr<Vst3Instance> instance;
    int32_t inputs = 0, outputs = 0, maxFrames = 512;
    bool wide = false;
    bool started = false;
    std::vector<float> data32;
    std::vector<double> data64;
    std::vector<void*> inPtr, outPtr;
    std::vector<Lane> lanes;
    ChangePlan plan;
};

} // namespace

std::unique_ptr<HostedPlugin> LoadHostedVst3(const std::string& path, std::string& error)
{
    std::shared_ptr<Vst3Module> module = Vst3Module::Load(path, error);
    if (!module)
        return nullptr;
    return std::make_unique<HostedVst3>(std::move(module), path);
}

} // namespace host
