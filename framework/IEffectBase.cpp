#include "IEffectBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace
{
void CopyName(char (&to)[kEffectNameSize], const char* from)
{
    std::snprintf(to, sizeof to, "%s", from ? from : "");
}
} // namespace

// Runs inside the entry point (under the process-wide creation lock) before any host thread can
// reach the object. Allocation failures leave shorter lists instead of throwing into the host.
IEffectBase::IEffectBase(int32_t paramCount, const char* channelText, int32_t presetCount,
                         const char* effectName, const char* productName, const char* makerName,
                         int32_t version, int32_t uniqueId, int32_t makerId, bool doesStateChunks,
                         bool isInstrument, bool doesMidi, int32_t sideChainChannels)
    : uniqueId(uniqueId), makerId(makerId), version(version), doesStateChunks(doesStateChunks),
      isInstrument(isInstrument), doesMidi(doesMidi)
{
    for (int32_t i = 0; i < paramCount; ++i)
    {
        auto* param = new (std::nothrow) IEffectParam();
        if (!param || !params.Add(param))
        {
            delete param;
            break;
        }
    }
    for (int32_t i = 0; i < presetCount; ++i)
    {
        auto* preset = new (std::nothrow) IEffectPreset();
        if (!preset || !presets.Add(preset))
        {
            delete preset;
            break;
        }
    }

    handOver.reset(new (std::nothrow) ParameterHandOver(params));
    const auto paramSlots = static_cast<size_t>(params.Count());
    takenNormalized.reset(new (std::nothrow) double[paramSlots]);
    takenReal.reset(new (std::nothrow) double[paramSlots]);
    if (!takenNormalized || !takenReal)
        handOver.reset(); // without them no set could be kept: sets then apply only under the lock
    pluginLock.SetListener(this);

    CopyName(this->effectName, effectName);
    CopyName(this->productName, productName);
    CopyName(this->makerName, makerName);

    const auto [maxInputs, maxOutputs] = ParseChannelConfigs(channelText ? channelText : "");
    CreateChannels(maxInputs, maxOutputs);
    sideChain = std::make_unique<SideChainInputs>(sideChainChannels);
}

IEffectBase::IEffectBase(const EffectDescription& described, const char* channelText, int32_t presetCount,
                         bool doesStateChunks, bool isInstrument, bool doesMidi)
    : IEffectBase(described.parameterCount, channelText, presetCount, described.name, "", described.vendor,
                  described.versionPacked, described.vst2UniqueId, described.vst2MakerId, doesStateChunks,
                  isInstrument, doesMidi, described.sideChainChannels)
{
    description = &described;
    DefineParameters(described.parameters, described.parameterCount);
    if (described.meters && described.meterCount > 0)
    {
        MeterKind kinds[kMaxMeterOutputs] = {};
        const int32_t meters = std::min(described.meterCount, kMaxMeterOutputs);
        for (int32_t i = 0; i < meters; ++i)
            kinds[i] = described.meters[i].kind;
        meterFeed.reset(new (std::nothrow) MeterFeed(kinds, meters));
        if (meterFeed && !meterFeed->Ready())
            meterFeed.reset();
    }
}

void IEffectBase::MeasuredMeters(const double* values, int32_t frames)
{
    if (!meterFeed || frames <= 0)
        return;
    const int32_t count = meterFeed->Count();
    if (blockMeterFrames == 0)
        for (int32_t i = 0; i < count; ++i)
            blockMeters[i] = values[i];
    else
        for (int32_t i = 0; i < count; ++i)
            blockMeters[i] = CombineMeter(meterFeed->Kind(i), blockMeters[i], values[i]);
    blockMeterFrames += frames;
    if (!insideBlock || blockMeterFrames >= kMeterWindowFrames)
        PublishBlockMeters();
}

void IEffectBase::PublishBlockMeters()
{
    if (!meterFeed || blockMeterFrames == 0)
        return;
    meterFeed->Publish(blockMeters, blockMeterFrames);
    blockMeterFrames = 0;
}

void IEffectBase::DefineParameters(const ParameterDescription* rows, int32_t count)
{
    const int32_t n = rows ? std::min(count, ParamCount()) : 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const ParameterDescription& row = rows[i];
        IEffectParam* param = ParamAt(i);
        if (row.kind == ParamKind::Bool && row.valueTexts)
            param->DefineBool(row.name, row.defaultValue >= 0.5, row.unit, row.valueTexts[0],
                              row.valueTexts[1]);
        else if (row.kind == ParamKind::Bool)
            param->DefineBool(row.name, row.defaultValue >= 0.5, row.unit);
        else
            param->DefineDouble(row.name, row.defaultValue, row.minValue, row.maxValue, row.step, row.unit,
                                row.shape);
        if ((row.flags & kParameterIsBypass) != 0)
            SetBypassParameter(i);
    }
}

