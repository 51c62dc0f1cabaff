#pragma once
// Binds the plug-in base to CLAP: owns one effect and the clap_plugin record the host holds,
// turns the host's calls into operations of the base, runs process through the base's block path
// with parameter changes at their frames, and answers the effect's host requests (IEffectHost).
//
// Threads, as CLAP names them:
//   main thread   create, init, destroy, activate, deactivate, the params queries, state, preset
//                 load, gui, timers and fds, on_main_thread; flush while inactive
//   audio thread  start_processing, stop_processing, reset, process; flush while active
//   any thread    get_extension
// A host that calls a main-thread function from a thread of its own (a session loaded in the
// background) is served under the plug-in lock; the main-thread host calls that follow from it
// (params.rescan, preset-load's answers) wait for on_main_thread, asked for
// through request_callback.
// The audio thread takes no lock and allocates nothing: parameter events become the base's
// ParameterChange list in a buffer sized at activation, the editor's events reach it through a
// lock-free ring (ClapEventQueue), and the only host calls it makes are the event queues.
#include "ClapEventQueue.h"
#include "ClapInterface.h"
#include "EffectDescription.h"
#include "IEffectBase.h"
#include "IEffectHost.h"
#include "ParameterChange.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ClapPlugin : public IEffectHost, public IEffectHostTransport
{
public:
    // Main thread. Null when the effect cannot be made. host must stay valid until destroy.
    static ClapPlugin* Create(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
    ~ClapPlugin() override;
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const clap_plugin_t* Record() const { return &record; }
    static ClapPlugin* From(const clap_plugin_t* plugin);
    IEffectBase& Effect() { return *effect; }

    // ---- clap_plugin ------------------------------------------------------------------------------
    bool Init();
    bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void Deactivate();
    bool StartProcessing();
    void StopProcessing();
    void Reset();
    clap_process_status Process(const clap_process_t* process);
    const void* Extension(const char* id) const;
    void OnMainThread();

    // ---- params ---------------------------------------------------------------------------------
    uint32_t ParamCount() const;
    bool ParamInfo(uint32_t index, clap_param_info_t* info) const;
    bool ParamValue(clap_id id, double* value) const;
    bool ValueToText(clap_id id, double value, char* text, uint32_t capacity) const;
    bool TextToValue(clap_id id, const char* text, double* value) const;
    void Flush(const clap_input_events_t* in, const clap_output_events_t* out);
    // The parameter index of a CLAP id, or -1. Ids equal indexes today; the table is the
    // authority, so an id that ever moves still maps (IndexOfIdInTable).
    int32_t IndexOfId(clap_id id) const
    {
        if (id < static_cast<clap_id>(description.parameterCount) && description.parameters[id].id == id)
            return static_cast<int32_t>(id);
        return IndexOfIdInTable(id);
    }
    int32_t IndexOfIdInTable(clap_id id) const;
    // A host's event as a change of one of our parameters: false for any other event, an unknown
    // id or a value that is not finite. Any thread; never allocates.
    bool ReadParamValueEvent(const clap_event_header_t* header, int32_t* index, double* value) const;

    // ---- state and presets ----------------------------------------------------------------------
    bool SaveState(const clap_ostream_t* stream);
    bool LoadState(const clap_istream_t* stream);
    bool LoadPresetFromLocation(uint32_t kind, const char* location, const char* loadKey);

    // ---- audio-ports, latency, render -----------------------------------------------------------
    uint32_t AudioPortCount(bool isInput) const;
    bool AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const;
    uint32_t LatencySamples() const { return static_cast<uint32_t>(std::max(effect->Latency(), 0)); }
    bool SetRenderMode(clap_plugin_render_mode mode);

    // ---- gui (main thread) ---------------------------------------------------------------------
    // The embedded window of this platform's api ("win32" or "x11"), never floating, fixed size.
    bool GuiApiSupported(const char* api, bool floating) const;
    bool GuiPreferredApi(const char** api, bool* floating) const;
    bool GuiCreate(const char* api, bool floating);
    void GuiDestroy();
    bool GuiSetScale(double scale);
    bool GuiSize(uint32_t* width, uint32_t* height) const;
    bool GuiSetSize(uint32_t width, uint32_t height);
    bool GuiSetParent(const clap_window_t* window);
    // The host's timer and the editor's display connection drive the window (X11).
    void OnTimer(clap_id timer);
    void OnFd(int fd, clap_posix_fd_flags_t flags);

    // ---- IEffectHost ------------------------------------------------------------------------------
    void BeginEdit(int32_t index) override;
    void EndEdit(int32_t index) override;
    void Automate(int32_t index, double normalized) override;
    void UpdateDisplay() override;
    // The open editor changed its size (a new scale): the host's gui is asked for the room.
    bool ResizeEditorWindow(int32_t width, int32_t height) override;
    IEffectHostTransport* Transport() override { return this; }
    // IEffectHostTransport: the block's transport event.
    int32_t SamplePosition() override;
    double Tempo() override;
    void TimeSignature(int32_t* numerator, int32_t* denominator) override;
    void TransportState(TransportInfo* info) override;
    bool IsRenderingOffline() override { return offline.load(std::memory_order_relaxed); }

    // For tests of debug builds: how often the host called a function on a thread the interface
    // does not allow.
    int32_t HostThreadFaults() const { return threadFaults.load(std::memory_order_relaxed); }

private:
    ClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor, IEffectBase* effect);
    // In debug builds, where the host offers thread-check: counts and asserts a call on a thread
    // the interface does not allow.
    void ExpectMainThread() const;
    void ExpectAudioThread() const;
    bool OnMainThreadNow() const;
    // Audio thread (or flush): the host's parameter events of one range as changes, and the
    // editor's events into out.
    void PushEditorEvents(const clap_output_events_t* out);
    void RequestFlushOrCallback();
    // Main-thread host calls, made at once on the main thread and from on_main_thread otherwise.
    void TellHostValuesChanged();
    void ReportPreset(bool loaded, uint32_t kind, const char* location, const char* loadKey,
                      const char* error);
    struct PresetReport
    {
        bool loaded;
        uint32_t kind;
        bool hasLocation;
        std::string location, loadKey, error;
    };
    void SendPresetReport(const PresetReport& report);
    // The host's events from next on as the changes of one stretch (audio thread).
    size_t ReadChanges(const clap_input_events_t* in, uint32_t eventCount, uint32_t& next, uint32_t start,
                       uint32_t lastFrame, uint32_t& lastTime);
    template <class Sample>
    void ProcessWithEvents(Sample** inputs, Sample** outputs, Sample* const (&key)[2], uint32_t frames,
                           const clap_input_events_t* in);

    clap_plugin_t record{};
    const clap_host_t* host;
    const EffectDescription& description;
    std::unique_ptr<IEffectBase> effect;

    // Host extensions, asked for in init.
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_thread_check_t* hostThreadCheck = nullptr;
    const clap_host_preset_load_t* hostPresetLoad = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_posix_fd_support_t* hostFds = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    std::thread::id mainThread; // the thread of init, for hosts without thread-check

    // The gui, main thread.
    bool guiCreated = false;
    bool windowOpen = false;
    clap_id windowTimer = CLAP_INVALID_ID;
    int windowFd = -1;
    void CloseEditorWindow();

    std::atomic<bool> active{false};
    std::atomic<bool> processing{false};
    std::atomic<bool> offline{false};
    std::atomic<int32_t> threadFaults{0};
    // Other threads ask for on_main_thread to do these.
    std::atomic<bool> rescanWanted{false};
    std::atomic<bool> flushWanted{false};
    // preset-load's answers made off the main thread; never touched by the audio thread.
    std::mutex presetReportsMutex;
    std::vector<PresetReport> presetReports;

    ClapEventQueue editorEvents;
    // Audio thread: the block's parameter changes (sized at construction), the transport of the
    // block in process, and how long input and output have been digital silence.
    std::vector<ParameterChange> changes;
    // Per parameter, the value of the last change of the block passed on to the effect (NaN for
    // none), sized at construction.
    std::vector<double> passedValues;
    // Per CLAP id up to the largest, its parameter's index or -1 (empty when the ids are many).
    std::vector<int32_t> idIndexes;
    const clap_event_transport_t* transport = nullptr;
    uint64_t silentFrames = 0;
    uint64_t framesBeforeSleep = 0;
};
