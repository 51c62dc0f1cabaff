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
                         bool isInstrument, bool doesMidi)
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

    const auto paramSlots = static_cast<size_t>(params.Count());
    for (auto& slot : published)
        slot.reset(new (std::nothrow) std::atomic<double>[paramSlots]);
    pendingSets.reset(new (std::nothrow) std::atomic<double>[paramSlots]);
    pendingValues.reset(new (std::nothrow) std::atomic<double>[paramSlots]);
    pendingAnnouncements.reset(new (std::nothrow) std::atomic<bool>[paramSlots]);
    audioSnapshot.reset(new (std::nothrow) double[paramSlots]());
    blockValues.reset(new (std::nothrow) double[paramSlots]());
    blockScratch.reset(new (std::nothrow) double[paramSlots]());
    if (!pendingValues)
        pendingSets.reset(); // both kinds of slot or none: a set then applies only under the lock
    for (size_t i = 0; pendingSets && i < paramSlots; ++i)
    {
        pendingSets[i].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
        pendingValues[i].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
    }
    for (size_t i = 0; pendingAnnouncements && i < paramSlots; ++i)
        pendingAnnouncements[i].store(false, std::memory_order_relaxed);
    pluginLock.SetListener(this);

    CopyName(this->effectName, effectName);
    CopyName(this->productName, productName);
    CopyName(this->makerName, makerName);

    const auto [maxInputs, maxOutputs] = ParseChannelConfigs(channelText ? channelText : "");
    CreateChannels(maxInputs, maxOutputs);
}

IEffectBase::IEffectBase(const EffectDescription& described, const char* channelText, int32_t presetCount,
                         bool doesStateChunks, bool isInstrument, bool doesMidi)
    : IEffectBase(described.parameterCount, channelText, presetCount, described.name, "", described.vendor,
                  described.versionPacked, described.vst2UniqueId, described.vst2MakerId, doesStateChunks,
                  isInstrument, doesMidi)
{
    description = &described;
    DefineParameters(described.parameters, described.parameterCount);
}

void IEffectBase::DefineParameters(const ParameterDescription* rows, int32_t count)
{
    const int32_t n = rows ? std::min(count, ParamCount()) : 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const ParameterDescription& row = rows[i];
        IEffectParam* param = ParamAt(i);
        if (row.kind == ParamKind::Bool)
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

void IEffectBase::NotifyAllParameters()
{
    const int32_t count = ParamCount();
    for (int32_t i = 0; i < count; ++i)
        ParameterChanged(i);
    MarkParameterChanged();
}

void IEffectBase::SetParameterFromEditor(int32_t index, double normalized)
{
    PluginLockGuard guard(pluginLock);
    IEffectParam* param = ParamAt(index);
    if (!param)
        return;
    normalized = IEffectParam::LimitNormalized(normalized); // the host hears what was stored
    param->SetFromNormalized(normalized);
    ReportParameterChange(index, normalized);
    ParameterChanged(index);
    MarkParameterChanged();
}

void IEffectBase::SetParameterFromHost(int32_t index, double normalized)
{
    // A NaN or infinity would survive the range limit of some mappings and reach the engine.
    if (!std::isfinite(normalized) || !ParamAt(index))
        return;
    // Limited here too, so the controls never hold a value the parameter cannot take.
    normalized = IEffectParam::LimitNormalized(normalized);
    if (!pendingSets)
        return; // out of memory at construction: nothing can be kept without waiting
    pendingSets[index].store(normalized, std::memory_order_seq_cst);
    pendingValues[index].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_seq_cst);
    hostWorkPending.store(true, std::memory_order_seq_cst);
    ApplyHostParameterChanges();
}

void IEffectBase::SetParameterValueFromHost(int32_t index, double value)
{
    if (LeaveValue(index, value))
        ApplyHostParameterChanges();
}

bool IEffectBase::LeaveValue(int32_t index, double value)
{
    if (!std::isfinite(value) || !ParamAt(index) || !pendingSets)
        return false;
    pendingValues[index].store(value, std::memory_order_seq_cst);
    pendingSets[index].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_seq_cst);
    hostWorkPending.store(true, std::memory_order_seq_cst);
    return true;
}