// Channel text: pairs "inputs-outputs" separated by spaces. Each space starts a new pair, so two
// spaces in a row give two configurations; a pair that does not scan keeps 0 where it failed.
std::pair<int32_t, int32_t> IEffectBase::ParseChannelConfigs(const char* text)
{
    int32_t maxInputs = 0;
    int32_t maxOutputs = 0;
    const char* place = text;
    for (;;)
    {
        int inputs = 0;
        int outputs = 0;
        if (std::sscanf(place, "%d-%d", &inputs, &outputs) < 1)
            inputs = 0;
        maxInputs = std::max(maxInputs, static_cast<int32_t>(inputs));
        maxOutputs = std::max(maxOutputs, static_cast<int32_t>(outputs));
        auto* config = new (std::nothrow) ChannelConfig{inputs, outputs};
        if (!config || !channelConfigs.Add(config))
            delete config;
        place = std::strchr(place, ' ');
        if (!place)
            break;
        ++place;
    }
    return {maxInputs, maxOutputs};
}

void IEffectBase::CreateChannels(int32_t inputs, int32_t outputs)
{
    constexpr auto kPointerSize = static_cast<int32_t>(sizeof(double*));
    inputPointers.ResizeZeroed(inputs * kPointerSize);
    outputPointers.ResizeZeroed(outputs * kPointerSize);
    // Every channel refers to its own pointer entry for the plug-in's life: the pointer arrays
    // are never resized after this.
    auto** inputEntries = static_cast<double**>(inputPointers.Data());
    auto** outputEntries = static_cast<double**>(outputPointers.Data());
    const int32_t inputEntryCount = inputPointers.Size() / kPointerSize;
    const int32_t outputEntryCount = outputPointers.Size() / kPointerSize;

    for (int32_t i = 0; i < inputEntryCount; ++i)
    {
        auto* channel = new (std::nothrow) InputChannel();
        if (!channel || !inputChannels.Add(channel))
        {
            delete channel;
            break;
        }
        channel->source = &inputEntries[i];
    }
    for (int32_t i = 0; i < outputEntryCount; ++i)
    {
        auto* channel = new (std::nothrow) OutputChannel();
        if (!channel || !outputChannels.Add(channel))
        {
            delete channel;
            break;
        }
        channel->destination = &outputEntries[i];
    }
    UpdateBufferFrames();
}

IEffectBase::~IEffectBase()
{
    delete editor;
    editor = nullptr;
    params.Empty(true);
    presets.Empty(true);
    inputChannels.Empty(true);
    outputChannels.Empty(true);
    channelConfigs.Empty(true);
    inputPointers.Resize(0, true);
    outputPointers.Resize(0, true);
}

void IEffectBase::Reset()
{
    PluginLockGuard guard(pluginLock);
}

void IEffectBase::ParameterChanged(int32_t index)
{
    (void)index;
    PluginLockGuard guard(pluginLock);
    MarkParameterChanged();
}

void IEffectBase::ActivationChanged(bool active)
{
    PluginLockGuard guard(pluginLock);
    if (active)
        activations.fetch_add(1, std::memory_order_release);
}

bool IEffectBase::TakeActivation()
{
    const uint32_t count = activations.load(std::memory_order_acquire);
    if (count == activationsTaken)
        return false;
    activationsTaken = count;
    return true;
}

void IEffectBase::SetHostBypass(bool on)
{
    PluginLockGuard guard(pluginLock);
    if (hostBypassed.exchange(on, std::memory_order_relaxed) != on)
        HostBypassChanged();
}

void IEffectBase::HandleMidiMessage(const MidiMessage& message)
{
    SendMidiMessage(message);
}

bool IEffectBase::MidiNoteName(int32_t note, char* text)
{
    (void)note;
    if (text)
        text[0] = 0;
    return false;
}

// One publication for the whole announcement.
void IEffectBase::NotifyAllParameters()
{
    StateLoad publishOnce(*this);
    const int32_t count = ParamCount();
    for (int32_t i = 0; i < count; ++i)
        ParameterChanged(i);
}

void IEffectBase::SetParameterFromEditor(int32_t index, double normalized)
{
    StateLoad publishOnce(*this);
    IEffectParam* param = ParamAt(index);
    if (!param)
        return;
    normalized = IEffectParam::LimitNormalized(normalized); // the host hears what was stored
    param->SetFromNormalized(normalized);
    ReportParameterChange(index, normalized);
    ParameterChanged(index);
}

