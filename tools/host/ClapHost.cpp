// The strict CLAP host: module loading, the host record and its extensions, each checking the
// thread and state it is called in.
#include "ClapHost.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace host
{

bool IsClapPath(const std::string& path)
{
    if (path.size() < 5)
        return false;
    std::string tail = path.substr(path.size() - 5);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".clap";
}

// ---- Module -------------------------------------------------------------------------------------

std::shared_ptr<ClapModule> ClapModule::Load(const std::string& path, std::string& error)
{
    std::shared_ptr<ClapModule> module(new ClapModule());
    if (!module->handle.Load(path, error))
        return nullptr;
    module->path = path;
    module->entry = static_cast<const clap_plugin_entry_t*>(module->handle.Symbol("clap_entry"));
    if (!module->entry)
    {
        error = path + ": no clap_entry";
        return nullptr;
    }
    return module->Open(error) ? module : nullptr;
}

std::shared_ptr<ClapModule> ClapModule::FromEntry(const clap_plugin_entry_t* entry, const std::string& name,
                                                  std::string& error)
{
    std::shared_ptr<ClapModule> module(new ClapModule());
    module->path = name;
    module->entry = entry;
    return entry && module->Open(error) ? module : nullptr;
}

bool ClapModule::Open(std::string& error)
{
    if (!clap_version_is_compatible(entry->clap_version) || !entry->init || !entry->deinit ||
        !entry->get_factory)
    {
        error = path + ": clap_entry is not a usable CLAP 1.x entry";
        entry = nullptr;
        return false;
    }
    if (!entry->init(path.c_str()))
    {
        error = path + ": the module's init failed";
        entry = nullptr;
        return false;
    }
    factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory || !factory->get_plugin_count || !factory->get_plugin_descriptor || !factory->create_plugin)
    {
        error = path + ": no plug-in factory";
        return false;
    }
    return true;
}

ClapModule::~ClapModule()
{
    if (entry)
        entry->deinit();
    handle.Keep();
}

uint32_t ClapModule::PluginCount() const
{
    return factory ? factory->get_plugin_count(factory) : 0;
}

const clap_plugin_descriptor_t* ClapModule::Descriptor(uint32_t index) const
{
    return index < PluginCount() ? factory->get_plugin_descriptor(factory, index) : nullptr;
}

// ---- Streams ------------------------------------------------------------------------------------

ClapOutputStream::ClapOutputStream(std::vector<uint8_t>& target) : bytes(target)
{
    stream.ctx = this;
    stream.write = [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto* self = static_cast<ClapOutputStream*>(s->ctx);
        const auto* from = static_cast<const uint8_t*>(buffer);
        self->bytes.insert(self->bytes.end(), from, from + size);
        return static_cast<int64_t>(size);
    };
}

ClapInputStream::ClapInputStream(const std::vector<uint8_t>& source, uint64_t readChunk)
    : bytes(source), chunk(readChunk)
{
    stream.ctx = this;
    stream.read = [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto* self = static_cast<ClapInputStream*>(s->ctx);
        uint64_t n = std::min<uint64_t>(size, self->bytes.size() - self->position);
        if (self->chunk > 0)
            n = std::min(n, self->chunk);
        if (n > 0)
            std::memcpy(buffer, self->bytes.data() + self->position, n);
        self->position += n;
        return static_cast<int64_t>(n);
    };
}

// ---- Host record --------------------------------------------------------------------------------

ClapInstance* ClapInstance::From(const clap_host_t* host)
{
    return host ? static_cast<ClapInstance*>(host->host_data) : nullptr;
}

void ClapInstance::Violate(const std::string& what)
{
    std::lock_guard<std::mutex> guard(violationMutex);
    if (violations.size() < 64)
        violations.push_back(what);
}

void ClapInstance::RequireMain(const char* call)
{
    if (!OnMainThread())
        Violate(std::string(call) + " called off the main thread");
}

void ClapInstance::RequireNotAudio(const char* call)
{
    if (OnAudioThread())
        Violate(std::string(call) + " called from the audio thread");
}

// The host's extensions: static tables whose functions find the instance through host_data and
// check the thread and state each call is allowed in.
struct ClapHostCalls
{
    static ClapInstance& I(const clap_host_t* host) { return *static_cast<ClapInstance*>(host->host_data); }

    static bool IsMainThread(const clap_host_t* host) { return I(host).OnMainThread(); }
    static bool IsAudioThread(const clap_host_t* host) { return I(host).OnAudioThread(); }

