// The controller side of the single component: parameter descriptions, value texts, the program
// list with its program-change parameter, and the state.
#include "EffectState.h"
#include "Vst3Plugin.h"
#include "Vst3Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace vst3;

namespace
{
constexpr int32_t kHostTextSize = 128;

void Narrow(char* to, size_t capacity, const TChar* text)
{
    CopyToString8(to, capacity, text, kHostTextSize);
}
} // namespace

int32_t Vst3Plugin::IndexOfId(ParamID id) const
{
    for (int32_t i = 0; i < description.parameterCount && i < effect->ParamCount(); ++i)
        if (description.parameters[i].id == id)
            return i;
    return -1;
}

int32_t Vst3Plugin::ProgramIndexFromNormalized(double normalized) const
{
    const int32_t last = std::max(effect->PresetCount() - 1, 0);
    const double x = IEffectParam::LimitNormalized(std::isfinite(normalized) ? normalized : 0.0);
    return std::clamp(static_cast<int32_t>(std::lround(x * last)), 0, last);
}

double Vst3Plugin::ProgramNormalized(int32_t program) const
{
    const int32_t last = effect->PresetCount() - 1;
    return last > 0 ? static_cast<double>(program) / last : 0.0;
}

double Vst3Plugin::ValueFromHost(int32_t index, double normalized) const
{
    return effect->ParamAt(index)->ValueFromNormalized(normalized);
}

int32 Vst3Plugin::getParameterCount()
{
    return effect->ParamCount() + (effect->PresetCount() > 0 ? 1 : 0);
}

tresult Vst3Plugin::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    info = ParameterInfo{};
    info.unitId = kRootUnitId;
    if (paramIndex == effect->ParamCount() && effect->PresetCount() > 0)
    {
        info.id = kProgramParamId;
        CopyToString16(info.title, 128, "Program");
        CopyToString16(info.shortTitle, 128, "Program");
        info.stepCount = effect->PresetCount() - 1;
        info.defaultNormalizedValue = 0.0;
        info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
        return kResultOk;
    }
    if (paramIndex < 0 || paramIndex >= effect->ParamCount() || paramIndex >= description.parameterCount)
        return kInvalidArgument;
    const ParameterDescription& row = description.parameters[paramIndex];
    const IEffectParam* param = effect->ParamAt(paramIndex);
    info.id = row.id;
    CopyToString16(info.title, 128, param->Name());
    CopyToString16(info.shortTitle, 128, param->Name());
    CopyToString16(info.units, 128, param->Label());
    if ((row.flags & kParameterStepped) && row.step > 0.0)
        info.stepCount = static_cast<int32>(std::lround((row.maxValue - row.minValue) / row.step));
    info.defaultNormalizedValue = param->ToNormalized(row.defaultValue);
    if (row.flags & kParameterAutomatable)
        info.flags |= ParameterInfo::kCanAutomate;
    if (row.flags & kParameterIsBypass)
        info.flags |= ParameterInfo::kIsBypass;
    if (param->DisplayTextCount() > 0)
        info.flags |= ParameterInfo::kIsList;
    return kResultOk;
}

// The same texts as the VST 2 display, from the same formatter.
tresult Vst3Plugin::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    if (!string)
        return kInvalidArgument;
    if (id == kProgramParamId && effect->PresetCount() > 0)
    {
        CopyToString16(string, 128, effect->PresetName(ProgramIndexFromNormalized(valueNormalized)));
        return kResultOk;
    }
    const int32_t index = IndexOfId(id);
    if (index < 0 || !std::isfinite(valueNormalized))
        return kInvalidArgument;
    // The text a VST 2 host shows once it has set this value.
    CopyToString16(
        string, 128,
        effect->ParamAt(index)->FormatValue(ValueFromHost(index, valueNormalized), false, true).Get());
    return kResultOk;
}

