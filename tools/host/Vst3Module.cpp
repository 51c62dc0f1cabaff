#include "Vst3Module.h"

#include "Vst3Text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace host
{
using namespace vst3;

namespace
{

#if defined(_WIN32)
constexpr const char* kArchitectureFolder = "x86_64-win";
constexpr const char* kBinarySuffix = ".vst3";
#else
constexpr const char* kArchitectureFolder = "x86_64-linux";
constexpr const char* kBinarySuffix = ".so";
#endif

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string StripSlashes(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

template <class Interface> Interface* Query(FUnknown* object)
{
    void* found = nullptr;
    if (!object || object->queryInterface(Interface::iid.bytes, &found) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(found);
}

template <class T> void Release(T*& object)
{
    if (object)
        object->release();
    object = nullptr;
}

std::string Text16(const char16* text, size_t capacity)
{
    char buffer[256] = {};
    CopyToString8(buffer, sizeof buffer, text, capacity);
    return buffer;
}

std::string Text8(const char* text, size_t capacity)
{
    return std::string(text, strnlen(text, capacity));
}

} // namespace

bool IsVst3Path(const std::string& path)
{
    return EndsWith(StripSlashes(path), ".vst3");
}

std::string Vst3Module::BinaryPath(const std::string& path)
{
    const std::string bundle = StripSlashes(path);
    std::error_code error;
    if (!std::filesystem::is_directory(bundle, error))
        return bundle;
    const std::string stem = std::filesystem::path(bundle).stem().string();
    return (std::filesystem::path(bundle) / "Contents" / kArchitectureFolder / (stem + kBinarySuffix))
        .string();
}

std::shared_ptr<Vst3Module> Vst3Module::Load(const std::string& path, std::string& error)
{
    std::shared_ptr<Vst3Module> module(new Vst3Module());
    module->path = path;
    const std::string binary = BinaryPath(path);
    if (!module->handle.Load(binary, error))
        return nullptr;
#if defined(_WIN32)
    if (auto init = reinterpret_cast<InitDllProc>(module->handle.Symbol("InitDll")); init && !init())
    {
        error = binary + ": InitDll failed";
        return nullptr;
    }
    module->exitEntry = module->handle.Symbol("ExitDll");
#else
    auto entry = reinterpret_cast<ModuleEntryProc>(module->handle.Symbol("ModuleEntry"));
    if (!entry)
    {
        error = binary + ": no ModuleEntry export";
        return nullptr;
    }
    if (!entry(nullptr))
    {
        error = binary + ": ModuleEntry failed";
        return nullptr;
    }
    module->exitEntry = module->handle.Symbol("ModuleExit");
#endif
    auto getFactory = reinterpret_cast<GetFactoryProc>(module->handle.Symbol("GetPluginFactory"));
    if (!getFactory)
    {
        error = binary + ": no GetPluginFactory export";
        return nullptr;
    }
    module->factory = getFactory();
    if (!module->factory)
    {
        error = binary + ": GetPluginFactory gave no factory";
        return nullptr;
    }
    module->factory2 = Query<IPluginFactory2>(module->factory);
    module->factory3 = Query<IPluginFactory3>(module->factory);
    if (module->factory->getFactoryInfo(&module->factoryInfo) != kResultOk)
        module->factoryInfo = PFactoryInfo{};
    const int32_t count = std::clamp(module->factory->countClasses(), 0, 1024);
    for (int32_t i = 0; i < count; ++i)
    {
        Vst3ClassInfo info;
        PClassInfo2 info2{};
        PClassInfo info1{};
        if (module->factory2 && module->factory2->getClassInfo2(i, &info2) == kResultOk)
        {
            std::memcpy(info.cid.bytes, info2.cid, 16);
            info.category = Text8(info2.category, sizeof info2.category);
            info.name = Text8(info2.name, sizeof info2.name);
            info.subCategories = Text8(info2.subCategories, sizeof info2.subCategories);
            info.vendor = Text8(info2.vendor, sizeof info2.vendor);
            info.version = Text8(info2.version, sizeof info2.version);
            info.sdkVersion = Text8(info2.sdkVersion, sizeof info2.sdkVersion);
            info.classFlags = info2.classFlags;
        }
        else if (module->factory->getClassInfo(i, &info1) == kResultOk)
        {
            std::memcpy(info.cid.bytes, info1.cid, 16);
            info.category = Text8(info1.category, sizeof info1.category);
            info.name = Text8(info1.name, sizeof info1.name);
        }
        else
            continue;
        module->classes.push_back(info);
    }
    return module;
}

Vst3Module::~Vst3Module()
{
    Release(factory3);
    Release(factory2);
    Release(factory);
    if (exitEntry)
        reinterpret_cast<ModuleExitProc>(exitEntry)();
    handle.Keep();
}

const Vst3ClassInfo* Vst3Module::FirstAudioEffect() const
{
    for (const Vst3ClassInfo& info : classes)
        if (info.category == kVstAudioEffectClass)
            return &info;
    return nullptr;
}

// ---- Instance ---------------------------------------------------------------------------------------

std::unique_ptr<Vst3Instance> Vst3Instance::Create(std::shared_ptr<Vst3Module> module,
                                                   const Vst3ClassInfo& cls, std::string& error)
{
    std::unique_ptr<Vst3Instance> instance(new Vst3Instance());
    instance->module = module;
    void* object = nullptr;
    if (module->Factory()->createInstance(cls.cid.bytes, IComponent::iid.bytes, &object) != kResultOk ||
        !object)
    {
        error = "the factory made no component of class \"" + cls.name + "\"";
        return nullptr;
    }
    instance->component = static_cast<IComponent*>(object);
    if (instance->component->initialize(&instance->application) != kResultOk)
    {
        error = "the component refused initialize";
        return nullptr;
    }
    instance->processor = Query<IAudioProcessor>(instance->component);
    if (!instance->processor)
    {
        error = "the component has no audio processor";
        return nullptr;
    }
    // A controller of its own class when the component names one, else the component itself.
    TUID controllerId = {};
    if (instance->component->getControllerClassId(controllerId) == kResultOk &&
        module->Factory()->createInstance(controllerId, IEditController::iid.bytes, &object) == kResultOk &&
        object)
    {
        instance->controller = static_cast<IEditController*>(object);
        if (instance->controller->initialize(&instance->application) != kResultOk)
        {
            error = "the controller refused initialize";
            return nullptr;
        }
        instance->controllerInitialized = true;
        instance->componentConnection = Query<IConnectionPoint>(instance->component);
        instance->controllerConnection = Query<IConnectionPoint>(instance->controller);
        if (instance->componentConnection && instance->controllerConnection)
        {
            instance->componentConnection->connect(instance->controllerConnection);
            instance->controllerConnection->connect(instance->componentConnection);
        }
    }
    else
    {
        instance->controller = Query<IEditController>(instance->component);
        instance->singleComponent = instance->controller != nullptr;
    }
    if (instance->controller)
    {
        instance->controller->setComponentHandler(&instance->handler);
        std::vector<uint8_t> state;
        if (instance->SaveState(state))
        {
            vst3host::MemoryStream stream(state);
            instance->controller->setComponentState(&stream);
        }
    }
    return instance;
}

Vst3Instance::~Vst3Instance()
{
    Stop();
    if (componentConnection && controllerConnection)
    {
        componentConnection->disconnect(controllerConnection);
        controllerConnection->disconnect(componentConnection);
    }
    Release(componentConnection);
    Release(controllerConnection);
    if (controller)
    {
        controller->setComponentHandler(nullptr);
        if (controllerInitialized)
            controller->terminate();
    }
    Release(controller);
    Release(processor);
    if (component)
        component->terminate();
    Release(component);
}

std::vector<int32_t> Vst3Instance::BusChannels(int32_t direction)
{
    std::vector<int32_t> channels;
    const int32_t count = std::clamp(component->getBusCount(kAudio, direction), 0, 64);
    for (int32_t i = 0; i < count; ++i)
    {
        BusInfo info{};
        channels.push_back(component->getBusInfo(kAudio, direction, i, info) == kResultOk ? info.channelCount
                                                                                          : 0);
    }
    return channels;
}

tresult Vst3Instance::SetStereo()
{
    const size_t ins = BusChannels(kInput).size();
    const size_t outs = BusChannels(kOutput).size();
    std::vector<SpeakerArrangement> inputs(ins, kArrStereo);
    std::vector<SpeakerArrangement> outputs(outs, kArrStereo);
    return processor->setBusArrangements(inputs.data(), static_cast<int32_t>(ins), outputs.data(),
                                         static_cast<int32_t>(outs));
}

tresult Vst3Instance::Start(double rate, int32_t maxBlock, int32_t size, int32_t mode)
{
    const tresult result = Setup(rate, maxBlock, size, mode);
    return result == kResultOk ? Activate() : result;
}

tresult Vst3Instance::Setup(double rate, int32_t maxBlock, int32_t size, int32_t mode)
{
    sampleSize = size;
    processMode = mode;
    sampleRate = rate;
    ProcessSetup setup{mode, size, maxBlock, rate};
    if (const tresult result = processor->setupProcessing(setup); result != kResultOk)
        return result;
    // Buffers for every bus but the main ones: inputs read silence, outputs write into scratch.
    inputBuses.clear();
    outputBuses.clear();
    for (int32_t channels : BusChannels(kInput))
        inputBuses.push_back({std::max(channels, 0), {}});
    for (int32_t channels : BusChannels(kOutput))
        outputBuses.push_back({std::max(channels, 0), {}});
    size_t spareChannels = 0;
    for (const auto* buses : {&inputBuses, &outputBuses})
        for (const Bus& bus : *buses)
            spareChannels += static_cast<size_t>(bus.channels);
    const size_t frames = static_cast<size_t>(std::max(maxBlock, 1));
    spare.assign(spareChannels * frames, 0.0);
    size_t next = 0;
    for (auto* buses : {&inputBuses, &outputBuses})
        for (Bus& bus : *buses)
            for (int32_t c = 0; c < bus.channels; ++c)
                bus.arrays.push_back(spare.data() + (next++) * frames);
    inputBuffers.assign(inputBuses.size(), AudioBusBuffers{});
    outputBuffers.assign(outputBuses.size(), AudioBusBuffers{});
    return kResultOk;
}

tresult Vst3Instance::Activate(bool withAuxInputs)
{
    for (int32_t direction : {kInput, kOutput})
    {
        const int32_t buses = static_cast<int32_t>(BusChannels(direction).size());
        for (int32_t i = 0; i < buses; ++i)
            component->activateBus(kAudio, direction, i, i == 0 || (withAuxInputs && direction == kInput) ? 1 : 0);
    }
    if (const tresult result = component->setActive(1); result != kResultOk)
        return result;
    processor->setProcessing(1);
    started = true;
    samplePosition = 0;
    return kResultOk;
}

void Vst3Instance::Stop()
{
    if (!started)
        return;
    processor->setProcessing(0);
    component->setActive(0);
    started = false;
}

std::vector<Vst3Parameter> Vst3Instance::Parameters()
{
    if (!parameterCache.empty() || !controller)
        return parameterCache;
    const int32_t count = std::clamp(controller->getParameterCount(), 0, 4096);
    for (int32_t i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk)
            continue;
        Vst3Parameter parameter;
        parameter.id = info.id;
        parameter.title = Text16(info.title, 128);
        parameter.shortTitle = Text16(info.shortTitle, 128);
        parameter.units = Text16(info.units, 128);
        parameter.stepCount = info.stepCount;
        parameter.defaultNormalized = info.defaultNormalizedValue;
        parameter.unitId = info.unitId;
        parameter.flags = info.flags;
        parameterCache.push_back(parameter);
    }
    return parameterCache;
}

std::string Vst3Instance::ValueText(ParamID id, double normalized)
{
    String128 text = {};
    if (!controller || controller->getParamStringByValue(id, normalized, text) != kResultOk)
        return "";
    return Text16(text, 128);
}

const Vst3Parameter* Vst3Instance::FindParameter(const std::string& title)
{
    Parameters();
    for (const Vst3Parameter& parameter : parameterCache)
        if (parameter.title == title)
            return &parameter;
    auto lower = [](std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    for (const Vst3Parameter& parameter : parameterCache)
        if (lower(parameter.title) == lower(title))
            return &parameter;
    return nullptr;
}

void Vst3Instance::QueueChange(ParamID id, double normalized, int32_t sampleOffset)
{
    if (controller)
        controller->setParamNormalized(id, normalized);
    changes.Add(id, sampleOffset, normalized);
}

tresult Vst3Instance::Process(void** inputs, void** outputs, int32_t frames, uint64_t inputSilence,
                              uint64_t* outputSilence)
{
    auto fill = [this](std::vector<Bus>& buses, std::vector<AudioBusBuffers>& buffers, void** main)
    {
        for (size_t i = 0; i < buses.size(); ++i)
        {
            AudioBusBuffers& buffer = buffers[i];
            buffer = AudioBusBuffers{};
            buffer.numChannels = buses[i].channels;
            void** arrays = (i == 0 && main) ? main : buses[i].arrays.data();
            if (i == 1 && &buses == &inputBuses && auxInput)
                arrays = auxInput;
            if (sampleSize == kSample64)
                buffer.channelBuffers64 = reinterpret_cast<double**>(arrays);
            else
                buffer.channelBuffers32 = reinterpret_cast<float**>(arrays);
        }
    };
    fill(inputBuses, inputBuffers, inputs);
    fill(outputBuses, outputBuffers, outputs);
    if (!inputBuffers.empty())
        inputBuffers[0].silenceFlags = inputSilence;
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                    ProcessContext::kProjectTimeMusicValid | ProcessContext::kContTimeValid;
    context.sampleRate = sampleRate;
    context.projectTimeSamples = samplePosition;
    context.continousTimeSamples = samplePosition;
    context.tempo = 120.0;
    context.projectTimeMusic = static_cast<double>(samplePosition) / sampleRate * 2.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    ProcessData data{};
    data.processMode = processMode;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = frames;
    data.numInputs = inputs ? static_cast<int32_t>(inputBuffers.size()) : 0;
    data.numOutputs = outputs ? static_cast<int32_t>(outputBuffers.size()) : 0;
    data.inputs = inputs ? inputBuffers.data() : nullptr;
    data.outputs = outputs ? outputBuffers.data() : nullptr;
    data.inputParameterChanges = &changes;
    outputChanges.Clear();
    data.outputParameterChanges = &outputChanges;
    data.processContext = &context;
    const tresult result = processor->process(data);
    changes.Clear();
    samplePosition += frames;
    if (outputSilence)
        *outputSilence = outputBuffers.empty() ? 0 : outputBuffers[0].silenceFlags;
    return result;
}

bool Vst3Instance::SaveState(std::vector<uint8_t>& bytes)
{
    vst3host::MemoryStream stream;
    if (component->getState(&stream) != kResultOk)
        return false;
    bytes = stream.Bytes();
    return true;
}

tresult Vst3Instance::LoadState(const std::vector<uint8_t>& bytes)
{
    vst3host::MemoryStream stream(bytes);
    const tresult result = component->setState(&stream);
    if (result != kResultOk)
        return result;
    if (controller)
    {
        vst3host::MemoryStream again(bytes);
        controller->setComponentState(&again);
    }
    return result;
}

} // namespace host