    static void ParamsRescan(const clap_host_t* host, clap_param_rescan_flags flags)
    {
        ClapInstance& i = I(host);
        i.RequireMain("params.rescan");
        if ((flags & (CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_ALL)) != 0 && i.active)
            i.Violate("params.rescan of the parameter info while active");
        i.lastRescanFlags = flags;
        ++i.rescans;
    }
    static void ParamsClear(const clap_host_t* host, clap_id, clap_param_clear_flags)
    {
        I(host).RequireMain("params.clear");
    }
    static void ParamsRequestFlush(const clap_host_t* host)
    {
        ClapInstance& i = I(host);
        i.NoteCall();
        i.RequireNotAudio("params.request_flush");
        ++i.flushRequests;
        i.flushPending = true;
    }
    static void StateMarkDirty(const clap_host_t* host)
    {
        I(host).RequireMain("state.mark_dirty");
        ++I(host).dirtyMarks;
    }
    static void LatencyChanged(const clap_host_t* host)
    {
        ClapInstance& i = I(host);
        i.RequireMain("latency.changed");
        ++i.latencyChanges;
    }
    static bool AudioPortsRescanSupported(const clap_host_t* host, uint32_t)
    {
        I(host).RequireMain("audio_ports.is_rescan_flag_supported");
        return false;
    }
    static void AudioPortsRescan(const clap_host_t* host, uint32_t)
    {
        ClapInstance& i = I(host);
        i.RequireMain("audio_ports.rescan");
        if (i.active)
            i.Violate("audio_ports.rescan while active");
    }
    static bool RegisterTimer(const clap_host_t* host, uint32_t periodMs, clap_id* id)
    {
        ClapInstance& i = I(host);
        i.RequireMain("timer_support.register_timer");
        if (!id)
        {
            i.Violate("timer_support.register_timer without an id pointer");
            return false;
        }
        *id = i.nextTimer++;
        i.timers.push_back({*id, periodMs});
        return true;
    }
    static bool UnregisterTimer(const clap_host_t* host, clap_id id)
    {
        ClapInstance& i = I(host);
        i.RequireMain("timer_support.unregister_timer");
        const auto found =
            std::find_if(i.timers.begin(), i.timers.end(), [&](const auto& t) { return t.id == id; });
        if (found == i.timers.end())
        {
            i.Violate("timer_support.unregister_timer of a timer not registered");
            return false;
        }
        i.timers.erase(found);
        return true;
    }
    static bool RegisterFd(const clap_host_t* host, int fd, clap_posix_fd_flags_t)
    {
        ClapInstance& i = I(host);
        i.RequireMain("posix_fd_support.register_fd");
        if (std::find(i.fds.begin(), i.fds.end(), fd) != i.fds.end())
        {
            i.Violate("posix_fd_support.register_fd of an fd already registered");
            return false;
        }
        i.fds.push_back(fd);
        return true;
    }
    static bool ModifyFd(const clap_host_t* host, int fd, clap_posix_fd_flags_t)
    {
        ClapInstance& i = I(host);
        i.RequireMain("posix_fd_support.modify_fd");
        return std::find(i.fds.begin(), i.fds.end(), fd) != i.fds.end();
    }
    static bool UnregisterFd(const clap_host_t* host, int fd)
    {
        ClapInstance& i = I(host);
        i.RequireMain("posix_fd_support.unregister_fd");
        const auto found = std::find(i.fds.begin(), i.fds.end(), fd);
        if (found == i.fds.end())
        {
            i.Violate("posix_fd_support.unregister_fd of an fd not registered");
            return false;
        }
        i.fds.erase(found);
        return true;
    }
    static void GuiResizeHintsChanged(const clap_host_t*) {}
    static bool GuiRequestResize(const clap_host_t*, uint32_t, uint32_t) { return false; }
    static bool GuiRequestShow(const clap_host_t*) { return false; }
    static bool GuiRequestHide(const clap_host_t*) { return false; }
    static void GuiClosed(const clap_host_t* host, bool) { I(host).RequireMain("gui.closed"); }
    static void PresetOnError(const clap_host_t* host, uint32_t, const char*, const char*, int32_t,
                              const char*)
    {
        I(host).RequireMain("preset_load.on_error");
        ++I(host).presetErrors;
    }
    static void PresetLoaded(const clap_host_t* host, uint32_t, const char*, const char*)
    {
        I(host).RequireMain("preset_load.loaded");
        ++I(host).presetLoaded;
    }