bool IEffectBase::OnAudioThread() const
{
    return audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void IEffectBase::SetParameterFromHost(int32_t index, double normalized)
{
    // A NaN or infinity would survive the range limit of some mappings and reach the engine.
    if (!std::isfinite(normalized) || !ParamAt(index))
        return;
    // Limited here too, so the controls never hold a value the parameter cannot take.
    normalized = IEffectParam::LimitNormalized(normalized);
    if (!handOver)
        return; // out of memory at construction: nothing can be kept without waiting
    handOver->LeaveNormalized(index, normalized);
    if (!OnAudioThread())
        ApplyHostParameterChanges();
}

void IEffectBase::SetParameterValueFromHost(int32_t index, double value)
{
    if (LeaveValue(index, value) && !OnAudioThread())
        ApplyHostParameterChanges();
}

bool IEffectBase::LeaveValue(int32_t index, double value)
{
    if (!std::isfinite(value) || !ParamAt(index) || !handOver)
        return false;
    handOver->LeaveValue(index, value);
    return true;
}

double IEffectBase::HostParameterValue(int32_t index) const
{
    const IEffectParam* param = ParamAt(index);
    if (!param)
        return 0.0;
    return handOver ? handOver->HostNormalized(index) : param->NormalizedValue();
}

void IEffectBase::AnnounceParameterFromHost(int32_t index)
{
    if (ParamAt(index) && handOver)
        handOver->Announce(index);
}

// Taking the lock runs what is pending, this caller's sets included; when another thread holds
// it, that thread does when it lets go.
void IEffectBase::ApplyHostParameterChanges()
{
    if (!pluginLock.TryLockQuietly())
        return;
    struct Release
    {
        PluginLock& lock;
        ~Release() { lock.Unlock(); }
    } release{pluginLock};
    // Taken again by a thread that already held it: the taking ran nothing, so run it here.
    if (HasPendingWork())
        RunPendingWork();
}

void IEffectBase::FollowHostParameterChanges()
{
    if (HasPendingWork() && pluginLock.TryLock())
        pluginLock.Unlock();
}

bool IEffectBase::HasPendingWork() const
{
    return handOver && handOver->HasWork();
}

// Under the plug-in lock, on whichever ordinary thread holds it (never the audio thread, which
// only leaves sets): the editor's controls, the parameters and ParameterChanged, then one
// publication for all of it; only then are the slots emptied, so the audio side, which lays the
// slots over the published state, never misses a value in between. Nothing here allocates or
// calls the host.
void IEffectBase::RunPendingWork()
{
    handOver->BeginWork();
    const int32_t count = ParamCount();
    {
        StateLoad publishOnce(*this);
        if (handOver->AnyAnnouncement())
            for (int32_t i = 0; i < count; ++i)
                if (handOver->TakeAnnouncement(i))
                {
                    if (editor)
                        editor->SetParameterFromPlugin(i, ParamAt(i)->Value(), false);
                    ParameterChanged(i);
                }
        handOver->TakePending(takenNormalized.get(), takenReal.get());
        for (int32_t i = 0; i < count; ++i)
        {
            if (!std::isnan(takenReal[i]))
                ApplyHostValue(i, takenReal[i]);
            if (!std::isnan(takenNormalized[i]))
                ApplyHostSet(i, takenNormalized[i]);
        }
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (!std::isnan(takenReal[i]))
            handOver->ClearReal(i, takenReal[i]);
        if (!std::isnan(takenNormalized[i]))
            handOver->ClearNormalized(i, takenNormalized[i]);
    }
}

void IEffectBase::ApplyHostValue(int32_t index, double value)
{
    IEffectParam* param = ParamAt(index);
    const double limited = param->LimitValue(value);
    if (editor)
        editor->SetParameterFromPlugin(index, limited, false);
    param->SetValue(limited);
    ParameterChanged(index);
}

void IEffectBase::ApplyHostSet(int32_t index, double normalized)
{
    if (editor)
        editor->SetParameterFromPlugin(index, normalized, true);
    ParamAt(index)->SetFromNormalized(normalized);
    ParameterChanged(index);
}

void IEffectBase::MarkParameterChanged()
{
    PluginLockGuard guard(pluginLock);
    if (stateLoadDepth == 0 && handOver)
        handOver->Publish();
}

bool IEffectBase::ReadParameterSnapshot(double* values, int32_t count, uint64_t* version)
{
    if (!handOver)
        return false;
    if (!insideBlock)
        handOver->TakeBlockValues();
    return handOver->ReadBlockValues(values, count, version);
}

bool IEffectBase::ReadPublishedParameters(double* values) const
{
    return handOver && handOver->ReadPublished(values);
}

uint64_t IEffectBase::ParameterOverlays() const
{
    return handOver ? handOver->Overlays() : 0;
}

uint64_t IEffectBase::ParameterPublications() const
{
    return handOver ? handOver->Publications() : 0;
}

IEffectBase::StateLoad::StateLoad(IEffectBase& effect) : effect(effect)
{
    effect.pluginLock.Lock();
    ++effect.stateLoadDepth;
}

IEffectBase::StateLoad::~StateLoad()
{
    if (--effect.stateLoadDepth == 0 && effect.handOver)
        effect.handOver->Publish();
    effect.pluginLock.Unlock();
}

// ---- The host ------------------------------------------------------------------------------------

void IEffectBase::SetHost(IEffectHost* newHost)
{
    host = newHost;
    pluginLock.SetSink(newHost ? this : nullptr);
}

void IEffectBase::Notify(const PendingHostCall& call)
{
    if (!host)
        return;
    if (pluginLock.HeldByThisThread())
        pluginLock.Defer(call);
    else
        SendHostCall(call);
}

void IEffectBase::SendHostCall(const PendingHostCall& call)
{
    if (!host)
        return;
    switch (call.kind)
    {
    case HostCallKind::BeginEdit:
        host->BeginEdit(call.index);
        break;
    case HostCallKind::Automate:
        host->Automate(call.index, call.normalized);
        break;
    case HostCallKind::EndEdit:
        host->EndEdit(call.index);
        break;
    case HostCallKind::UpdateDisplay:
        host->UpdateDisplay();
        break;
    case HostCallKind::Midi:
        host->SendMidi(call.midi);
        break;
    }
}

void IEffectBase::BeginParameterEdit(int32_t index)
{
    Notify({HostCallKind::BeginEdit, index, 0.0, {}});
}

void IEffectBase::ReportParameterChange(int32_t index, double normalized)
{
    Notify({HostCallKind::Automate, index, normalized, {}});
}

void IEffectBase::EndParameterEdit(int32_t index)
{
    Notify({HostCallKind::EndEdit, index, 0.0, {}});
}

void IEffectBase::ReportPresetChange()
{
    Notify({HostCallKind::UpdateDisplay, 0, 0.0, {}});
}

// A host told that the plug-in sends no MIDI has no port for it: nothing goes out then.
bool IEffectBase::SendMidiMessage(const MidiMessage& message)
{
    if (!host || !doesMidi)
        return false;
    if (pluginLock.HeldByThisThread())
        return pluginLock.Defer({HostCallKind::Midi, 0, 0.0, message});
    return host->SendMidi(message);
}

bool IEffectBase::SendSysEx(const SysExMessage& message)
{
    return host && doesMidi ? host->SendSysEx(message) : false;
}

bool IEffectBase::IsRenderingOffline()
{
    return host ? host->IsRenderingOffline() : false;
}

int32_t IEffectBase::SamplePosition()
{
    return host ? host->SamplePosition() : 0;
}

double IEffectBase::Tempo()
{
    return host ? host->Tempo() : 0.0;
}

void IEffectBase::TimeSignature(int32_t* numerator, int32_t* denominator)
{
    if (host)
        host->TimeSignature(numerator, denominator);
}

void IEffectBase::TransportState(TransportInfo* info)
{
    if (host)
        host->TransportState(info);
}

int32_t IEffectBase::HostId()
{
    if (hostId == -1 && host)
    {
        int32_t version = 0;
        const int32_t id = host->IdentifyHost(&version);
        hostVersion = version;
        hostId = id;
    }
    return hostId;
}

void IEffectBase::EditorSizeChanged(int32_t width, int32_t height)
{
    (void)width, (void)height; // the editor's own size is the one that counts
    if (!editor)
        return;
    if (host)
        host->EditorChanged();
    EditorResized();
}

bool IEffectBase::RequestEditorWindowSize(int32_t width, int32_t height)
{
    return host ? host->ResizeEditorWindow(width, height) : false;
}

void IEffectBase::SetLatency(int32_t samples)
{
    latency = samples;
    if (host)
        host->LatencyChanged(samples);
}

// The editor's controls start from the parameters' values, and its surface exists, before the
// editor becomes reachable through `editor`. A second editor replaces (and destroys) the first.
void IEffectBase::AttachEditor(IEditorLink* newEditor)
{
    if (!newEditor)
        return;
    PluginLockGuard guard(pluginLock);
    const int32_t count = ParamCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const double normalized = ParamAt(i)->NormalizedValue();
        newEditor->SetParameterFromPlugin(i, normalized, true);
    }
    newEditor->CreateDrawSurface();
    if (editor != newEditor)
        delete editor;
    editor = newEditor;
    if (host)
        host->EditorChanged();
}

void IEffectBase::RefreshParameterControls()
{
    PluginLockGuard guard(pluginLock);
    if (!editor)
        return;
    const int32_t count = ParamCount();
    for (int32_t i = 0; i < count; ++i)
        editor->SetParameterFromPlugin(i, ParamAt(i)->Value(), false);
}
