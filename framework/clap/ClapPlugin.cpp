// The plug-in record's lifecycle, process and the effect's host requests.
#include "ClapPlugin.h"

#include "EffectFactory.h"
#include "ProcessingSetup.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace
{
// Parameter changes one stretch of a block takes; a block with more events is processed in
// stretches.
constexpr size_t kMaxChangesPerStretch = 1024;
constexpr clap_id kMappedIds = 4096;
// The most channels one port carries into the effect.
constexpr int32_t kMaxChannels = 8;
// How long input and output must have been digital silence before process tells the host it may
// stop calling: long enough for every follower and smoother of the effect to have reached its
// resting value, so that skipped silent blocks change nothing that is heard later.
constexpr double kSilenceSecondsBeforeSleep = 10.0;

template <class T>
const T* HostExtension(const clap_host_t* host, const char* id, const char* compatId = nullptr)
{
    if (!host || !host->get_extension)
        return nullptr;
    const void* table = host->get_extension(host, id);
    if (!table && compatId)
        table = host->get_extension(host, compatId); // a host built on the draft
    return static_cast<const T*>(table);
}
} // namespace

ClapPlugin* ClapPlugin::Create(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor)
{
    IEffectBase* effect = nullptr;
    try
    {
        std::lock_guard<std::mutex> guard(EffectCreationLock()); // creation is serialised in every format
        effect = CreateEffectForHost();
        if (!effect)
            return nullptr;
        return new ClapPlugin(host, descriptor, effect);
    }
    catch (...)
    {
        delete effect;
        return nullptr;
    }
}