    static void RequestRestart(const clap_host_t* host) { I(host).NoteCall(); }
    static void RequestProcess(const clap_host_t* host) { I(host).NoteCall(); }
    static void RequestCallback(const clap_host_t* host)
    {
        I(host).NoteCall();
        ++I(host).callbackRequests;
        I(host).callbackPending = true;
    }
};

namespace
{
const clap_host_thread_check_t kThreadCheck = {ClapHostCalls::IsMainThread, ClapHostCalls::IsAudioThread};
const clap_host_params_t kParams = {ClapHostCalls::ParamsRescan, ClapHostCalls::ParamsClear,
                                    ClapHostCalls::ParamsRequestFlush};
const clap_host_state_t kState = {ClapHostCalls::StateMarkDirty};
const clap_host_latency_t kLatency = {ClapHostCalls::LatencyChanged};
const clap_host_audio_ports_t kAudioPorts = {ClapHostCalls::AudioPortsRescanSupported,
                                             ClapHostCalls::AudioPortsRescan};
const clap_host_timer_support_t kTimers = {ClapHostCalls::RegisterTimer, ClapHostCalls::UnregisterTimer};
const clap_host_posix_fd_support_t kFds = {ClapHostCalls::RegisterFd, ClapHostCalls::ModifyFd,
                                           ClapHostCalls::UnregisterFd};
const clap_host_gui_t kGui = {ClapHostCalls::GuiResizeHintsChanged, ClapHostCalls::GuiRequestResize,
                              ClapHostCalls::GuiRequestShow, ClapHostCalls::GuiRequestHide,
                              ClapHostCalls::GuiClosed};
const clap_host_preset_load_t kPresetLoad = {ClapHostCalls::PresetOnError, ClapHostCalls::PresetLoaded};

struct HostExtension
{
    const char* id;
    const void* table;
};
const HostExtension kHostExtensions[] = {
    {CLAP_EXT_THREAD_CHECK, &kThreadCheck},
    {CLAP_EXT_PARAMS, &kParams},
    {CLAP_EXT_STATE, &kState},
    {CLAP_EXT_LATENCY, &kLatency},
    {CLAP_EXT_AUDIO_PORTS, &kAudioPorts},
    {CLAP_EXT_TIMER_SUPPORT, &kTimers},
    {CLAP_EXT_POSIX_FD_SUPPORT, &kFds},
    {CLAP_EXT_GUI, &kGui},
    {CLAP_EXT_PRESET_LOAD, &kPresetLoad},
    {CLAP_EXT_PRESET_LOAD_COMPAT, &kPresetLoad},
};

// One input event list over an array of param value events.
struct InputList
{
    const clap_event_param_value_t* events;
    uint32_t count;
    clap_input_events_t list;
};
uint32_t InputSize(const clap_input_events_t* list)
{
    return static_cast<const InputList*>(list->ctx)->count;
}
const clap_event_header_t* InputGet(const clap_input_events_t* list, uint32_t index)
{
    const auto* self = static_cast<const InputList*>(list->ctx);
    return index < self->count ? &self->events[index].header : nullptr;
}
} // namespace

const void* ClapInstance::HostExtension(const clap_host_t* host, const char* id)
{
    if (!host || !id)
        return nullptr;
    From(host)->NoteCall();
    for (const auto& extension : kHostExtensions)
        if (std::strcmp(extension.id, id) == 0)
            return extension.table;
    return nullptr;
}

// ---- Instance -----------------------------------------------------------------------------------

ClapInstance::ClapInstance(std::shared_ptr<ClapModule> owner) : module(std::move(owner))
{
    mainThread = std::this_thread::get_id();
    violations.reserve(64);
    outputEvents.reserve(4096);
    openGestures.reserve(64);
    hostRecord.clap_version = CLAP_VERSION;
    hostRecord.host_data = this;
    hostRecord.name = "gravlen-host";
    hostRecord.vendor = "Tessavoryworks";
    hostRecord.url = "";
    hostRecord.version = "1";
    hostRecord.get_extension = HostExtension;
    hostRecord.request_restart = ClapHostCalls::RequestRestart;
    hostRecord.request_process = ClapHostCalls::RequestProcess;
    hostRecord.request_callback = ClapHostCalls::RequestCallback;
    outputList.ctx = this;
    outputList.try_push = PushOutput;
    audioThread = std::thread([this] { AudioLoop(); });
    audioThreadId = audioThread.get_id();
}

