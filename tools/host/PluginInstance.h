#pragma once
// A VST 2 plug-in module and its instances, seen from the host. The module stays loaded as long
// as any instance made from it exists. Instances are driven from one user-interface thread at a
// time plus one audio thread, as a real host drives them.
#include "HostContext.h"
#include "Platform.h"
#include "VstInterface.h"

#include <memory>
#include <string>

namespace host
{

// A loaded module is never unloaded: once its last instance is closed the library stays in the
// process until it exits, as in most hosts. Plug-ins may leave threads, timers or atexit handlers
// behind that would run in unmapped code, and their static data (which may still point at memory
// they own) stays visible to leak checkers.
class PluginModule
{
public:
    ~PluginModule() { handle.Keep(); }
    // Loads the library and finds its entry point (VSTPluginMain, else main). Null with error
    // filled for a missing file, a file that is not a loadable library or one without an entry.
    // path is always a file name: one without a folder is taken in the current folder, never
    // searched for on the system's library path.
    static std::shared_ptr<PluginModule> Load(const std::string& path, std::string& error);
    // Whether path names a file this process can read, without loading it; false with error
    // filled (in the system's words) when not.
    static bool CheckReadable(const std::string& path, std::string& error);

    const std::string& Path() const { return path; }
    const std::string& Directory() const { return directory; }
    const char* EntryName() const { return entryName; }
    VstPluginMainProc Entry() const { return entry; }

private:
    ModuleHandle handle;
    std::string path;
    std::string directory;
    const char* entryName = "";
    VstPluginMainProc entry = nullptr;
};

enum class Precision
{
    Single, // processReplacing with 32-bit floats
    Double, // processDoubleReplacing with 64-bit floats
};

class PluginInstance
{
public:
    // Calls the entry point and checks the record. Null with error filled when the entry point
    // gives no record or one without kEffectMagic. The instance is not opened yet.
    static std::unique_ptr<PluginInstance> Create(std::shared_ptr<PluginModule> module, std::string& error);
    // Creates an instance and opens it with a sample rate and a block size (in this order), not
    // yet resumed, as a host prepares one. Null with error filled as for Create.
    static std::unique_ptr<PluginInstance> CreateOpened(std::shared_ptr<PluginModule> module,
                                                        double sampleRate, int32_t blockFrames,
                                                        std::string& error);
    // Loads the module and creates one instance.
    static std::unique_ptr<PluginInstance> Load(const std::string& path, std::string& error);

    // Closes the instance (effClose) unless Close ran already.
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    AEffect* Effect() const { return effect; }
    HostContext& Context() { return context; }
    const PluginModule& Module() const { return *module; }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    // A text opcode answered into a zeroed 1 KiB buffer: whatever the plug-in wrote up to its
    // terminating zero (or the buffer's end).
    std::string DispatchText(int32_t opcode, int32_t index = 0);

    void Open();
    // effClose; the record must not be used afterwards. Safe to call twice.
    void Close();
    bool IsClosed() const { return effect == nullptr; }

    void SetSampleRate(double sampleRate);
    void SetBlockSize(int32_t frames);
    // effMainsChanged(1) then effStartProcess, and the transport starts at frame 0.
    void Resume();
    // effStopProcess then effMainsChanged(0).
    void Suspend();
    bool IsResumed() const { return resumed; }

    float GetParameter(int32_t index) const;
    void SetParameter(int32_t index, float value);
    std::string ParameterName(int32_t index) { return DispatchText(effGetParamName, index); }
    std::string ParameterDisplay(int32_t index) { return DispatchText(effGetParamDisplay, index); }
    std::string ParameterLabel(int32_t index) { return DispatchText(effGetParamLabel, index); }

    bool Supports(Precision precision) const;
    int32_t NumInputs() const { return effect->numInputs; }
    int32_t NumOutputs() const { return effect->numOutputs; }
    int32_t NumParams() const { return effect->numParams; }
    int32_t NumPrograms() const { return effect->numPrograms; }

    // Processes one block with the plug-in's replacing callback of the given precision (for
    // Single without effFlagsCanReplacing: the accumulating callback on zeroed outputs).
    // outputChannels is the number of arrays in outputs, counted when they were allocated: the
    // record's numOutputs may have changed since (a plug-in that reconfigures on resume).
    void Process(Precision precision, void** inputs, void** outputs, int32_t outputChannels, int32_t frames);

private:
    PluginInstance(std::shared_ptr<PluginModule> module, AEffect* effect);

    std::shared_ptr<PluginModule> module;
    AEffect* effect = nullptr;
    HostContext context;
    bool resumed = false;
};

// How many parameters, programs or pins of a count the record gives are listed or searched: a
// plug-in may claim billions, and the host must neither allocate for nor loop over all of them.
constexpr int32_t kMaxListedItems = 4096;
inline int32_t ListedCount(int32_t count)
{
    return count < 0 ? 0 : (count > kMaxListedItems ? kMaxListedItems : count);
}

// The effect's name (effGetEffectName), or the module's file name when it has none.
std::string DisplayName(PluginInstance& instance);

} // namespace host
