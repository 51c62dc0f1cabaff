#pragma once
// A strict CLAP host: loads a .clap module, creates plug-ins from its factory and drives them
// by the interface's thread and order rules, and fails (records a violation) on every call a
// plug-in makes that the interface does not allow at that point: a main-thread host function
// from the audio thread, a parameter rescan of the info while active, output events out of
// order or outside the block, unbalanced gestures.
//
// Threads: the thread that creates a ClapInstance is its main thread. Audio work runs on one
// audio thread of the instance's own (RunAudio), so a plug-in that mixes them up is caught.
#include "ClapInterface.h"
#include "Platform.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host
{

// True when path names a CLAP module by its extension (".clap", any case).
bool IsClapPath(const std::string& path);

class ClapModule
{
public:
    // Loads the library, finds clap_entry, checks its version and calls init with the path.
    // Null with error filled when any of that fails. The library is never unloaded (as in
    // PluginModule); deinit runs when the last user lets go.
    static std::shared_ptr<ClapModule> Load(const std::string& path, std::string& error);
    // A module whose entry is already in this process (a test's own plug-in), checked and
    // initialised like a loaded one.
    static std::shared_ptr<ClapModule> FromEntry(const clap_plugin_entry_t* entry, const std::string& name,
                                                 std::string& error);
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const clap_plugin_entry_t& Entry() const { return *entry; }
    const clap_plugin_factory_t* PluginFactory() const { return factory; }
    const void* Factory(const char* id) const { return entry->get_factory(id); }
    uint32_t PluginCount() const;
    // Null outside the factory's plug-ins.
    const clap_plugin_descriptor_t* Descriptor(uint32_t index) const;
    const std::string& Path() const { return path; }

private:
    ClapModule() = default;
    // Checks the entry, calls init and finds the plug-in factory.
    bool Open(std::string& error);
    ModuleHandle handle;
    std::string path;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
};

// The byte streams of the state extension.
struct ClapOutputStream
{
    explicit ClapOutputStream(std::vector<uint8_t>& bytes);
    clap_ostream_t stream{};
    std::vector<uint8_t>& bytes;
};
struct ClapInputStream
{
    // Hands out at most chunk bytes per read (0: all that is asked for), as hosts reading from a
    // file do.
    ClapInputStream(const std::vector<uint8_t>& bytes, uint64_t chunk = 0);
    clap_istream_t stream{};
    const std::vector<uint8_t>& bytes;
    uint64_t chunk = 0;
    uint64_t position = 0;
};

// One output event as the host received it.
struct ClapOutputEvent
{
    uint16_t type = 0;
    uint32_t time = 0;
    clap_id paramId = CLAP_INVALID_ID;
    double value = 0.0;
};

class ClapInstance;

// Buffers for every audio port a plug-in declares, in one precision: the main input (the first
// input port flagged main, else the first) takes the signal, the other inputs stay silent.
class ClapPortBuffers
{
public:
    // Main thread. False with error filled when the plug-in has no audio-ports or no output.
    bool Prepare(const ClapInstance& instance, uint32_t maxFrames, bool use64, std::string& error);
    uint32_t MainInputChannels() const { return mainInput < 0 ? 0 : inputs[mainInput].channel_count; }
    uint32_t MainOutputChannels() const { return outputs.empty() ? 0 : outputs[mainOutput].channel_count; }
    // Sample j of channel c of the main input / output, in double.
    void SetInput(uint32_t channel, uint32_t frame, double value);
    // The same for input port `port` (a side chain's, say); the other ports read silence.
    void SetPortInput(uint32_t port, uint32_t channel, uint32_t frame, double value);
    uint32_t InputPortCount() const { return static_cast<uint32_t>(inputs.size()); }
    uint32_t PortInputChannels(uint32_t port) const
    {
        return port < inputs.size() ? inputs[port].channel_count : 0;
    }
    double Output(uint32_t channel, uint32_t frame) const;
    clap_process_status Process(ClapInstance& instance, uint32_t frames,
                                const clap_event_param_value_t* events, uint32_t eventCount);
    bool Uses64() const { return use64; }

private:
    struct Port
    {
        std::vector<float> data32;
        std::vector<double> data64;
        std::vector<float*> channels32;
        std::vector<double*> channels64;
    };
    void Build(std::vector<Port>& ports, std::vector<clap_audio_buffer_t>& buffers,
               const ClapInstance& instance, bool isInput);
    bool use64 = false;
    uint32_t maxFrames = 0;
    int mainInput = -1;
    int mainOutput = 0;
    std::vector<Port> inputPorts, outputPorts;
    std::vector<clap_audio_buffer_t> inputs, outputs;
};

class ClapInstance
{
public:
    // Creates and initialises the plug-in with the given id (the first one when empty). Null with
    // error filled when the factory refuses or init fails.
    static std::unique_ptr<ClapInstance> Create(std::shared_ptr<ClapModule> module,
                                                const std::string& pluginId, std::string& error);
    static std::unique_ptr<ClapInstance> Load(const std::string& path, std::string& error);
    // Stops, deactivates and destroys the plug-in in the order the interface asks.
    ~ClapInstance();
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap_plugin_t* Plugin() const { return plugin; }
    const clap_plugin_descriptor_t& Descriptor() const { return *plugin->desc; }
    const ClapModule& Module() const { return *module; }

    // Extensions the plug-in offers (null when it does not), asked once at creation.
    const clap_plugin_audio_ports_t* AudioPorts() const { return audioPorts; }
    const clap_plugin_params_t* Params() const { return params; }
    const clap_plugin_state_t* State() const { return state; }
    const clap_plugin_latency_t* Latency() const { return latency; }
    const clap_plugin_render_t* Render() const { return render; }
    const clap_plugin_gui_t* Gui() const { return gui; }
    const clap_plugin_timer_support_t* TimerSupport() const { return timerSupport; }
    const clap_plugin_posix_fd_support_t* PosixFdSupport() const { return posixFdSupport; }
    const clap_plugin_preset_load_t* PresetLoad() const { return presetLoad; }
    // The extension names the plug-in answered, for reports.
    std::vector<std::string> ExtensionNames() const;

    // ---- Main thread ------------------------------------------------------------------------------
    bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void Deactivate();
    bool IsActive() const { return active; }
    // Runs what the plug-in asked for from the main thread: on_main_thread after request_callback,
    // a flush after request_flush while not processing; due timers. Returns whether anything ran.
    bool Idle();
    // params helpers (false when the plug-in has no params).
    bool ParamInfo(uint32_t index, clap_param_info_t& info) const;
    bool ParamValue(clap_id id, double& value) const;
    std::string ParamText(clap_id id, double value) const;
    bool SaveState(std::vector<uint8_t>& bytes);
    bool LoadState(const std::vector<uint8_t>& bytes, uint64_t chunk = 0);
    // A flush with the given input events (param values), from the main thread while inactive.
    void Flush(const std::vector<clap_event_param_value_t>& in);

    // ---- Audio thread -----------------------------------------------------------------------------
    // Runs work on the instance's audio thread and waits for it; the only way to reach the
    // functions below.
    void RunAudio(const std::function<void()>& work);
    bool StartProcessing();
    void StopProcessing();
    void Reset();
    bool IsProcessing() const { return processing; }
    // One block through the given ports, with the input events (sorted by time). Output events
    // are collected (TakeOutputEvents).
    clap_process_status Process(const clap_audio_buffer_t* inputs, uint32_t inputCount,
                                clap_audio_buffer_t* outputs, uint32_t outputCount, uint32_t frames,
                                const clap_event_param_value_t* events, uint32_t eventCount);

    // ---- What the host saw ------------------------------------------------------------------------
    const std::vector<std::string>& Violations() const { return violations; }
    // Taken and cleared; main thread, never while the audio thread runs.
    std::vector<ClapOutputEvent> TakeOutputEvents();
    int rescanCalls() const { return rescans.load(); }
    uint32_t LastRescanFlags() const { return lastRescanFlags.load(); }
    int CallbackRequests() const { return callbackRequests.load(); }
    int FlushRequests() const { return flushRequests.load(); }
    int StateDirtyMarks() const { return dirtyMarks.load(); }
    int LatencyChanges() const { return latencyChanges.load(); }
    int PresetLoadedReports() const { return presetLoaded.load(); }
    int PresetErrors() const { return presetErrors.load(); }
    // Host functions other than the event queues and thread-check that the plug-in called from
    // inside process: the interface allows a few (request_callback...), a plug-in that promises
    // to call nothing there is held to this count being 0.
    int HostCallsFromProcess() const { return callsFromProcess.load(); }
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread; }
    bool OnAudioThread() const { return std::this_thread::get_id() == audioThreadId; }
    // Registered timers and fds (the gui's), main thread.
    struct Timer
    {
        clap_id id;
        uint32_t periodMs;
    };
    const std::vector<Timer>& Timers() const { return timers; }
    const std::vector<int>& Fds() const { return fds; }
    // Fires every registered timer once and every fd as readable; main thread.
    void FireTimersAndFds();

    // Records a violation (any thread; the audio thread only appends to a reserved buffer).
    void Violate(const std::string& what);

private:
    friend struct ClapHostCalls;
    ClapInstance(std::shared_ptr<ClapModule> module);
    static ClapInstance* From(const clap_host_t* host);
    static const void* HostExtension(const clap_host_t* host, const char* id);
    void RequireMain(const char* call);
    void RequireNotAudio(const char* call);
    void AudioLoop();
    static bool PushOutput(const clap_output_events_t* list, const clap_event_header_t* event);
    void CheckOutputEvent(const clap_event_header_t* event, uint32_t frames);

    std::shared_ptr<ClapModule> module;
    clap_host_t hostRecord{};
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_audio_ports_t* audioPorts = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_render_t* render = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timerSupport = nullptr;
    const clap_plugin_posix_fd_support_t* posixFdSupport = nullptr;
    const clap_plugin_preset_load_t* presetLoad = nullptr;
    const char* presetLoadId = CLAP_EXT_PRESET_LOAD; // the id it answered under

    std::thread::id mainThread;
    std::thread::id audioThreadId;
    bool initialised = false;
    std::atomic<bool> active{false};
    std::atomic<bool> processing{false};
    std::atomic<bool> inProcess{false};
    uint32_t maxFrames = 0;

    std::mutex violationMutex;
    std::vector<std::string> violations;

    // Output events of process and flush; the block being processed, for checks.
    std::vector<ClapOutputEvent> outputEvents;
    uint32_t outputFrames = 0;
    uint32_t lastOutputTime = 0;
    std::vector<clap_id> openGestures;
    clap_output_events_t outputList{};

    std::atomic<int> rescans{0};
    std::atomic<uint32_t> lastRescanFlags{0};
    std::atomic<int> callbackRequests{0};
    std::atomic<bool> callbackPending{false};
    std::atomic<int> flushRequests{0};
    std::atomic<bool> flushPending{false};
    std::atomic<int> dirtyMarks{0};
    std::atomic<int> latencyChanges{0};
    std::atomic<int> presetLoaded{0};
    std::atomic<int> presetErrors{0};
    std::atomic<int> callsFromProcess{0};
    void NoteCall() { callsFromProcess += inProcess && OnAudioThread() ? 1 : 0; }
    std::vector<Timer> timers;
    clap_id nextTimer = 1;
    std::vector<int> fds;

    // The audio thread and its one job slot.
    std::thread audioThread;
    std::mutex jobMutex;
    std::condition_variable jobChanged;
    const std::function<void()>* job = nullptr;
    bool jobDone = false;
    bool quitting = false;
};

// Prints every rule the plug-in broke to stderr; 0 when none, else 1 (an exit status).
int ReportClapViolations(const ClapInstance& instance);

} // namespace host
