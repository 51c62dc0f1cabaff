/*
 * Loads a plug-in library, calls its entry point for an effect record and wraps that record in an
 * instance through which the host drives it. A module passes the read check, the loader and the
 * symbol search before Create calls its entry. Create publishes an instance only after checking
 * the record, then registers the record with the instance's context. Control calls and audio
 * blocks go straight to the record's function pointers, each inside a CallScope that names it. The
 * expected order is open, rate and block size, resume, process, suspend, close; after Close the
 * effect pointer is null and nothing but Close and IsClosed may follow.
 */
#include "PluginInstance.h"

#include "CallTracker.h"
#include "HostCallback.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host
{
namespace
{

constexpr size_t kTextBufferBytes = 1024;
// effSetProcessPrecision's values.
constexpr intptr_t kProcessPrecision32 = 0;
constexpr intptr_t kProcessPrecision64 = 1;

// The last slash of either kind ends the folder: "fx/gain.so" gives "fx", and a bare "gain.so"
// gives ".".
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The path as the loader must see it: dlopen and LoadLibrary search the library path for a bare
// name and would load a system library of the same name instead of the file here.
std::string LoadablePath(const std::string& path)
{
#ifdef _WIN32
    // A colon counts as a folder here because "C:gain.dll" names a drive, and "./" in front of it
    // would break the path.
    const bool hasFolder = path.find_first_of("/\\:") != std::string::npos;
#else
    const bool hasFolder = path.find('/') != std::string::npos;
#endif
    return hasFolder ? path : "./" + path;
}

// True when path can be opened for reading; else error says why, in the system's words.
bool Readable(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        // errno is read straight after the failed fopen, before another library call can overwrite
        // it.
        error = SystemErrorText(errno);
        return false;
    }
    std::fclose(file);
    return true;
}

} // namespace

std::shared_ptr<PluginModule> PluginModule::Load(const std::string& path, std::string& error)
{
    // Checked ahead of the loader so that a missing or unreadable file is reported in the system's
    // words, and "not a loadable module" is left for files that can be read.
    if (!CheckReadable(path, error))
        return nullptr;
    auto module = std::make_shared<PluginModule>();
    std::string reason;
    bool loaded = false;
    {
        // Loading runs the library's static constructors.
        CallScope call(CallSlot::Control, "loading the module");
        loaded = module->handle.Load(LoadablePath(path), reason);
    }
    if (!loaded)
    {
        error = "cannot load plug-in " + path + ": not a loadable module (" + reason + ")";
        return nullptr;
    }
    module->path = path;
    module->directory = DirectoryOf(path);
    // The order sets the preference: a library exporting both names is entered through
    // VSTPluginMain. The names are string literals, so entryName can keep the bare pointer.
    for (const char* name : {"VSTPluginMain", "main"})
    {
        if (void* symbol = module->handle.Symbol(name))
        {
            module->entry = reinterpret_cast<VstPluginMainProc>(symbol);
            module->entryName = name;
            break;
        }
    }
    if (module->entry == nullptr)
    {
        error = "cannot load plug-in " + path + ": it exports neither VSTPluginMain nor main";
        return nullptr;
    }
    return module;
}

bool PluginModule::CheckReadable(const std::string& path, std::string& error)
{
    std::string why;
    if (Readable(path, why))
        return true;
    error = "cannot load plug-in " + path + ": " + why;
    return false;
}

PluginInstance::PluginInstance(std::shared_ptr<PluginModule> module, AEffect* effect)
    : module(std::move(module)), effect(effect)
{
}

std::unique_ptr<PluginInstance> PluginInstance::Create(std::shared_ptr<PluginModule> module,
                                                       std::string& error)
{
    // The context must exist before the entry point runs: constructors ask the host questions.
    std::unique_ptr<PluginInstance> instance(new PluginInstance(module, nullptr));
    instance->context.moduleDirectory = module->Directory();
    AEffect* effect = nullptr;
    {
        // Both scopes cover just the entry call. The record does not exist yet, so the context
        // cannot be registered under it and is offered as pending until the call returns.
        PendingContextScope pending(&instance->context);
        CallScope call(CallSlot::Control, module->EntryName());
        effect = module->Entry()(&HostCallback);
    }
    // On this and the later failures instance->effect is still null, so destroying the instance
    // makes Close return at once and no effClose is sent to a rejected record.
    if (effect == nullptr)
    {
        error =
            "plug-in " + module->Path() + ": the entry point " + module->EntryName() + " returned no effect";
        return nullptr;
    }
    if (effect->magic != kEffectMagic)
    {
        char text[96];
        std::snprintf(text, sizeof(text), ": the effect record has magic 0x%08X instead of 0x%08X ('VstP')",
                      static_cast<unsigned>(effect->magic), static_cast<unsigned>(kEffectMagic));
        error = "plug-in " + module->Path() + text;
        // A record without the magic may not be a record at all: it is not touched again.
        return nullptr;
    }
    // Dispatch, GetParameter and SetParameter call these three pointers unchecked, so a record
    // without them is refused here. The processing callbacks may be missing; Supports tells which
    // can be used.
    if (effect->dispatcher == nullptr || effect->getParameter == nullptr || effect->setParameter == nullptr)
    {
        error =
            "plug-in " + module->Path() + ": the effect record lacks its dispatcher or parameter callbacks";
        return nullptr;
    }
    // Set only now that the record has passed every check, since a non-null effect obliges Close
    // to dispatch effClose and unregister it.
    instance->effect = effect;
    instance->context.numParams.store(effect->numParams);
    RegisterEffect(effect, &instance->context);
    return instance;
}