bool IEffectBase::PendingValue(int32_t i, double* value) const
{
    if (!pendingSets)
        return false;
    const IEffectParam* param = ParamAt(i);
    const double real = pendingValues[i].load(std::memory_order_seq_cst);
    if (!std::isnan(real))
    {
        *value = param->LimitValue(real);
        return true;
    }
    const double normalized = pendingSets[i].load(std::memory_order_seq_cst);
    if (std::isnan(normalized))
        return false;
    const double v = param->ValueFromNormalized(normalized);
    if (!std::isfinite(v))
        return false;
    *value = v;
    return true;
}

double IEffectBase::HostParameterValue(int32_t index) const
{
    const IEffectParam* param = ParamAt(index);
    if (!param)
        return 0.0;
    if (!pendingSets)
        return param->NormalizedValue();
    const double pending = pendingSets[index].load(std::memory_order_acquire);
    if (!std::isnan(pending))
        return pending;
    const double real = pendingValues[index].load(std::memory_order_acquire);
    return std::isnan(real) ? param->NormalizedValue() : param->ToNormalized(param->LimitValue(real));
}

void IEffectBase::AnnounceParameterFromHost(int32_t index)
{
    if (!ParamAt(index) || !pendingAnnouncements)
        return;
    pendingAnnouncements[index].store(true, std::memory_order_seq_cst);
    hostWorkPending.store(true, std::memory_order_seq_cst);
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

bool IEffectBase::HasPendingWork() const
{
    return hostWorkPending.load(std::memory_order_seq_cst);
}

// Under the plug-in lock, on whichever thread holds it (the audio thread among them): only
// atomic stores into the parameters and the editor's controls, ParameterChanged and a
// publication; nothing here allocates or calls the host.
void IEffectBase::RunPendingWork()
{
    hostWorkPending.store(false, std::memory_order_seq_cst);
    const int32_t count = ParamCount();
    bool announced = false;
    for (int32_t i = 0; pendingAnnouncements && i < count && !announced; ++i)
        announced = pendingAnnouncements[i].load(std::memory_order_seq_cst);
    if (announced)
    {
        StateLoad load(*this); // the adapter's whole batch reaches the audio side at once
        for (int32_t i = 0; i < count; ++i)
        {
            if (!pendingAnnouncements[i].exchange(false, std::memory_order_seq_cst))
                continue;
            if (editor)
                editor->SetParameterFromPlugin(i, ParamAt(i)->Value(), false);
            ParameterChanged(i);
        }
    }
    for (int32_t i = 0; pendingSets && i < count; ++i)
    {
        // The slot is cleared only after the value is in (and published), so a host reading back
        // and the audio side meanwhile see it; a newer value that came in since stays for
        // another round.
        double real = pendingValues[i].load(std::memory_order_seq_cst);
        if (!std::isnan(real))
        {
            ApplyHostValue(i, real);
            if (!pendingValues[i].compare_exchange_strong(real, std::numeric_limits<double>::quiet_NaN(),
                                                          std::memory_order_seq_cst))
                hostWorkPending.store(true, std::memory_order_seq_cst);
        }
        double value = pendingSets[i].load(std::memory_order_seq_cst);
        if (std::isnan(value))
            continue;
        ApplyHostSet(i, value);
        if (!pendingSets[i].compare_exchange_strong(value, std::numeric_limits<double>::quiet_NaN(),
                                                    std::memory_order_seq_cst))
            hostWorkPending.store(true, std::memory_order_seq_cst);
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
    MarkParameterChanged();
}

void IEffectBase::ApplyHostSet(int32_t index, double normalized)
{
    if (editor)
        editor->SetParameterFromPlugin(index, normalized, true);
    ParamAt(index)->SetFromNormalized(normalized);
    ParameterChanged(index);
    MarkParameterChanged();
}

void IEffectBase::MarkParameterChanged()
{
    PluginLockGuard guard(pluginLock);
    if (stateLoadDepth == 0)
        PublishParameters();
}

// Under the plug-in lock: the one writer. It fills the slot the generation does not name (a
// reader may still be in it from two publications ago: its sequence tells it), then names it.
void IEffectBase::PublishParameters()
{
    const uint32_t generation = publishedGeneration.load(std::memory_order_relaxed) + 1;
    const int32_t slot = static_cast<int32_t>(generation & 1u);
    std::atomic<double>* values = published[slot].get();
    if (!values)
        return;
    std::atomic<uint32_t>& sequence = publishedSequence[slot];
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const int32_t count = ParamCount();
    for (int32_t i = 0; i < count; ++i)
        values[i].store(ParamAt(i)->Value(), std::memory_order_relaxed);
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    publishedGeneration.store(generation, std::memory_order_release);
}

bool IEffectBase::ReadPublished(double* values, uint32_t* generation) const
{
    const uint32_t newest = publishedGeneration.load(std::memory_order_seq_cst);
    if (newest == 0)
        return false;
    const int32_t slot = static_cast<int32_t>(newest & 1u);
    const std::atomic<double>* from = published[slot].get();
    const uint32_t sequence = publishedSequence[slot].load(std::memory_order_acquire);
    if (!from || (sequence & 1u) != 0)
        return false;
    const int32_t n = ParamCount();
    for (int32_t i = 0; i < n; ++i)
        values[i] = from[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (publishedSequence[slot].load(std::memory_order_relaxed) != sequence)
        return false;
    *generation = newest;
    return true;
}

// The published state first, then the pending slots: a slot is cleared only after its value
// was published, so a slot found empty means its value is in a state published before the
// clear; when a publication came between the two reads, read both again (publications are rare
// and short, so a few tries settle it).
void IEffectBase::TakeBlockValues()
{
    const int32_t count = ParamCount();
    if (!blockValues || !audioSnapshot || !blockScratch || count == 0)
        return;
    bool any = false;
    for (int32_t attempt = 0; attempt < 4; ++attempt)
    {
        const uint32_t newest = publishedGeneration.load(std::memory_order_seq_cst);
        uint32_t generation = 0;
        if (newest != audioSnapshotGeneration && ReadPublished(audioSnapshot.get(), &generation))
            audioSnapshotGeneration = generation;
        any = audioSnapshotGeneration != 0;
        for (int32_t i = 0; i < count; ++i)
        {
            blockScratch[i] = any ? audioSnapshot[i] : ParamAt(i)->Value();
            double pending = 0.0;
            if (PendingValue(i, &pending))
            {
                blockScratch[i] = pending;
                any = true;
            }
        }
        if (publishedGeneration.load(std::memory_order_seq_cst) == newest)
            break;
    }
    if (!any)
        return; // nothing published or set yet: the effect keeps its own start values
    const size_t bytes = static_cast<size_t>(count) * sizeof(double);
    if (blockValuesVersion != 0 && std::memcmp(blockScratch.get(), blockValues.get(), bytes) == 0)
        return;
    std::memcpy(blockValues.get(), blockScratch.get(), bytes);
    ++blockValuesVersion;
}

bool IEffectBase::ReadParameterSnapshot(double* values, int32_t count, uint64_t* version)
{
    if (!insideBlock)
        TakeBlockValues();
    if (blockValuesVersion == 0 || *version == blockValuesVersion || !blockValues)
        return false;
    const int32_t n = std::min(count, ParamCount());
    std::memcpy(values, blockValues.get(), static_cast<size_t>(std::max(n, 0)) * sizeof(double));
    *version = blockValuesVersion;
    return true;
}

IEffectBase::StateLoad::StateLoad(IEffectBase& effect) : effect(effect)
{
    effect.pluginLock.Lock();
    ++effect.stateLoadDepth;
}

IEffectBase::StateLoad::~StateLoad()
{
    if (--effect.stateLoadDepth == 0)
        effect.PublishParameters();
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
