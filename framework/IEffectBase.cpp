#include "IEffectBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

// Runs inside the entry point (under the process-wide creation lock) before any host thread can
// reach the object: the parts are built from the description, in their declaration order; the
// meters' feed, where the description declares meters (none without memory for it). The feed
// has no ring yet: its reader brings one when it first attaches.
IEffectBase::IEffectBase(const EffectDescription& described) : description(described)
{
    if (description.meters && description.meterCount > 0)
    {
        MeterKind kinds[kMaxMeterOutputs] = {};
        const int32_t meters = std::min(description.meterCount, kMaxMeterOutputs);
        for (int32_t i = 0; i < meters; ++i)
            kinds[i] = description.meters[i].kind;
        meterFeed.reset(new (std::nothrow) MeterFeed(kinds, meters));
    }
}

void IEffectBase::MeasuredMeters(const double* values, int32_t frames)
{
    if (!meterFeed || frames <= 0)
        return;
    // Until a reader attached there is nowhere to publish to.
    const int32_t window = meterFeed->WindowFrames();
    if (window == 0)
        return;
    const int32_t count = meterFeed->Count();
    if (blockMeterFrames == 0)
        for (int32_t i = 0; i < count; ++i)
            blockMeters[i] = values[i];
    else
        for (int32_t i = 0; i < count; ++i)
            blockMeters[i] = CombineMeter(meterFeed->Kind(i), blockMeters[i], values[i]);
    blockMeterFrames += frames;
    if (!parameters.InsideBlock() || blockMeterFrames >= window)
        PublishBlockMeters();
}

void IEffectBase::PublishBlockMeters()
{
    if (!meterFeed || blockMeterFrames == 0)
        return;
    meterFeed->Publish(blockMeters, blockMeterFrames);
    blockMeterFrames = 0;
}

// The editor first (it refers to the parameters), then the parts.
IEffectBase::~IEffectBase()
{
    delete editor;
    editor = nullptr;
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

// Pass-through: input i to output i, silence on the outputs that have no input. memmove, since
// hosts may process in place (the same array as input and output).
void IEffectBase::ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames)
{
    if (!outputs || frames <= 0)
        return;
    const int32_t shared = std::min(InputCount(), OutputCount());
    for (int32_t i = 0; i < OutputCount(); ++i)
    {
        double* to = outputs[i];
        if (!to)
            continue;
        const double* from = (i < shared && inputs) ? inputs[i] : nullptr;
        if (from)
            std::memmove(to, from, static_cast<size_t>(frames) * sizeof(double));
        else
            std::fill(to, to + frames, 0.0);
    }
}

// ---- The host ------------------------------------------------------------------------------------

void IEffectBase::SetHost(IEffectHost* newHost)
{
    host = newHost;
    transportHost = newHost ? newHost->Transport() : nullptr;
    bypassHost = newHost ? newHost->Bypass() : nullptr;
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
    }
}

void IEffectBase::BeginParameterEdit(int32_t index)
{
    Notify({HostCallKind::BeginEdit, index, 0.0});
}

void IEffectBase::ReportParameterChange(int32_t index, double normalized)
{
    Notify({HostCallKind::Automate, index, normalized});
}

void IEffectBase::EndParameterEdit(int32_t index)
{
    Notify({HostCallKind::EndEdit, index, 0.0});
}

void IEffectBase::ReportPresetChange()
{
    Notify({HostCallKind::UpdateDisplay, 0, 0.0});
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