std::unique_ptr<ClapInstance> ClapInstance::Load(const std::string& path, std::string& error)
{
    std::shared_ptr<ClapModule> module = ClapModule::Load(path, error);
    return module ? Create(module, "", error) : nullptr;
}

std::unique_ptr<ClapInstance> ClapInstance::Create(std::shared_ptr<ClapModule> module,
                                                   const std::string& pluginId, std::string& error)
{
    std::string id = pluginId;
    if (id.empty())
    {
        const clap_plugin_descriptor_t* first = module->Descriptor(0);
        if (!first || !first->id)
        {
            error = module->Path() + ": the factory describes no plug-in";
            return nullptr;
        }
        id = first->id;
    }
    std::unique_ptr<ClapInstance> instance(new ClapInstance(module));
    const clap_plugin_factory_t* factory = module->PluginFactory();
    instance->plugin = factory->create_plugin(factory, &instance->hostRecord, id.c_str());
    if (!instance->plugin)
    {
        error = module->Path() + ": the factory made no plug-in \"" + id + "\"";
        return nullptr;
    }
    if (!instance->plugin->init(instance->plugin))
    {
        error = module->Path() + ": the plug-in's init failed";
        return nullptr; // the destructor destroys it
    }
    instance->initialised = true;
    const clap_plugin_t* p = instance->plugin;
    auto ext = [p](const char* name) { return p->get_extension(p, name); };
    instance->audioPorts = static_cast<const clap_plugin_audio_ports_t*>(ext(CLAP_EXT_AUDIO_PORTS));
    instance->params = static_cast<const clap_plugin_params_t*>(ext(CLAP_EXT_PARAMS));
    instance->state = static_cast<const clap_plugin_state_t*>(ext(CLAP_EXT_STATE));
    instance->latency = static_cast<const clap_plugin_latency_t*>(ext(CLAP_EXT_LATENCY));
    instance->render = static_cast<const clap_plugin_render_t*>(ext(CLAP_EXT_RENDER));
    instance->gui = static_cast<const clap_plugin_gui_t*>(ext(CLAP_EXT_GUI));
    instance->timerSupport = static_cast<const clap_plugin_timer_support_t*>(ext(CLAP_EXT_TIMER_SUPPORT));
    instance->posixFdSupport =
        static_cast<const clap_plugin_posix_fd_support_t*>(ext(CLAP_EXT_POSIX_FD_SUPPORT));
    // The final id first, as CLAP 1.2 hosts ask, then the draft a plug-in built before may answer.
    const void* presetLoad = ext(CLAP_EXT_PRESET_LOAD);
    instance->presetLoadId = presetLoad ? CLAP_EXT_PRESET_LOAD : CLAP_EXT_PRESET_LOAD_COMPAT;
    instance->presetLoad = static_cast<const clap_plugin_preset_load_t*>(
        presetLoad ? presetLoad : ext(CLAP_EXT_PRESET_LOAD_COMPAT));
    if (ext("com.tessavoryworks.no-such-extension") != nullptr)
        instance->Violate("get_extension answered an unknown id");
    return instance;
}

ClapInstance::~ClapInstance()
{
    if (plugin)
    {
        if (processing)
            RunAudio([this] { StopProcessing(); });
        if (active)
            Deactivate();
        plugin->destroy(plugin);
    }
    {
        std::lock_guard<std::mutex> guard(jobMutex);
        quitting = true;
    }
    jobChanged.notify_all();
    audioThread.join();
}

std::vector<std::string> ClapInstance::ExtensionNames() const
{
    std::vector<std::string> names;
    const std::pair<const void*, const char*> all[] = {
        {audioPorts, CLAP_EXT_AUDIO_PORTS},
        {params, CLAP_EXT_PARAMS},
        {state, CLAP_EXT_STATE},
        {latency, CLAP_EXT_LATENCY},
        {render, CLAP_EXT_RENDER},
        {gui, CLAP_EXT_GUI},
        {timerSupport, CLAP_EXT_TIMER_SUPPORT},
        {posixFdSupport, CLAP_EXT_POSIX_FD_SUPPORT},
        {presetLoad, presetLoadId},
    };
    for (const auto& [table, name] : all)
        if (table)
            names.push_back(name);
    return names;
}