// As VST 2's text-to-value: a display text exactly, else the leading decimal number.
tresult Vst3Plugin::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    if (!string)
        return kInvalidArgument;
    char text[kHostTextSize] = {};
    Narrow(text, sizeof text, string);
    if (id == kProgramParamId)
    {
        for (int32_t i = 0; i < effect->PresetCount(); ++i)
            if (std::strcmp(text, effect->PresetName(i)) == 0)
            {
                valueNormalized = ProgramNormalized(i);
                return kResultOk;
            }
        return kResultFalse;
    }
    const int32_t index = IndexOfId(id);
    if (index < 0)
        return kInvalidArgument;
    const IEffectParam* param = effect->ParamAt(index);
    double value = 0.0;
    if (!param->ValueFromText(text, &value))
        return kResultFalse;
    valueNormalized = param->ToNormalized(std::clamp(value, param->Min(), param->Max()));
    return kResultOk;
}

ParamValue Vst3Plugin::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    if (id == kProgramParamId)
        return ProgramIndexFromNormalized(valueNormalized);
    const int32_t index = IndexOfId(id);
    return index < 0 ? 0.0
                     : effect->ParamAt(index)->FromNormalized(IEffectParam::LimitNormalized(valueNormalized));
}

ParamValue Vst3Plugin::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    if (id == kProgramParamId)
        return ProgramNormalized(std::clamp(static_cast<int32_t>(std::lround(plainValue)), 0,
                                            std::max(effect->PresetCount() - 1, 0)));
    const int32_t index = IndexOfId(id);
    return index < 0 ? 0.0 : effect->ParamAt(index)->ToNormalized(plainValue);
}

// What the host last set while processing ran, until the effect has taken it; else the effect's.
ParamValue Vst3Plugin::getParamNormalized(ParamID id)
{
    if (id == kProgramParamId)
        return ProgramNormalized(effect->CurrentPreset());
    const int32_t index = IndexOfId(id);
    return index < 0 ? 0.0 : ControllerNormalized(index);
}

double Vst3Plugin::ControllerNormalized(int32_t index) const
{
    const double kept = controllerValues[index].load(std::memory_order_acquire);
    return std::isnan(kept) ? effect->HostParameterValue(index) : kept;
}

void Vst3Plugin::ForgetControllerValues()
{
    for (int32_t i = 0; i < effect->ParamCount(); ++i)
        ForgetControllerValue(i);
}

void Vst3Plugin::ForgetControllerValue(int32_t index)
{
    if (index >= 0 && index < effect->ParamCount())
        controllerValues[index].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_release);
}

void Vst3Plugin::HandKeptValuesToEffect()
{
    for (int32_t i = 0; i < effect->ParamCount(); ++i)
    {
        const double kept =
            controllerValues[i].exchange(std::numeric_limits<double>::quiet_NaN(), std::memory_order_acq_rel);
        if (!std::isnan(kept))
            effect->SetParameterFromHost(i, kept);
    }
}

