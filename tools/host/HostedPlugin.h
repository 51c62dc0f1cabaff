#pragma once
// One plug-in as info, process and bench drive it, whatever its format: a VST 2 module, a VST 3
// bundle or a CLAP module (and, where the build has lilv, an LV2 plug-in). The commands are
// written once against this interface; each format's own calls live behind it.
//
// The order of use: Load (the module only), then PrintInfo, or Configure, PrepareBuffers,
// Start, RunAudio with LoadInterleaved/LoadPlanar, Process and StoreInterleaved inside, Stop and
// Finish. Everything but the work given to RunAudio runs on the main thread.
#include "ChannelMap.h"
#include "PluginInstance.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host
{

struct HostedSetup
{
    double sampleRate = 44100.0;
    int32_t maxFrames = 512;
    bool offline = false; // an offline render (process) rather than real time (bench)
    Precision precision = Precision::Single;
    // Without the precision asked for, the other one (bench, marked in its table); otherwise
    // a VST 2 plug-in without it fails, and VST 3 and CLAP ones process at 32 bits.
    bool precisionFallback = false;
    long long program = -1;            // --program N, or -1
    std::string presetName;            // --preset NAME, or empty
    std::vector<std::string> settings; // --set NAME=VALUE, in order
    bool skipMissingParameters = false;
    bool verbose = false; // say on stderr what was chosen
};

// Parameter changes the bench sends with every block to the plug-ins whose format carries them at
// their sample (VST 3, CLAP; LV2 has none), the same pattern in each: perBlock points at frames
// PointFrame(k), taken in turn by the plug-in's continuous automatable parameters (not its
// bypass). Unchanged, each point repeats the value its parameter has; moving, each is a new one,
// as an automation lane that ramps: RampPoint(n) for its parameter's n-th point.
struct ChangePlan
{
    int32_t perBlock = 0;
    bool moving = false;

    int32_t PointFrame(int32_t k, int32_t frames) const;
    // A normalized value from 40 % to 60 % of the range in 64 points and back: no point repeats
    // the one before it.
    static double RampPoint(uint64_t n);
};

class HostedPlugin
{
public:
    // Loads the module path names (a .vst3 bundle or binary, a .clap, an LV2 plug-in URI or
    // .lv2 bundle where supported, otherwise a VST 2 module); no instance yet. Null with error
    // filled.
    static std::unique_ptr<HostedPlugin> Load(const std::string& path, std::string& error);
    virtual ~HostedPlugin() = default;

    virtual const char* Format() const = 0; // "VST 2", "VST 3", "CLAP", "LV2"
    // Everything the module tells a host about itself, on stdout; the exit status.
    virtual int PrintInfo() = 0;

    // Creates the instance and prepares it: rate and block size, program or preset, settings.
    virtual bool Configure(const HostedSetup& setup, std::string& error) = 0;
    // The plug-in's main audio channels once configured.
    virtual int32_t Inputs() const = 0;
    virtual int32_t Outputs() const = 0;
    virtual std::string Name() = 0;
    // Buffers for blocks of up to the set-up's frames in its precision, and the map from
    // fileChannels file channels to the plug-in's.
    virtual bool PrepareBuffers(int32_t fileChannels, std::string& error) = 0;
    virtual Precision UsedPrecision() const = 0;
    // False when the format has no sample-accurate changes.
    virtual bool PlanChanges(const ChangePlan&) { return false; }

    // Switches processing on and off.
    virtual bool Start(std::string& error) = 0;
    virtual void Stop() = 0;
    // Runs work where the plug-in's audio calls belong and waits for it.
    virtual void RunAudio(const std::function<void()>& work) { work(); }
    // Before each block, inside RunAudio and outside the time taken: the planned changes of the
    // next block of frames frames, queued as a host's automation queues them.
    virtual void QueueChanges(int32_t frames) { (void)frames; }
    // One block, inside RunAudio; nothing but the plug-in's processing call happens here, so it
    // can be timed alone.
    virtual void Process(int32_t frames) = 0;
    // After Stop: what the host saw that breaks the format's rules, printed; the exit status.
    virtual int Finish() { return 0; }

    // The key of an external side chain (--key): the channels the plug-in takes one in (0 for
    // none), and switching them on before Start (a VST 3 aux bus is off until the host
    // activates it). False with error filled when the plug-in has no side chain.
    virtual int32_t KeyChannels() const { return Inputs() - map.mainInputs; }
    virtual bool UseKey(std::string& error);
    // The key's frames, interleaved with keyChannels channels, outside Process: channel c of the
    // plug-in's key takes file channel c, a mono file feeds every one.
    void LoadKeyInterleaved(const double* interleaved, int32_t keyChannels, int32_t frames);

    // Through the channel map, outside Process.
    void LoadInterleaved(const double* interleaved, int32_t frames);
    void LoadPlanar(const double* const* channels, int64_t offset, int32_t frames);
    void StoreInterleaved(double* interleaved, int32_t frames) const;
    int32_t OutputFileChannels() const { return map.OutputFileChannels(); }

protected:
    virtual void SetInput(int32_t input, int32_t frame, double value) = 0;
    // Sample frame of key channel `channel`: by default the plug-in's inputs after its main ones.
    virtual void SetKeyInput(int32_t channel, int32_t frame, double value)
    {
        SetInput(map.mainInputs + channel, frame, value);
    }
    virtual double Output(int32_t output, int32_t frame) const = 0;
    ChannelMap map;
};

// The implementations, one per format (HostedVst2.cpp, HostedVst3.cpp, HostedClap.cpp,
// HostedLv2.cpp).
std::unique_ptr<HostedPlugin> LoadHostedVst2(const std::string& path, std::string& error);
std::unique_ptr<HostedPlugin> LoadHostedVst3(const std::string& path, std::string& error);
std::unique_ptr<HostedPlugin> LoadHostedClap(const std::string& path, std::string& error);
std::unique_ptr<HostedPlugin> LoadHostedLv2(const std::string& path, std::string& error);
// Whether path names an LV2 plug-in (a URI or a .lv2 bundle) and this build hosts LV2.
bool IsLv2Name(const std::string& path);

} // namespace host