bool ClapInstance::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFramesCount)
{
    RequireMain("host: activate");
    if (active)
    {
        Violate("host misuse: activate while active");
        return false;
    }
    if (!plugin->activate(plugin, sampleRate, minFrames, maxFramesCount))
        return false;
    maxFrames = maxFramesCount;
    active = true;
    return true;
}

void ClapInstance::Deactivate()
{
    RequireMain("host: deactivate");
    if (!active || processing)
    {
        Violate("host misuse: deactivate while inactive or processing");
        return;
    }
    plugin->deactivate(plugin);
    active = false;
}

bool ClapInstance::Idle()
{
    RequireMain("host: idle");
    bool ran = false;
    if (callbackPending.exchange(false))
    {
        plugin->on_main_thread(plugin);
        ran = true;
    }
    if (flushPending && !processing)
    {
        // An active plug-in is flushed on the audio thread, an inactive one on the main thread.
        flushPending = false;
        if (active)
            RunAudio([this] { Flush({}); });
        else
            Flush({});
        ran = true;
    }
    return ran;
}

void ClapInstance::FireTimersAndFds()
{
    RequireMain("host: timers");
    const std::vector<Timer> due = timers;
    for (const Timer& timer : due)
        if (timerSupport)
            timerSupport->on_timer(plugin, timer.id);
    const std::vector<int> ready = fds;
    for (int fd : ready)
        if (posixFdSupport)
            posixFdSupport->on_fd(plugin, fd, CLAP_POSIX_FD_READ);
}

bool ClapInstance::ParamInfo(uint32_t index, clap_param_info_t& info) const
{
    info = clap_param_info_t{};
    return params && params->get_info(plugin, index, &info);
}

bool ClapInstance::ParamValue(clap_id id, double& value) const
{
    return params && params->get_value(plugin, id, &value);
}

std::string ClapInstance::ParamText(clap_id id, double value) const
{
    char text[256] = {};
    if (!params || !params->value_to_text(plugin, id, value, text, sizeof text))
        return "";
    text[sizeof text - 1] = 0;
    return text;
}

bool ClapInstance::SaveState(std::vector<uint8_t>& bytes)
{
    RequireMain("host: state.save");
    bytes.clear();
    ClapOutputStream out(bytes);
    return state && state->save(plugin, &out.stream);
}

bool ClapInstance::LoadState(const std::vector<uint8_t>& bytes, uint64_t chunk)
{
    RequireMain("host: state.load");
    ClapInputStream in(bytes, chunk);
    return state && state->load(plugin, &in.stream);
}

void ClapInstance::Flush(const std::vector<clap_event_param_value_t>& in)
{
    if (!params)
        return;
    if (processing)
    {
        Violate("host misuse: flush while processing");
        return;
    }
    if (active ? !OnAudioThread() : !OnMainThread())
        Violate("host misuse: flush on the wrong thread");
    InputList list{in.data(), static_cast<uint32_t>(in.size()), {}};
    list.list.ctx = &list;
    list.list.size = InputSize;
    list.list.get = InputGet;
    outputFrames = 0; // flush events carry time 0
    lastOutputTime = 0;
    params->flush(plugin, &list.list, &outputList);
}

// ---- Audio thread -------------------------------------------------------------------------------

void ClapInstance::AudioLoop()
{
    std::unique_lock<std::mutex> lock(jobMutex);
    for (;;)
    {
        jobChanged.wait(lock, [this] { return quitting || (job && !jobDone); });
        if (quitting)
            return;
        const std::function<void()>* work = job;
        lock.unlock();
        (*work)();
        lock.lock();
        jobDone = true;
        jobChanged.notify_all();
    }
}

void ClapInstance::RunAudio(const std::function<void()>& work)
{
    std::unique_lock<std::mutex> lock(jobMutex);
    job = &work;
    jobDone = false;
    jobChanged.notify_all();
    jobChanged.wait(lock, [this] { return jobDone; });
    job = nullptr;
}

bool ClapInstance::StartProcessing()
{
    if (!OnAudioThread())
    {
        Violate("host misuse: start_processing off the audio thread");
        return false;
    }
    if (!active || processing)
    {
        Violate("host misuse: start_processing while inactive or processing");
        return false;
    }
    if (!plugin->start_processing(plugin))
        return false;
    processing = true;
    return true;
}