// Each queue's last point is the value the effect now holds for its parameter; KeptWatch (the
// header) says when a kept set gives way to it. A set the host made meanwhile (another value)
// starts a new watch. Only the watched value is ever cleared: a newer set stays.
void Vst3Plugin::SettleControllerValues(IParameterChanges* changes, int32_t frames)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const int32_t count = effect->ParamCount();
    // Mostly the controller keeps no set at all: then there is nothing to watch, and the block's
    // points are not looked at. (A set made from here on is watched from the next block on, as
    // one made just after its value was loaded below.)
    bool anyKept = false;
    for (int32_t i = 0; i < count && !anyKept; ++i)
        anyKept = !std::isnan(controllerValues[i].load(std::memory_order_acquire));
    if (!anyKept)
    {
        for (KeptWatch& watch : keptWatch)
            watch.value = kNaN;
        return;
    }
    std::fill(blockLastPoint.begin(), blockLastPoint.end(), kNaN);
    // The queues as CollectChanges found them in this block, when it has them all.
    const bool known = changes && changes == headsOf;
    const int32 queues = !changes ? 0 : known ? headsListed : changes->getParameterCount();
    for (int32 q = 0; q < queues; ++q)
    {
        IParamValueQueue* queue = known ? queueHeads[q].queue : changes->getParameterData(q);
        const int32 points = known ? queueHeads[q].points : (queue ? queue->getPointCount() : 0);
        if (!queue || points <= 0)
            continue;
        int32 offset = 0;
        ParamValue value = 0.0;
        const int32_t index = known ? queueHeads[q].index : IndexOfId(queue->getParameterId());
        // The merge has mostly read the last point already.
        const bool read = known && queueHeads[q].lastRead;
        if (read)
            value = queueHeads[q].lastPoint;
        if (index >= 0 && index < count && (read || queue->getPoint(points - 1, offset, value) == kResultOk) &&
            std::isfinite(value))
            blockLastPoint[index] = IEffectParam::LimitNormalized(value);
    }
    // A float's rounding of a value in 0..1 is below this; a host that keeps floats sends such a copy.
    const double same = std::numeric_limits<float>::epsilon();
    for (int32_t i = 0; i < count; ++i)
    {
        KeptWatch& watch = keptWatch[i];
        double kept = controllerValues[i].load(std::memory_order_acquire);
        if (std::isnan(kept))
        {
            watch.value = kNaN;
            continue;
        }
        if (std::memcmp(&kept, &watch.value, sizeof kept) != 0)
            watch = KeptWatch{kept, 0, 0, false};
        const double point = blockLastPoint[i];
        bool expired = false;
        if (!std::isnan(point))
        {
            watch.idleFrames = 0;
            watch.matched = std::fabs(point - kept) <= same;
            if (watch.matched)
                watch.misses = 0;
            else
                expired = ++watch.misses >= 2;
        }
        else
        {
            watch.idleFrames = std::min(watch.idleFrames + frames, keptExpiryFrames);
            expired = watch.matched || std::fabs(effect->HostParameterValue(i) - kept) <= same ||
                      watch.idleFrames >= keptExpiryFrames;
        }
        if (expired && controllerValues[i].compare_exchange_strong(kept, kNaN, std::memory_order_release,
                                                                   std::memory_order_relaxed))
            watch.value = kNaN;
    }
}

// The host's controller-side set. While processing runs, the host delivers the same change to the
// processor at its frame, so the effect takes it from process; the controller keeps the value
// meanwhile, so that the host reads back what it set at once (until the processor holds it, see
// KeptWatch; when processing ends it becomes the effect's value). Otherwise (not processing) it
// is the effect's value at once, as a VST 2 host's setParameter.
// The program parameter switches programs here only; the same change in process is left alone.
// The host is not told of that switch from inside its own call, which some hosts cannot take
// (Ardour 7.3 holds its processing lock around this call, and its restartComponent takes that
// lock again: it would wait for ever). The restart with the program list's notice follows on the
// user-interface thread outside any host call, from a timer there (ScheduleRestartDelivery, or
// the open view's). Where there is none (a Linux host that offers no run loop, with no view
// open) the processor's next block reports the new values as output parameter changes instead,
// which hosts keep as the plug-in's values, never as a user's edit. Not both: a host that keeps
// such values first re-reads none as changed on the restart, so its controls would not move
// (Ardour 7.3's generic controls), and writes them back into the controller later, by then maybe
// after the next switch.
tresult Vst3Plugin::setParamNormalized(ParamID id, ParamValue value)
{
    try
    {
        if (!std::isfinite(value))
            return kInvalidArgument;
        if (id == kProgramParamId)
        {
            if (LoadProgram(ProgramIndexFromNormalized(value), false))
            {
                restartPending.store(true, std::memory_order_relaxed);
                if (!ScheduleRestartDelivery() && !ViewHasTimer())
                {
                    // Released after the switch: the audio thread that takes it reads the new values.
                    valuesToReport.store(true, std::memory_order_release);
                }
            }
            return kResultOk;
        }
        const int32_t index = IndexOfId(id);
        if (index < 0)
            return kInvalidArgument;
        if (active.load(std::memory_order_relaxed) && processing.load(std::memory_order_relaxed))
        {
            controllerValues[index].store(IEffectParam::LimitNormalized(value), std::memory_order_release);
        }
        else
        {
            ForgetControllerValue(index);
            effect->SetParameterFromHost(index, IEffectParam::LimitNormalized(value));
        }
        return kResultOk;
    }
    catch (...)
    {
        return kInternalError;
    }
}

