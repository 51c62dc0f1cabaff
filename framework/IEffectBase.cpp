#include "IEffectBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

// Runs inside the entry point (under the process-wide creation lock) before any host thread can
// reach the object. Allocation failures leave shorter lists instead of throwing into the host.
IEffectBase::IEffectBase(const EffectDescription& described) : description(described)
{
    for (int32_t i = 0; i < description.parameterCount; ++i)
    {
        auto* param = new (std::nothrow) IEffectParam();
        if (!param || !params.Add(param))
        {
            delete param;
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

    DefineParameters(description.parameters, description.parameterCount);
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

IEffectBase::~IEffectBase()
{
    delete editor;
    editor = nullptr;
    params.Empty(true);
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
    ApplyParameterValue(index, ParamAt(index)->LimitValue(value));
}

void IEffectBase::ApplyParameterValue(int32_t index, double value)
{
    StateLoad publishOnce(*this);
    IEffectParam* param = ParamAt(index);
    if (!param)
        return;
    if (editor)
        editor->SetParameterFromPlugin(index, value, false);
    param->SetValue(value);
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
    transportHost = newHost ? newHost->Transport() : nullptr;
    midiHost = newHost ? newHost->Midi() : nullptr;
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
        if (midiHost)
            midiHost->SendMidi(call.midi);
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
    if (!midiHost || !DoesMidi())
        return false;
    if (pluginLock.HeldByThisThread())
        return pluginLock.Defer({HostCallKind::Midi, 0, 0.0, message});
    return midiHost->SendMidi(message);
}

bool IEffectBase::SendSysEx(const SysExMessage& message)
{
    return midiHost && DoesMidi() ? midiHost->SendSysEx(message) : false;
}

// A format without time and transport answers as a stopped host at 0.
bool IEffectBase::IsRenderingOffline()
{
    return transportHost ? transportHost->IsRenderingOffline() : false;
}

int32_t IEffectBase::SamplePosition()
{
    return transportHost ? transportHost->SamplePosition() : 0;
}

double IEffectBase::Tempo()
{
    return transportHost ? transportHost->Tempo() : 0.0;
}

void IEffectBase::TimeSignature(int32_t* numerator, int32_t* denominator)
{
    if (transportHost)
    {
        transportHost->TimeSignature(numerator, denominator);
        return;
    }
    if (numerator)
        *numerator = 0;
    if (denominator)
        *denominator = 0;
}

void IEffectBase::TransportState(TransportInfo* info)
{
    if (transportHost)
        transportHost->TransportState(info);
    else if (info)
        *info = TransportInfo{};
}

// A format that does not tell which host it is leaves it unknown (0), as an unknown product.
int32_t IEffectBase::HostId()
{
    if (hostId == -1 && host)
    {
        int32_t version = 0;
        IEffectHostIdentity* identity = host->Identity();
        const int32_t id = identity ? identity->IdentifyHost(&version) : 0;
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