void ClapInstance::StopProcessing()
{
    if (!OnAudioThread())
    {
        Violate("host misuse: stop_processing off the audio thread");
        return;
    }
    if (!processing)
    {
        Violate("host misuse: stop_processing while not processing");
        return;
    }
    plugin->stop_processing(plugin);
    processing = false;
}

void ClapInstance::Reset()
{
    if (!OnAudioThread() || !active)
    {
        Violate("host misuse: reset off the audio thread or while inactive");
        return;
    }
    plugin->reset(plugin);
}

clap_process_status ClapInstance::Process(const clap_audio_buffer_t* inputs, uint32_t inputCount,
                                          clap_audio_buffer_t* outputs, uint32_t outputCount, uint32_t frames,
                                          const clap_event_param_value_t* events, uint32_t eventCount)
{
    if (!OnAudioThread() || !processing || frames == 0 || frames > maxFrames)
    {
        Violate("host misuse: process off the audio thread, while not processing or with a bad size");
        return CLAP_PROCESS_ERROR;
    }
    for (uint32_t i = 1; i < eventCount; ++i)
        if (events[i].header.time < events[i - 1].header.time)
            Violate("host misuse: input events out of time order");
    InputList list{events, eventCount, {}};
    list.list.ctx = &list;
    list.list.size = InputSize;
    list.list.get = InputGet;
    clap_process_t process{};
    process.steady_time = -1;
    process.frames_count = frames;
    process.audio_inputs = inputs;
    process.audio_outputs = outputs;
    process.audio_inputs_count = inputCount;
    process.audio_outputs_count = outputCount;
    process.in_events = &list.list;
    process.out_events = &outputList;
    outputFrames = frames;
    lastOutputTime = 0;
    inProcess = true;
    const clap_process_status status = plugin->process(plugin, &process);
    inProcess = false;
    if (status < CLAP_PROCESS_ERROR || status > CLAP_PROCESS_SLEEP)
        Violate("process returned an unknown status");
    return status;
}

// ---- Port buffers -------------------------------------------------------------------------------