// The host's reference counting is a call into the host too: made outside the lock.
tresult Vst3Plugin::setComponentHandler(IComponentHandler* newHandler)
{
    if (newHandler)
        newHandler->addRef();
    IComponentHandler* old = nullptr;
    {
        PluginLockGuard guard(effect->Lock());
        old = handler;
        handler = newHandler;
    }
    if (old)
        old->release();
    return kResultOk;
}

// After a program switch the host made: the host re-reads the values, then learns that the
// program list's current program is the one it picked. Without the second call a host that takes
// the values it re-read as the plug-in's own edits shows the program as modified (Ardour 7.3);
// with it, such a host marks the program as loaded again. Neither is an edit notification.
void Vst3Plugin::DeliverPendingRestart()
{
    if (!restartPending.exchange(false, std::memory_order_relaxed) || !handler)
        return;
    handler->restartComponent(kParamValuesChanged);
    void* found = nullptr;
    if (handler->queryInterface(IUnitHandler::iid.bytes, &found) == kResultOk && found)
    {
        auto* units = static_cast<IUnitHandler*>(found);
        units->notifyProgramListChange(kProgramListId, -1);
        units->release();
    }
}

bool Vst3Plugin::ScheduleRestartDelivery()
{
    if (restartRunLoop || restartThreadTimerRunning)
        return true; // one is on its way
    // Linux hosts offer their run loop through the view's frame, and some also through the
    // component handler or the host context, which serves when no view is open.
    for (FUnknown* source : {static_cast<FUnknown*>(handler), hostContext})
    {
        void* found = nullptr;
        if (!source || source->queryInterface(IRunLoop::iid.bytes, &found) != kResultOk || !found)
            continue;
        auto* loop = static_cast<IRunLoop*>(found);
        if (loop->registerTimer(static_cast<ITimerHandler*>(this), 1) == kResultOk)
        {
            restartRunLoop = loop;
            return true;
        }
        loop->release();
    }
    restartThreadTimerRunning = restartThreadTimer.Start(1, &Vst3Plugin::DeliverFromThreadTimer, this);
    return restartThreadTimerRunning;
}

void Vst3Plugin::onTimer()
{
    StopRestartTimers();
    DeliverPendingRestart();
}

void Vst3Plugin::DeliverFromThreadTimer(void* plugin)
{
    auto* self = static_cast<Vst3Plugin*>(plugin);
    self->StopRestartTimers();
    self->DeliverPendingRestart();
}

void Vst3Plugin::StopRestartTimers()
{
    if (restartRunLoop)
    {
        restartRunLoop->unregisterTimer(static_cast<ITimerHandler*>(this));
        restartRunLoop->release();
        restartRunLoop = nullptr;
    }
    restartThreadTimer.Stop();
    restartThreadTimerRunning = false;
}

bool Vst3Plugin::LoadProgram(int32_t program, bool tellHost)
{
    if (program < 0 || program >= effect->PresetCount())
        return false;
    PluginLockGuard guard(effect->Lock());
    if (program == effect->CurrentPreset())
        return true;
    const bool loaded = effect->SwitchPreset(program);
    if (loaded)
        ForgetControllerValues();
    if (loaded && tellHost)
        effect->ReportPresetChange(); // restartComponent, once the lock is released
    return loaded;
}

// ---- Units and programs ------------------------------------------------------------------------------

tresult Vst3Plugin::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex != 0)
        return kInvalidArgument;
    info = UnitInfo{};
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    CopyToString16(info.name, 128, "Root");
    info.programListId = effect->PresetCount() > 0 ? kProgramListId : kNoProgramListId;
    return kResultOk;
}