std::unique_ptr<PluginInstance> PluginInstance::CreateOpened(std::shared_ptr<PluginModule> module,
                                                             double sampleRate, int32_t blockFrames,
                                                             std::string& error)
{
    std::unique_ptr<PluginInstance> instance = Create(std::move(module), error);
    if (!instance)
        return nullptr;
    // effOpen goes first, so the rate and block size reach a plug-in that is already open.
    instance->Open();
    instance->SetSampleRate(sampleRate);
    instance->SetBlockSize(blockFrames);
    return instance;
}

std::unique_ptr<PluginInstance> PluginInstance::Load(const std::string& path, std::string& error)
{
    std::shared_ptr<PluginModule> module = PluginModule::Load(path, error);
    if (!module)
        return nullptr;
    return Create(std::move(module), error);
}

PluginInstance::~PluginInstance()
{
    Close();
}

// Carries every opcode except effClose, which Close sends itself. It dereferences effect, so it
// must not be called after Close.
intptr_t PluginInstance::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    CallScope call(CallSlot::Control, OpcodeName(opcode));
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

float PluginInstance::GetParameter(int32_t index) const
{
    CallScope call(CallSlot::Control, "getParameter");
    return effect->getParameter(effect, index);
}

void PluginInstance::SetParameter(int32_t index, float value)
{
    CallScope call(CallSlot::Control, "setParameter");
    effect->setParameter(effect, index, value);
}

std::string PluginInstance::DispatchText(int32_t opcode, int32_t index)
{
    char buffer[kTextBufferBytes] = {};
    Dispatch(opcode, index, 0, buffer, 0.0f);
    // Forces an end even if the plug-in filled the buffer without a terminating zero, so the
    // string has at most 1023 characters.
    buffer[kTextBufferBytes - 1] = 0;
    return buffer;
}

void PluginInstance::Open()
{
    Dispatch(effOpen);
}

void PluginInstance::Close()
{
    if (effect == nullptr)
        return;
    // Must come before effect is cleared, because Suspend dispatches through it.
    if (resumed)
        Suspend();
    // Clearing the member first makes a second Close, or the destructor after an explicit Close,
    // return early, so effClose is sent once. The local copy still serves the last call.
    AEffect* closing = effect;
    effect = nullptr;
    {
        CallScope call(CallSlot::Control, "effClose");
        closing->dispatcher(closing, effClose, 0, 0, nullptr, 0.0f);
    }
    // Unregistered only after effClose returns, so the record keeps its context while the plug-in
    // shuts down.
    UnregisterEffect(closing);
}

void PluginInstance::SetSampleRate(double sampleRate)
{
    // Stored before the dispatch so that the context already holds the new rate while the plug-in
    // handles the opcode; SetBlockSize keeps the same order.
    context.sampleRate.store(sampleRate);
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
}

void PluginInstance::SetBlockSize(int32_t frames)
{
    context.blockSize.store(frames);
    Dispatch(effSetBlockSize, 0, frames);
}

void PluginInstance::Resume()
{
    context.samplePosition.store(0);
    Dispatch(effMainsChanged, 0, 1);
    Dispatch(effStartProcess);
    // The transport counts as playing only once effStartProcess has returned. Suspend mirrors this
    // and clears the flag before its first opcode.
    context.playing.store(true);
    resumed = true;
}

void PluginInstance::Suspend()
{
    context.playing.store(false);
    Dispatch(effStopProcess);
    Dispatch(effMainsChanged, 0, 0);
    resumed = false;
}

bool PluginInstance::Supports(Precision precision) const
{
    // A replacing callback needs both its flag and its pointer. For Single, a non-null
    // accumulating callback is enough by itself, as Process can fall back to it.
    if (precision == Precision::Double)
        return (effect->flags & effFlagsCanDoubleReplacing) != 0 && effect->processDoubleReplacing != nullptr;
    return ((effect->flags & effFlagsCanReplacing) != 0 && effect->processReplacing != nullptr) ||
           effect->process != nullptr;
}

void PluginInstance::Process(Precision precision, void** inputs, void** outputs, int32_t outputChannels,
                             int32_t frames)
{
    // The pointer is not tested here: callers must have asked Supports for this precision first.
    // The buffers must hold samples of that width, since the casts convert nothing.
    if (precision == Precision::Double)
    {
        CallScope call(CallSlot::Audio, "processDoubleReplacing");
        effect->processDoubleReplacing(effect, reinterpret_cast<double**>(inputs),
                                       reinterpret_cast<double**>(outputs), frames);
    }
    else if ((effect->flags & effFlagsCanReplacing) != 0 && effect->processReplacing != nullptr)
    {
        CallScope call(CallSlot::Audio, "processReplacing");
        effect->processReplacing(effect, reinterpret_cast<float**>(inputs),
                                 reinterpret_cast<float**>(outputs), frames);
    }
    else
    {
        // Only the accumulating callback: it adds into the outputs, which must start silent.
        float** out = reinterpret_cast<float**>(outputs);
        for (int32_t c = 0; c < outputChannels; ++c)
            std::memset(out[c], 0, sizeof(float) * static_cast<size_t>(frames));
        CallScope call(CallSlot::Audio, "process");
        effect->process(effect, reinterpret_cast<float**>(inputs), out, frames);
    }
    // Advances after the block, so during a call the position is that block's first frame: with
    // 128 frames, 0, then 128, then 256.
    context.samplePosition.fetch_add(frames, std::memory_order_relaxed);
}

std::string DisplayName(PluginInstance& instance)
{
    std::string name = instance.DispatchText(effGetEffectName);
    if (!name.empty())
        return name;
    // Reached when the plug-in answers with no text. The extension stays: "fx/gain.so" is shown as
    // "gain.so".
    const std::string& path = instance.Module().Path();
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace host