ClapPlugin::ClapPlugin(const clap_host_t* owner, const clap_plugin_descriptor_t* descriptor, IEffectBase* fx)
    : host(owner), description(fx->Description()), effect(fx)
{
    changes.resize(kMaxChangesPerStretch);
    passedValues.assign(static_cast<size_t>(std::max(description.parameterCount, 0)),
                        std::numeric_limits<double>::quiet_NaN());
    // Each id's index, for the ids up to the largest one when they are few (they equal the indexes
    // today); -1 for an id no row has.
    clap_id largest = 0;
    for (int32_t i = 0; i < description.parameterCount; ++i)
        largest = std::max(largest, description.parameters[i].id);
    if (description.parameterCount > 0 && largest < kMappedIds)
    {
        idIndexes.assign(static_cast<size_t>(largest) + 1, -1);
        for (int32_t i = description.parameterCount - 1; i >= 0; --i)
            idIndexes[description.parameters[i].id] = i;
    }
    record.desc = descriptor;
    record.plugin_data = this;
    record.init = [](const clap_plugin_t* p) { return From(p)->Init(); };
    record.destroy = [](const clap_plugin_t* p) { delete From(p); };
    record.activate = [](const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    { return From(p)->Activate(rate, minFrames, maxFrames); };
    record.deactivate = [](const clap_plugin_t* p) { From(p)->Deactivate(); };
    record.start_processing = [](const clap_plugin_t* p) { return From(p)->StartProcessing(); };
    record.stop_processing = [](const clap_plugin_t* p) { From(p)->StopProcessing(); };
    record.reset = [](const clap_plugin_t* p) { From(p)->Reset(); };
    record.process = [](const clap_plugin_t* p, const clap_process_t* process)
    { return From(p)->Process(process); };
    record.get_extension = [](const clap_plugin_t* p, const char* id) { return From(p)->Extension(id); };
    record.on_main_thread = [](const clap_plugin_t* p) { From(p)->OnMainThread(); };
    effect->SetHost(this);
}

ClapPlugin::~ClapPlugin()
{
    CloseEditorWindow(); // a host that destroys the plug-in with its gui still up
    effect.reset();      // before the host side it reports to goes
}

ClapPlugin* ClapPlugin::From(const clap_plugin_t* plugin)
{
    return static_cast<ClapPlugin*>(plugin->plugin_data);
}

// ---- Thread rules -------------------------------------------------------------------------------

bool ClapPlugin::OnMainThreadNow() const
{
    if (hostThreadCheck)
        return hostThreadCheck->is_main_thread(host);
    return std::this_thread::get_id() == mainThread;
}

// Debug builds only: in a release build process makes no host call but the event queues. A
// main-thread function called on another thread is counted but not stopped for: the plug-in lock
// serialises it with the main thread, and the host calls it leads to wait for on_main_thread.
void ClapPlugin::ExpectMainThread() const
{
#if !defined(NDEBUG)
    if (hostThreadCheck && !hostThreadCheck->is_main_thread(host))
        const_cast<std::atomic<int32_t>&>(threadFaults).fetch_add(1, std::memory_order_relaxed);
#endif
}

void ClapPlugin::ExpectAudioThread() const
{
#if !defined(NDEBUG)
    if (hostThreadCheck && !hostThreadCheck->is_audio_thread(host))
    {
        const_cast<std::atomic<int32_t>&>(threadFaults).fetch_add(1, std::memory_order_relaxed);
        assert(!"an audio-thread function of the plug-in was called off the audio thread");
    }
#endif
}

// ---- Lifecycle ----------------------------------------------------------------------------------

bool ClapPlugin::Init()
{
    mainThread = std::this_thread::get_id();
    hostThreadCheck = HostExtension<clap_host_thread_check_t>(host, CLAP_EXT_THREAD_CHECK);
    if (hostThreadCheck && (!hostThreadCheck->is_main_thread || !hostThreadCheck->is_audio_thread))
        hostThreadCheck = nullptr;
    ExpectMainThread();
    hostParams = HostExtension<clap_host_params_t>(host, CLAP_EXT_PARAMS);
    hostPresetLoad =
        HostExtension<clap_host_preset_load_t>(host, CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT);
    if (hostPresetLoad && (!hostPresetLoad->on_error || !hostPresetLoad->loaded))
        hostPresetLoad = nullptr;
    hostState = HostExtension<clap_host_state_t>(host, CLAP_EXT_STATE);
    hostTimers = HostExtension<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
    if (hostTimers && (!hostTimers->register_timer || !hostTimers->unregister_timer))
        hostTimers = nullptr;
    hostGui = HostExtension<clap_host_gui_t>(host, CLAP_EXT_GUI);
    if (hostGui && !hostGui->request_resize)
        hostGui = nullptr;
    hostFds = HostExtension<clap_host_posix_fd_support_t>(host, CLAP_EXT_POSIX_FD_SUPPORT);
    if (hostFds && (!hostFds->register_fd || !hostFds->unregister_fd))
        hostFds = nullptr;
    try
    {
        // The order a VST 2 host opens a plug-in in, so every format starts from the same state.
        effect->ConnectInputs(0, effect->InputCount(), true);
        effect->ConnectOutputs(0, effect->OutputCount(), true);
        effect->NotifyAllParameters();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool ClapPlugin::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    ExpectMainThread();
    if (active)
        return false;
    try
    {
        if (!SetUpProcessing(*effect, sampleRate, minFrames, maxFrames))
            return false;
        effect->ActivationChanged(true);
    }
    catch (...)
    {
        return false;
    }
    framesBeforeSleep = static_cast<uint64_t>(sampleRate * kSilenceSecondsBeforeSleep);
    silentFrames = 0;
    active = true;
    return true;
}

void ClapPlugin::Deactivate()
{
    ExpectMainThread();
    if (!active)
        return;
    active = false;
    effect->ActivationChanged(false);
    effect->Reset();
}

bool ClapPlugin::StartProcessing()
{
    ExpectAudioThread();
    if (!active)
        return false;
    silentFrames = 0;
    processing = true;
    return true;
}

void ClapPlugin::StopProcessing()
{
    ExpectAudioThread();
    processing = false;
    // The editor's events that came too late for the last block go out through a flush, which
    // the main thread asks for (the audio thread may not).
    if (!editorEvents.Empty())
    {
        flushWanted = true;
        host->request_callback(host);
    }
}

void ClapPlugin::Reset()
{
    // The effect keeps no buffers or voices to clear: its followers and smoothers glide on, as
    // they do when a VST 2 host suspends and resumes it.
    ExpectAudioThread();
    silentFrames = 0;
}

void ClapPlugin::OnMainThread()
{
    ExpectMainThread();
    if (flushWanted.exchange(false) && hostParams)
        hostParams->request_flush(host);
    if (rescanWanted.exchange(false) && hostParams)
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
    std::vector<PresetReport> reports;
    {
        std::lock_guard<std::mutex> guard(presetReportsMutex);
        reports.swap(presetReports);
    }
    for (const PresetReport& report : reports)
        SendPresetReport(report);
}

// ---- Process ------------------------------------------------------------------------------------

// The next stretch of the host's events as changes, from next on: at most kMaxChangesPerStretch,
// each at lastTime - start, where lastTime follows the events' times. Everything the loop needs
// is in locals the host's calls cannot change, so a flat lane's event costs its get, the header's
// checks, its parameter's index and one comparison.
size_t ClapPlugin::ReadChanges(const clap_input_events_t* in, uint32_t eventCount, uint32_t& next,
                               uint32_t start, uint32_t lastFrame, uint32_t& lastTime)
{
    const clap_event_header_t* (*const get)(const clap_input_events_t*, uint32_t) = in ? in->get : nullptr;
    const int32_t* const indexes = idIndexes.data();
    const clap_id mapped = static_cast<clap_id>(idIndexes.size());
    double* const passed = passedValues.data();
    ParameterChange* const stretch = changes.data();
    uint32_t cursor = next;
    uint32_t time = lastTime;
    size_t count = 0;
    while (cursor < eventCount)
    {
        const clap_event_header_t* header = get(in, cursor++);
        if (!header || header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE ||
            header->size < sizeof(clap_event_param_value_t))
            continue;
        const auto* event = reinterpret_cast<const clap_event_param_value_t*>(header);
        const clap_id id = event->param_id;
        const int32_t index = id < mapped ? indexes[id] : IndexOfId(id);
        if (index < 0)
            continue;
        const double value = event->value;
        // A host's time outside the block or out of order is taken at the nearest frame it may
        // mean (as std::clamp, whose references would keep the time out of a register).
        const uint32_t at = header->time < time ? time : (lastFrame < header->time ? lastFrame : header->time);
        // An event that repeats the last value passed on for its parameter in this block sets
        // what that change set, and would only be passed over by the effect (it splits nothing):
        // it is dropped here (its time still orders the later ones), leaving room for real
        // changes. Only finite values are passed on, so a repeat is finite; an event with another
        // value does not count at all. (An index is a row of the table, and there is a passed
        // value per row.)
        if (value == passed[index])
        {
            time = at;
            continue;
        }
        if (!std::isfinite(value))
            continue;
        time = at;
        passed[index] = value;
        stretch[count++] = {static_cast<int32_t>(time - start), index, value};
        if (count == kMaxChangesPerStretch)
            break;
    }
    next = cursor;
    lastTime = time;
    return count;
}

template <class Sample>
void ClapPlugin::ProcessWithEvents(Sample** inputs, Sample** outputs, Sample* const (&key)[2],
                                   uint32_t frames, const clap_input_events_t* in)
{
    const uint32_t eventCount = in && in->size ? in->size(in) : 0;
    uint32_t next = 0;
    uint32_t start = 0;
    const int32_t inputCount = effect->InputCount();
    const int32_t outputCount = effect->OutputCount();
    Sample* pieceInputs[kMaxChannels] = {};
    Sample* pieceOutputs[kMaxChannels] = {};
    Sample* pieceKey[2] = {};
    std::fill(passedValues.begin(), passedValues.end(), std::numeric_limits<double>::quiet_NaN());
    ParameterChange* const stretch = changes.data();
    const uint32_t lastFrame = frames > 0 ? frames - 1 : 0;
    // Stretches of at most kMaxChangesPerStretch changes: one in the usual block.
    do
    {
        uint32_t lastTime = start;
        const size_t count = ReadChanges(in, eventCount, next, start, lastFrame, lastTime);
        uint32_t end = frames;
        if (next < eventCount)
        {
            const clap_event_header_t* header = in->get(in, next);
            end = std::clamp(header ? header->time : frames, std::max(start, lastTime), frames);
        }
        for (int32_t c = 0; c < inputCount && c < kMaxChannels; ++c)
            pieceInputs[c] = inputs[c] + start;
        // A missing key channel stays null: the base gives the effect silence there.
        for (int c = 0; c < 2; ++c)
            pieceKey[c] = key[c] ? key[c] + start : nullptr;
        for (int32_t c = 0; c < outputCount && c < kMaxChannels; ++c)
            pieceOutputs[c] = outputs[c] + start;
        if (end == start)
        {
            // A full stretch of changes at one frame: no frames to carry them, so they go to the
            // pending slots directly, which is what the block path does with them too.
            for (size_t k = 0; k < count; ++k)
                effect->SetParameterValueFromHost(stretch[k].index, stretch[k].value);
        }
        else if constexpr (sizeof(Sample) == sizeof(float))
            effect->ProcessFloatBlock(pieceInputs, pieceOutputs, static_cast<int32_t>(end - start), false,
                                      stretch, static_cast<int32_t>(count), pieceKey);
        else
            effect->ProcessDoubleBlock(pieceInputs, pieceOutputs, static_cast<int32_t>(end - start),
                                       stretch, static_cast<int32_t>(count), pieceKey);
        start = end;
    } while (next < eventCount || start < frames);
}

namespace
{
template <class Sample> bool AllZero(const Sample* samples, uint32_t frames)
{
    // Eight at a time with no early exit inside a group: the compiler turns the group into a
    // few vector compares, and a sounding block still stops within its first group.
    uint32_t j = 0;
    for (; j + 8 <= frames; j += 8)
    {
        bool zero = true;
        for (uint32_t k = 0; k < 8; ++k)
            zero &= samples[j + k] == Sample(0);
        if (!zero)
            return false;
    }
    for (; j < frames; ++j)
        if (samples[j] != Sample(0))
            return false;
    return true;
}

bool IsSilent(const clap_audio_buffer_t& buffer, uint32_t frames)
{
    // A port without arrays of either type (a key the host leaves out) is read as silence.
    if (!buffer.data32 && !buffer.data64)
        return true;
    for (uint32_t c = 0; c < buffer.channel_count; ++c)
    {
        const bool zero = buffer.data32 ? !buffer.data32[c] || AllZero(buffer.data32[c], frames)
                                        : !buffer.data64[c] || AllZero(buffer.data64[c], frames);
        if (!zero)
            return false;
    }
    return true;
}

template <class Sample> bool AllPresent(Sample* const* channels, uint32_t count)
{
    return std::all_of(channels, channels + count, [](const Sample* p) { return p != nullptr; });
}

// The key's two channels from the side-chain port, in the main port's sample type: a mono key on
// both sides; null for a port the host leaves out or gives no buffers of that type.
template <class Sample>
void KeyChannels(const clap_process_t& process, Sample* (&key)[2],
                 Sample** (*channelsOf)(const clap_audio_buffer_t&))
{
    key[0] = key[1] = nullptr;
    if (process.audio_inputs_count < 2)
        return;
    const clap_audio_buffer_t& port = process.audio_inputs[1];
    Sample** channels = channelsOf(port);
    if (port.channel_count < 1 || !channels ||
        !AllPresent(channels, std::min<uint32_t>(port.channel_count, 2)))
        return;
    key[0] = channels[0];
    key[1] = channels[port.channel_count >= 2 ? 1 : 0];
}

float** Data32(const clap_audio_buffer_t& buffer)
{
    return buffer.data32;
}

double** Data64(const clap_audio_buffer_t& buffer)
{
    return buffer.data64;
}
} // namespace

clap_process_status ClapPlugin::Process(const clap_process_t* process)
{
    ExpectAudioThread();
    if (!process || !processing)
        return CLAP_PROCESS_ERROR;
    transport = process->transport;
    PushEditorEvents(process->out_events);
    const uint32_t frames = process->frames_count;
    const int32_t channels = std::min(effect->OutputCount(), kMaxChannels);
    // One stereo port each way; anything else the host hands in is a layout it was never offered.
    if (process->audio_inputs_count < 1 || process->audio_outputs_count < 1 || !process->audio_inputs ||
        !process->audio_outputs)
        return CLAP_PROCESS_ERROR;
    const clap_audio_buffer_t& in = process->audio_inputs[0];
    const clap_audio_buffer_t& out = process->audio_outputs[0];
    if (static_cast<int32_t>(in.channel_count) != channels ||
        static_cast<int32_t>(out.channel_count) != channels)
        return CLAP_PROCESS_ERROR;
    const bool use32 = in.data32 && out.data32 && AllPresent(in.data32, in.channel_count) &&
                       AllPresent(out.data32, out.channel_count);
    const bool use64 = !use32 && in.data64 && out.data64 && AllPresent(in.data64, in.channel_count) &&
                       AllPresent(out.data64, out.channel_count);
    if (!use32 && !use64)
        return CLAP_PROCESS_ERROR;
    // Read before processing: the host may process in place. A sounding key keeps the plug-in
    // awake: the detector follows it even while the main input is silent.
    // The key is looked at only when the main input is silent: a sounding input decides alone.
    const bool keyed = effect->SideChainInputCount() >= 2;
    const bool inputSilent = IsSilent(in, frames) && (!keyed || process->audio_inputs_count < 2 ||
                                                      IsSilent(process->audio_inputs[1], frames));
    if (use32)
    {
        float* key[2];
        KeyChannels(*process, key, Data32);
        ProcessWithEvents(in.data32, out.data32, key, frames, process->in_events);
    }
    else
    {
        double* key[2];
        KeyChannels(*process, key, Data64);
        ProcessWithEvents(in.data64, out.data64, key, frames, process->in_events);
    }
    transport = nullptr;

    if (!inputSilent || !IsSilent(out, frames))
    {
        silentFrames = 0;
        return CLAP_PROCESS_CONTINUE;
    }
    silentFrames += frames;
    return silentFrames >= framesBeforeSleep ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_CONTINUE;
}

// ---- Editor events to the host ------------------------------------------------------------------

void ClapPlugin::PushEditorEvents(const clap_output_events_t* out)
{
    if (!out || !out->try_push)
        return;
    ClapOutgoingEvent event{};
    while (editorEvents.Peek(event))
    {
        bool pushed = false;
        if (event.type == CLAP_EVENT_PARAM_VALUE)
        {
            clap_event_param_value_t value{};
            value.header = {sizeof value, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            value.param_id = event.paramId;
            value.note_id = -1;
            value.port_index = value.channel = value.key = -1;
            value.value = event.value;
            pushed = out->try_push(out, &value.header);
        }
        else
        {
            clap_event_param_gesture_t gesture{};
            gesture.header = {sizeof gesture, 0, CLAP_CORE_EVENT_SPACE_ID, event.type, 0};
            gesture.param_id = event.paramId;
            pushed = out->try_push(out, &gesture.header);
        }
        if (!pushed)
            return; // the host's queue is full: the rest goes with the next block
        editorEvents.Pop();
    }
}

void ClapPlugin::RequestFlushOrCallback()
{
    if (processing.load())
        return; // the next block takes them
    if (!hostParams)
        return;
    if (OnMainThreadNow())
        hostParams->request_flush(host);
    else
    {
        flushWanted = true;
        host->request_callback(host);
    }
}

void ClapPlugin::BeginEdit(int32_t index)
{
    if (const ParameterDescription* row =
            index >= 0 && index < description.parameterCount ? &description.parameters[index] : nullptr)
        editorEvents.Push({CLAP_EVENT_PARAM_GESTURE_BEGIN, row->id, 0.0});
    RequestFlushOrCallback();
}

void ClapPlugin::EndEdit(int32_t index)
{
    if (index >= 0 && index < description.parameterCount)
        editorEvents.Push({CLAP_EVENT_PARAM_GESTURE_END, description.parameters[index].id, 0.0});
    RequestFlushOrCallback();
}

void ClapPlugin::Automate(int32_t index, double normalized)
{
    const IEffectParam* param = effect->ParamAt(index);
    if (!param || index >= description.parameterCount)
        return;
    editorEvents.Push(
        {CLAP_EVENT_PARAM_VALUE, description.parameters[index].id, param->FromNormalized(normalized)});
    RequestFlushOrCallback();
}

// params.rescan is a main-thread call: from any other thread (a host loading a state on a worker
// thread, the editor's thread) it waits for on_main_thread.
void ClapPlugin::TellHostValuesChanged()
{
    if (!hostParams)
        return;
    if (OnMainThreadNow())
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
    else
    {
        rescanWanted = true;
        host->request_callback(host);
    }
}

void ClapPlugin::UpdateDisplay()
{
    TellHostValuesChanged();
}

// preset-load's answers are main-thread calls too; off it they are kept, with copies of the
// host's texts, until on_main_thread.
void ClapPlugin::ReportPreset(bool loaded, uint32_t kind, const char* location, const char* loadKey,
                              const char* error)
{
    if (!hostPresetLoad)
        return;
    PresetReport report{loaded,
                        kind,
                        location != nullptr,
                        location ? location : "",
                        loadKey ? loadKey : "",
                        error ? error : ""};
    if (OnMainThreadNow())
    {
        SendPresetReport(report);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(presetReportsMutex);
        presetReports.push_back(std::move(report));
    }
    host->request_callback(host);
}

void ClapPlugin::SendPresetReport(const PresetReport& report)
{
    const char* location = report.hasLocation ? report.location.c_str() : nullptr;
    if (report.loaded)
        hostPresetLoad->loaded(host, report.kind, location, report.loadKey.c_str());
    else
        hostPresetLoad->on_error(host, report.kind, location, report.loadKey.c_str(), 0,
                                 report.error.c_str());
}

// ---- Time ---------------------------------------------------------------------------------------

int32_t ClapPlugin::SamplePosition()
{
    if (!transport || (transport->flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) == 0)
        return 0;
    const double seconds = static_cast<double>(transport->song_pos_seconds) / CLAP_SECTIME_FACTOR;
    const double frames = seconds * effect->SampleRate() + 0.5;
    return frames >= 0.0 && frames < INT32_MAX ? static_cast<int32_t>(frames) : 0;
}

double ClapPlugin::Tempo()
{
    return transport && (transport->flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 ? transport->tempo : 0.0;
}

void ClapPlugin::TimeSignature(int32_t* numerator, int32_t* denominator)
{
    const bool known = transport && (transport->flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0;
    if (numerator)
        *numerator = known ? transport->tsig_num : 0;
    if (denominator)
        *denominator = known ? transport->tsig_denom : 0;
}

void ClapPlugin::TransportState(TransportInfo* info)
{
    if (!info)
        return;
    *info = TransportInfo{};
    if (!transport)
        return;
    info->tempo = Tempo();
    info->samplePosition = SamplePosition();
    if ((transport->flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        info->ppqPosition = static_cast<double>(transport->song_pos_beats) / CLAP_BEATTIME_FACTOR;
        info->lastBar = static_cast<double>(transport->bar_start) / CLAP_BEATTIME_FACTOR;
        info->cycleStart = static_cast<double>(transport->loop_start_beats) / CLAP_BEATTIME_FACTOR;
        info->cycleEnd = static_cast<double>(transport->loop_end_beats) / CLAP_BEATTIME_FACTOR;
    }
    TimeSignature(&info->numerator, &info->denominator);
    info->running = (transport->flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    info->looping = (transport->flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0;
}

// ---- audio-ports, render ------------------------------------------------------------------------

// The main port each way, and an input port for the side chain's key (not main).
uint32_t ClapPlugin::AudioPortCount(bool isInput) const
{
    if (isInput)
        return (effect->InputCount() > 0 ? 1 : 0) + (effect->SideChainInputCount() > 0 ? 1 : 0);
    return effect->OutputCount() > 0 ? 1 : 0;
}

bool ClapPlugin::AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const
{
    ExpectMainThread();
    if (!info || index >= AudioPortCount(isInput))
        return false;
    *info = clap_audio_port_info_t{};
    if (isInput && index == 1)
    {
        info->id = 1;
        std::snprintf(info->name, sizeof info->name, "%s", "Side Chain");
        info->flags = CLAP_AUDIO_PORT_SUPPORTS_64BITS;
        info->channel_count = static_cast<uint32_t>(effect->SideChainInputCount());
        info->port_type = info->channel_count == 2 ? CLAP_PORT_STEREO
                                                   : (info->channel_count == 1 ? CLAP_PORT_MONO : nullptr);
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    }
    info->id = 0;
    std::snprintf(info->name, sizeof info->name, "%s", isInput ? "Main In" : "Main Out");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
    info->channel_count = static_cast<uint32_t>(isInput ? effect->InputCount() : effect->OutputCount());
    info->port_type =
        info->channel_count == 2 ? CLAP_PORT_STEREO : (info->channel_count == 1 ? CLAP_PORT_MONO : nullptr);
    info->in_place_pair = 0;
    return true;
}

bool ClapPlugin::SetRenderMode(clap_plugin_render_mode mode)
{
    ExpectMainThread();
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
        return false;
    offline = mode == CLAP_RENDER_OFFLINE;
    return true;
}
