// The parameters and the ways their values travel between the threads (see ParameterHandOver's
// table), and the parameter state as bytes.
#include "EffectParameters.h"

#include <algorithm>
#include <cmath>
#include <new>

// Runs inside the entry point (under the process-wide creation lock) before any host thread can
// reach the object.
EffectParameters::EffectParameters(const EffectDescription& description, PluginLock& pluginLock,
                                   EffectParametersClient& owner)
    : lock(pluginLock), client(owner)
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
    lock.SetListener(this);
    Define(description.parameters, description.parameterCount);
}

EffectParameters::~EffectParameters()
{
    lock.SetListener(nullptr);
    params.Empty(true);
}

void EffectParameters::Define(const ParameterDescription* rows, int32_t count)
{
    const int32_t n = rows ? std::min(count, Count()) : 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const ParameterDescription& row = rows[i];
        IEffectParam* param = At(i);
        if (row.kind == ParamKind::Bool)
            param->DefineBool(row.name, row.defaultValue >= 0.5, row.unit,
                              row.valueTexts ? row.valueTexts[0] : "off",
                              row.valueTexts ? row.valueTexts[1] : "on");
        else
            param->DefineDouble(row.name, row.defaultValue, row.minValue, row.maxValue, row.step, row.unit,
                                row.shape);
        if ((row.flags & kParameterIsBypass) != 0)
            SetBypassParameter(i);
    }
}

bool EffectParameters::OnAudioThread() const
{
    return audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void EffectParameters::SetFromHost(int32_t index, double normalized)
{
    // A NaN or infinity would survive the range limit of some mappings and reach the engine.
    if (!std::isfinite(normalized) || !At(index))
        return;
    // Limited here too, so the controls never hold a value the parameter cannot take.
    normalized = IEffectParam::LimitNormalized(normalized);
    if (!handOver)
        return; // out of memory at construction: nothing can be kept without waiting
    handOver->LeaveNormalized(index, normalized);
    if (!OnAudioThread())
        ApplyHostChanges();
}

void EffectParameters::SetValueFromHost(int32_t index, double value)
{
    if (LeaveValue(index, value) && !OnAudioThread())
        ApplyHostChanges();
}

bool EffectParameters::LeaveValue(int32_t index, double value)
{
    if (!std::isfinite(value) || !At(index) || !handOver)
        return false;
    handOver->LeaveValue(index, value);
    return true;
}

double EffectParameters::HostValue(int32_t index) const
{
    const IEffectParam* param = At(index);
    if (!param)
        return 0.0;
    return handOver ? handOver->HostNormalized(index) : param->NormalizedValue();
}

void EffectParameters::AnnounceFromHost(int32_t index)
{
    if (At(index) && handOver)
        handOver->Announce(index);
}

// Taking the lock runs what is pending, this caller's sets included; when another thread holds
// it, that thread does when it lets go.
void EffectParameters::ApplyHostChanges()
{
    if (!lock.TryLockQuietly())
        return;
    struct Release
    {
        PluginLock& lock;
        ~Release() { lock.Unlock(); }
    } release{lock};
    // Taken again by a thread that already held it: the taking ran nothing, so run it here.
    if (HasPendingWork())
        RunPendingWork();
}

void EffectParameters::FollowHostChanges()
{
    if (HasPendingWork() && lock.TryLock())
        lock.Unlock();
}

bool EffectParameters::HasPendingWork() const
{
    return handOver && handOver->HasWork();
}

// Under the plug-in lock, on whichever ordinary thread holds it (never the audio thread, which
// only leaves sets): the editor's controls, the parameters and ParameterChanged, then one
// publication for all of it; only then are the slots emptied, so the audio side, which lays the
// slots over the published state, never misses a value in between. Nothing here allocates or
// calls the host.
void EffectParameters::RunPendingWork()
{
    handOver->BeginWork();
    const int32_t count = Count();
    {
        Load publishOnce(*this);
        if (handOver->AnyAnnouncement())
            for (int32_t i = 0; i < count; ++i)
                if (handOver->TakeAnnouncement(i))
                {
                    client.ShowParameter(i, At(i)->Value(), false);
                    client.ParameterApplied(i);
                }
        handOver->TakePending(takenNormalized.get(), takenReal.get());
        for (int32_t i = 0; i < count; ++i)
        {
            if (!std::isnan(takenReal[i]))
                Apply(i, At(i)->LimitValue(takenReal[i]));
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

void EffectParameters::Apply(int32_t index, double value)
{
    Load publishOnce(*this);
    IEffectParam* param = At(index);
    if (!param)
        return;
    client.ShowParameter(index, value, false);
    param->SetValue(value);
    client.ParameterApplied(index);
}

void EffectParameters::ApplyHostSet(int32_t index, double normalized)
{
    client.ShowParameter(index, normalized, true);
    At(index)->SetFromNormalized(normalized);
    client.ParameterApplied(index);
}

void EffectParameters::AnnounceAll()
{
    Load publishOnce(*this);
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i)
        client.ParameterApplied(i);
}

void EffectParameters::MarkChanged()
{
    PluginLockGuard guard(lock);
    if (loadDepth == 0 && handOver)
        handOver->Publish();
}

EffectParameters::Load::Load(EffectParameters& owner) : parameters(owner)
{
    parameters.lock.Lock();
    ++parameters.loadDepth;
}

EffectParameters::Load::~Load()
{
    if (--parameters.loadDepth == 0 && parameters.handOver)
        parameters.handOver->Publish();
    parameters.lock.Unlock();
}

bool EffectParameters::ReadSnapshot(double* values, int32_t count, uint64_t* version)
{
    if (!handOver)
        return false;
    if (!insideBlock)
        handOver->TakeBlockValues();
    return handOver->ReadBlockValues(values, count, version);
}

bool EffectParameters::ReadPublished(double* values) const
{
    return handOver && handOver->ReadPublished(values);
}

uint64_t EffectParameters::Overlays() const
{
    return handOver ? handOver->Overlays() : 0;
}

uint64_t EffectParameters::Publications() const
{
    return handOver ? handOver->Publications() : 0;
}

void EffectParameters::NoteAudioThread()
{
    if (audioThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

// Each change goes into its parameter's pending slot, as a host's set between two blocks would;
// the batch reaches the lock's holder as one.
void EffectParameters::LeaveChanges(const ParameterChange* changes, int32_t count)
{
    if (!handOver)
        return;
    handOver->BeginBatch();
    int32_t left = 0;
    for (int32_t i = 0; i < count; ++i)
        if (std::isfinite(changes[i].value) && At(changes[i].index))
        {
            handOver->LeaveInBatch(changes[i].index, changes[i].value);
            ++left;
        }
    handOver->EndBatch(left);
}

void EffectParameters::TakeBlockValues()
{
    if (handOver)
        handOver->TakeBlockValues();
}

void EffectParameters::TakeBlockValuesAfter(const ParameterChange* changes, int32_t count)
{
    if (handOver)
        handOver->TakeBlockValuesAfter(changes, count);
}