void ClapPortBuffers::Build(std::vector<Port>& ports, std::vector<clap_audio_buffer_t>& buffers,
                            const ClapInstance& instance, bool isInput)
{
    const clap_plugin_audio_ports_t& audioPorts = *instance.AudioPorts();
    const uint32_t count = std::min<uint32_t>(audioPorts.count(instance.Plugin(), isInput), 64);
    ports.assign(count, Port{});
    buffers.assign(count, clap_audio_buffer_t{});
    for (uint32_t p = 0; p < count; ++p)
    {
        clap_audio_port_info_t info{};
        uint32_t channels = 0;
        if (audioPorts.get(instance.Plugin(), p, isInput, &info))
            channels = std::min<uint32_t>(info.channel_count, 64);
        if (isInput && mainInput < 0 && (info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0)
            mainInput = static_cast<int>(p);
        if (!isInput && (info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0 && mainOutput == 0)
            mainOutput = static_cast<int>(p);
        Port& port = ports[p];
        port.data32.assign(static_cast<size_t>(channels) * maxFrames, 0.0f);
        port.data64.assign(static_cast<size_t>(channels) * maxFrames, 0.0);
        for (uint32_t c = 0; c < channels; ++c)
        {
            port.channels32.push_back(port.data32.data() + static_cast<size_t>(c) * maxFrames);
            port.channels64.push_back(port.data64.data() + static_cast<size_t>(c) * maxFrames);
        }
        clap_audio_buffer_t& buffer = buffers[p];
        buffer.channel_count = channels;
        if (use64)
            buffer.data64 = port.channels64.data();
        else
            buffer.data32 = port.channels32.data();
    }
}

bool ClapPortBuffers::Prepare(const ClapInstance& instance, uint32_t frames, bool wide, std::string& error)
{
    if (!instance.AudioPorts())
    {
        error = "the plug-in has no audio-ports extension";
        return false;
    }
    use64 = wide;
    maxFrames = frames;
    mainInput = -1;
    mainOutput = 0;
    Build(inputPorts, inputs, instance, true);
    if (mainInput < 0 && !inputs.empty())
        mainInput = 0;
    Build(outputPorts, outputs, instance, false);
    if (outputs.empty() || outputs[mainOutput].channel_count == 0)
    {
        error = "the plug-in has no audio output";
        return false;
    }
    return true;
}

void ClapPortBuffers::SetInput(uint32_t channel, uint32_t frame, double value)
{
    if (mainInput < 0 || channel >= inputs[mainInput].channel_count || frame >= maxFrames)
        return;
    Port& port = inputPorts[mainInput];
    if (use64)
        port.channels64[channel][frame] = value;
    else
        port.channels32[channel][frame] = static_cast<float>(value);
}

void ClapPortBuffers::SetPortInput(uint32_t port, uint32_t channel, uint32_t frame, double value)
{
    if (port >= inputs.size() || channel >= inputs[port].channel_count || frame >= maxFrames)
        return;
    Port& p = inputPorts[port];
    if (use64)
        p.channels64[channel][frame] = value;
    else
        p.channels32[channel][frame] = static_cast<float>(value);
}

double ClapPortBuffers::Output(uint32_t channel, uint32_t frame) const
{
    if (channel >= outputs[mainOutput].channel_count || frame >= maxFrames)
        return 0.0;
    const Port& port = outputPorts[mainOutput];
    return use64 ? port.channels64[channel][frame] : port.channels32[channel][frame];
}

clap_process_status ClapPortBuffers::Process(ClapInstance& instance, uint32_t frames,
                                             const clap_event_param_value_t* events, uint32_t eventCount)
{
    return instance.Process(inputs.data(), static_cast<uint32_t>(inputs.size()), outputs.data(),
                            static_cast<uint32_t>(outputs.size()), frames, events, eventCount);
}

bool ClapInstance::PushOutput(const clap_output_events_t* list, const clap_event_header_t* event)
{
    auto* self = static_cast<ClapInstance*>(list->ctx);
    if (!event)
    {
        self->Violate("try_push of a null event");
        return false;
    }
    if (self->inProcess ? !self->OnAudioThread() : self->processing.load())
        self->Violate("try_push outside the call that handed out the queue");
    self->CheckOutputEvent(event, self->outputFrames);
    if (self->outputEvents.size() == self->outputEvents.capacity())
        return false; // full: a host may refuse
    ClapOutputEvent copy;
    copy.type = event->type;
    copy.time = event->time;
    if (event->space_id == CLAP_CORE_EVENT_SPACE_ID)
    {
        if (event->type == CLAP_EVENT_PARAM_VALUE && event->size >= sizeof(clap_event_param_value_t))
        {
            const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
            copy.paramId = value->param_id;
            copy.value = value->value;
        }
        else if ((event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                  event->type == CLAP_EVENT_PARAM_GESTURE_END) &&
                 event->size >= sizeof(clap_event_param_gesture_t))
            copy.paramId = reinterpret_cast<const clap_event_param_gesture_t*>(event)->param_id;
    }
    self->outputEvents.push_back(copy);
    return true;
}

void ClapInstance::CheckOutputEvent(const clap_event_header_t* event, uint32_t frames)
{
    if (event->size < sizeof(clap_event_header_t))
        Violate("output event smaller than its header");
    if (frames > 0 ? event->time >= frames : event->time != 0)
        Violate("output event outside the block");
    if (event->time < lastOutputTime)
        Violate("output events out of time order");
    lastOutputTime = event->time;
    if (event->space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;
    if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END)
    {
        if (event->size != sizeof(clap_event_param_gesture_t))
            Violate("gesture event of the wrong size");
        const clap_id id = reinterpret_cast<const clap_event_param_gesture_t*>(event)->param_id;
        const auto open = std::find(openGestures.begin(), openGestures.end(), id);
        if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
        {
            if (open != openGestures.end())
                Violate("gesture begin on a parameter whose gesture is open");
            else if (openGestures.size() < openGestures.capacity())
                openGestures.push_back(id);
        }
        else if (open == openGestures.end())
            Violate("gesture end without a begin");
        else
            openGestures.erase(open);
    }
    else if (event->type == CLAP_EVENT_PARAM_VALUE && event->size != sizeof(clap_event_param_value_t))
        Violate("param value event of the wrong size");
}

std::vector<ClapOutputEvent> ClapInstance::TakeOutputEvents()
{
    std::vector<ClapOutputEvent> taken = outputEvents;
    outputEvents.clear();
    return taken;
}

int ReportClapViolations(const ClapInstance& instance)
{
    for (const std::string& violation : instance.Violations())
        std::fprintf(stderr, "gravlen-host: CLAP rule broken: %s\n", violation.c_str());
    return instance.Violations().empty() ? 0 : 1;
}

} // namespace host
