#pragma once
// A VST 3 module and its audio-effect instances, seen from the host. The module is a bundle
// (Name.vst3/Contents/<architecture>/Name.so or Name.vst3) or the binary itself; it stays loaded
// for the rest of the process once loaded, as in most hosts. An instance is the component with
// its processor and its controller (the same object, or a second one connected to the first),
// driven from one user-interface thread plus one audio thread, as a real host drives them.
#include "Platform.h"
#include "Vst3HostObjects.h"

#include <memory>
#include <string>
#include <vector>

namespace host
{

// Whether path names a VST 3 module (a .vst3 bundle or binary) rather than a VST 2 one.
bool IsVst3Path(const std::string& path);

struct Vst3ClassInfo
{
    vst3::Uid cid{};
    std::string category;
    std::string name;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    uint32_t classFlags = 0;
};

class Vst3Module
{
public:
    ~Vst3Module();
    // Loads the module, runs its entry (ModuleEntry on Linux, InitDll on Windows) and takes its
    // factory. Null with error filled when any of it fails.
    static std::shared_ptr<Vst3Module> Load(const std::string& path, std::string& error);
    // The binary inside a bundle, for this platform; path itself when it is not a folder.
    static std::string BinaryPath(const std::string& path);

    vst3::IPluginFactory* Factory() const { return factory; }
    const vst3::PFactoryInfo& FactoryInfo() const { return factoryInfo; }
    // Every class, with the version-2 fields where the factory has them.
    const std::vector<Vst3ClassInfo>& Classes() const { return classes; }
    // The first audio-effect class, or null.
    const Vst3ClassInfo* FirstAudioEffect() const;
    const std::string& Path() const { return path; }
    bool HasFactory2() const { return factory2 != nullptr; }
    bool HasFactory3() const { return factory3 != nullptr; }

private:
    ModuleHandle handle;
    std::string path;
    vst3::IPluginFactory* factory = nullptr;
    vst3::IPluginFactory2* factory2 = nullptr;
    vst3::IPluginFactory3* factory3 = nullptr;
    vst3::PFactoryInfo factoryInfo{};
    std::vector<Vst3ClassInfo> classes;
    void* exitEntry = nullptr;
};

struct Vst3Parameter
{
    vst3::ParamID id = 0;
    std::string title;
    std::string shortTitle;
    std::string units;
    int32_t stepCount = 0;
    double defaultNormalized = 0.0;
    int32_t unitId = 0;
    int32_t flags = 0;
};

class Vst3Instance
{
public:
    // Creates the class's component, initializes it with the host application, finds its
    // processor and its controller (initializing and connecting a separate one), hands the
    // controller the component handler and the component's state. Null with error filled.
    static std::unique_ptr<Vst3Instance> Create(std::shared_ptr<Vst3Module> module, const Vst3ClassInfo& cls,
                                                std::string& error);
    // Stops processing, deactivates, disconnects and terminates, then releases every object.
    ~Vst3Instance();
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    vst3::IComponent* Component() const { return component; }
    vst3::IAudioProcessor* Processor() const { return processor; }
    vst3::IEditController* Controller() const { return controller; }
    bool IsSingleComponent() const { return singleComponent; }
    vst3host::ComponentHandler& Handler() { return handler; }

    // Audio buses: the channels of each (main first).
    std::vector<int32_t> BusChannels(int32_t direction);
    // Both main buses stereo (the host asks; a plug-in may refuse). The result of the call.
    vst3::tresult SetStereo();
    // Setup, then Activate.
    vst3::tresult Start(double sampleRate, int32_t maxBlock, int32_t sampleSize,
                        int32_t processMode = vst3::kRealtime);
    // setupProcessing and the buffers of the buses the host does not feed.
    vst3::tresult Setup(double sampleRate, int32_t maxBlock, int32_t sampleSize,
                        int32_t processMode = vst3::kRealtime);
    // Activates the main buses (and with withAuxInputs every other input bus too: a side chain the
    // host feeds), then setActive(1) and setProcessing(1).
    vst3::tresult Activate(bool withAuxInputs = false);
    // The channel arrays (float** or double**, as the main ones) the first aux input bus reads
    // from the next block on; null gives it silence. Not owned: they must live while in use.
    void SetAuxInput(void** arrays) { auxInput = arrays; }
    // setProcessing(0), setActive(0). Safe to call when not started.
    void Stop();
    bool IsStarted() const { return started; }

    // Parameters, as the controller lists them.
    std::vector<Vst3Parameter> Parameters();
    std::string ValueText(vst3::ParamID id, double normalized);
    // The parameter named title (exact, then case-insensitive), or null.
    const Vst3Parameter* FindParameter(const std::string& title);

    // A parameter change the host applies: the controller's value now, and a point for the
    // processor at sampleOffset of the next block.
    void QueueChange(vst3::ParamID id, double normalized, int32_t sampleOffset = 0);

    // One block of the current sample size (Start's): inputs and outputs hold the channel arrays
    // of the main buses (float** or double**); other buses get silence and scratch arrays. Sends
    // the queued changes and clears them. Frames up to Start's maxBlock.
    vst3::tresult Process(void** inputs, void** outputs, int32_t frames, uint64_t inputSilence = 0,
                          uint64_t* outputSilence = nullptr);

    // The processor's output parameter changes of the last block.
    vst3host::ParameterChangeList& OutputChanges() { return outputChanges; }

    // The component's state, and loading one into the component and the controller.
    bool SaveState(std::vector<uint8_t>& bytes);
    vst3::tresult LoadState(const std::vector<uint8_t>& bytes);

private:
    Vst3Instance() = default;

    std::shared_ptr<Vst3Module> module;
    vst3host::HostApplication application;
    vst3host::ComponentHandler handler;
    vst3host::ParameterChangeList changes;
    vst3host::ParameterChangeList outputChanges;
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    void** auxInput = nullptr;
    vst3::IConnectionPoint* componentConnection = nullptr;
    vst3::IConnectionPoint* controllerConnection = nullptr;
    bool singleComponent = false;
    bool controllerInitialized = false;
    bool started = false;
    int32_t sampleSize = vst3::kSample32;
    int32_t processMode = vst3::kRealtime;
    double sampleRate = 44100.0;
    int64_t samplePosition = 0;
    std::vector<Vst3Parameter> parameterCache;
    // Per bus: its channel count and the arrays it gets (the main bus's are the caller's).
    struct Bus
    {
        int32_t channels = 0;
        std::vector<void*> arrays;
    };
    std::vector<Bus> inputBuses;
    std::vector<Bus> outputBuses;
    std::vector<double> spare; // silence and scratch for the other buses, both sample sizes
    std::vector<vst3::AudioBusBuffers> inputBuffers;
    std::vector<vst3::AudioBusBuffers> outputBuffers;
};

} // namespace host