tresult Vst3Plugin::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0 || effect->PresetCount() <= 0)
        return kInvalidArgument;
    info = ProgramListInfo{};
    info.id = kProgramListId;
    CopyToString16(info.name, 128, "Factory Presets");
    info.programCount = effect->PresetCount();
    return kResultOk;
}

tresult Vst3Plugin::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    if (listId != kProgramListId || programIndex < 0 || programIndex >= effect->PresetCount() || !name)
        return kInvalidArgument;
    CopyToString16(name, 128, effect->PresetName(programIndex));
    return kResultOk;
}

tresult Vst3Plugin::getProgramInfo(ProgramListID, int32, CString, String128)
{
    return kResultFalse;
}

tresult Vst3Plugin::selectUnit(UnitID unitId)
{
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult Vst3Plugin::getUnitByBus(int32, int32, int32, int32, UnitID& unitId)
{
    unitId = kRootUnitId;
    return kResultOk;
}

// ---- State ------------------------------------------------------------------------------------------------

// The program state of the VST 2 build, byte for byte. Exactly the bytes the state takes are read:
// what follows in the stream is left for the host. The stream is the host's: read without the
// plug-in lock (the parameters' layout it goes by never changes).
bool Vst3Plugin::ReadStateBytes(IBStream* stream, StateChunk& chunk)
{
    if (!stream)
        return false;
    chunk.Clear();
    for (int32_t wanted = ProgramStateBytesWanted(*effect, chunk); wanted > chunk.Size();
         wanted = ProgramStateBytesWanted(*effect, chunk))
    {
        const int32_t have = chunk.Size();
        chunk.ResizeZeroed(wanted);
        if (chunk.Size() != wanted)
            return false;
        // Some hosts' streams answer a short read at their end with an error, yet hand over the
        // bytes they had: those are kept, and the stream has ended either way. What came is the
        // state, whole or not.
        int32 read = 0;
        const bool ok =
            stream->read(static_cast<uint8_t*>(chunk.Data()) + have, wanted - have, &read) == kResultOk;
        if (read < 0 || read > wanted - have)
            read = 0;
        chunk.Resize(have + read, false);
        if (read == 0 || !ok)
            break;
    }
    return true;
}

tresult Vst3Plugin::setState(IBStream* state)
{
    try
    {
        StateChunk chunk;
        if (!ReadStateBytes(state, chunk))
            return kResultFalse;
        PluginLockGuard guard(effect->Lock());
        IEffectBase::StateLoad load(*effect);
        if (!LoadProgramState(*effect, chunk))
            return kResultFalse;
        ForgetControllerValues();
        effect->ReportPresetChange(); // restartComponent, once the lock is released
        return kResultOk;
    }
    catch (...)
    {
        return kInternalError;
    }
}

tresult Vst3Plugin::getState(IBStream* state)
{
    try
    {
        if (!state)
            return kInvalidArgument;
        // A set the host made through the controller and has not yet delivered to the processor
        // is what the host shows and believes it saves: it becomes the effect's value first.
        HandKeptValuesToEffect();
        StateChunk chunk;
        {
            PluginLockGuard guard(effect->Lock());
            if (!SaveProgramState(*effect, chunk))
                return kResultFalse;
        }
        int32 written = 0;
        if (state->write(chunk.Data(), chunk.Size(), &written) != kResultOk || written != chunk.Size())
            return kResultFalse;
        return kResultOk;
    }
    catch (...)
    {
        return kInternalError;
    }
}

tresult Vst3Plugin::setComponentState(IBStream* state)
{
    try
    {
        // Checked only, against the parameters' fixed ranges: no lock.
        StateChunk chunk;
        return ReadStateBytes(state, chunk) && CheckProgramState(*effect, chunk) ? kResultOk : kResultFalse;
    }
    catch (...)
    {
        return kInternalError;
    }
}
