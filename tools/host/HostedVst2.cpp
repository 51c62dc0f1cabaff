// A VST 2 module behind the hosted-plug-in interface: the instance (PluginInstance) set up as
// SetUpInstance does, and its buffers and channel map in a BlockProcessor.
#include "BlockProcessor.h"
#include "FormatInfo.h"
#include "HostedPlugin.h"
#include "PluginSetup.h"

namespace host
{
namespace
{

class HostedVst2 final : public HostedPlugin
{
public:
    HostedVst2(std::unique_ptr<PluginInstance> made, const std::string& path)
        : instance(std::move(made)), path(path)
    {
    }
    ~HostedVst2() override
    {
        if (!instance->IsClosed())
            instance->Close();
    }

    const char* Format() const override { return "VST 2"; }
    int PrintInfo() override { return PrintVst2Info(path, *instance); }

    bool Configure(const HostedSetup& setup, std::string& error) override
    {
        SetupOptions options;
        options.sampleRate = setup.sampleRate;
        options.blockFrames = setup.maxFrames;
        options.program = setup.program;
        options.presetName = setup.presetName;
        options.settings = setup.settings;
        options.verbose = setup.verbose;
        options.skipMissingParameters = setup.skipMissingParameters;
        maxFrames = setup.maxFrames;
        precision = setup.precision;
        // Without 64-bit processing a bench measures at 32 bits; a render asked for 64 fails.
        if (setup.precisionFallback && precision == Precision::Double &&
            !instance->Supports(Precision::Double))
            precision = Precision::Single;
        return SetUpInstance(*instance, options, error);
    }
    int32_t Inputs() const override { return ListedCount(instance->NumInputs()); }
    int32_t Outputs() const override { return ListedCount(instance->NumOutputs()); }
    std::string Name() override { return DisplayName(*instance); }

    bool PrepareBuffers(int32_t fileChannels, std::string& error) override
    {
        if (!processor.Prepare(*instance, fileChannels, maxFrames, precision, error))
            return false;
        map = processor.Map();
        return true;
    }
    Precision UsedPrecision() const override { return processor.GetPrecision(); }

    bool Start(std::string&) override
    {
        instance->Resume();
        return true;
    }
    void Stop() override
    {
        if (instance->IsResumed())
            instance->Suspend();
        instance->Close();
    }
    void Process(int32_t frames) override { processor.Run(frames); }

protected:
    void SetInput(int32_t input, int32_t frame, double value) override
    {
        processor.SetInput(input, frame, value);
    }
    double Output(int32_t output, int32_t frame) const override { return processor.Output(output, frame); }

private:
    std::unique_ptr<PluginInstance> instance;
    std::string path;
    BlockProcessor processor;
    int32_t maxFrames = 512;
    Precision precision = Precision::Single;
};

} // namespace

std::unique_ptr<HostedPlugin> LoadHostedVst2(const std::string& path, std::string& error)
{
    std::unique_ptr<PluginInstance> instance = PluginInstance::Load(path, error);
    if (!instance)
        return nullptr;
    return std::make_unique<HostedVst2>(std::move(instance), path);
}

} // namespace host
