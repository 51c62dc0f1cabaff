// The object's life, its interfaces, the component's buses and the effect's requests to the host.
#include "Vst3Plugin.h"

#include "Vst3EditorView.h"
#include "Vst3Text.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace vst3;

namespace
{
constexpr int32_t kStartBlockSize = 1024;

template <class Interface> Interface* Query(FUnknown* object)
{
    void* found = nullptr;
    if (!object || object->queryInterface(Interface::iid.bytes, &found) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(found);
}
} // namespace

Vst3Plugin::Vst3Plugin(IEffectBase* ownEffect) : effect(ownEffect), description(ownEffect->Description())
{
    effect->ConnectInputs(0, effect->InputCount(), true);
    effect->ConnectOutputs(0, effect->OutputCount(), true);
    effect->SetBlockSize(kStartBlockSize);
    effect->SetHost(this);
    effect->NotifyAllParameters();
    blockChanges.resize(kMaxChanges);
    queueHeads.resize(static_cast<size_t>(effect->ParamCount()) + 16);
    controllerValues = std::make_unique<std::atomic<double>[]>(static_cast<size_t>(effect->ParamCount()));
    ForgetControllerValues();
    keptWatch.assign(static_cast<size_t>(effect->ParamCount()),
                     KeptWatch{std::numeric_limits<double>::quiet_NaN(), 0, 0, false});
    lastConversions.assign(static_cast<size_t>(effect->ParamCount()),
                           LastConversion{std::numeric_limits<double>::quiet_NaN(), 0.0});
    blockLastPoint.assign(static_cast<size_t>(effect->ParamCount()),
                          std::numeric_limits<double>::quiet_NaN());
}

Vst3Plugin::~Vst3Plugin()
{
    StopRestartTimers();
    if (handler)
        handler->release();
    if (hostContext)
        hostContext->release();
    delete effect;
}

tresult Vst3Plugin::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    void* found = nullptr;
    if (SameUid(iid, FUnknown::iid) || SameUid(iid, IPluginBase::iid) || SameUid(iid, IComponent::iid))
        found = static_cast<IComponent*>(this);
    else if (SameUid(iid, IAudioProcessor::iid))
        found = static_cast<IAudioProcessor*>(this);
    else if (SameUid(iid, IEditController::iid))
        found = static_cast<IEditController*>(this);
    else if (SameUid(iid, IUnitInfo::iid))
        found = static_cast<IUnitInfo*>(this);
    else if (SameUid(iid, IProcessContextRequirements::iid))
        found = static_cast<IProcessContextRequirements*>(this);
    *obj = found;
    if (!found)
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 Vst3Plugin::addRef()
{
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 Vst3Plugin::release()
{
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        // The host's last reference: a call still running on another thread holds the lock.
        effect->Lock().Lock();
        effect->Lock().Unlock();
        delete this;
    }
    return left;
}

tresult Vst3Plugin::initialize(FUnknown* context)
{
    // A host may initialize the one object as component and as controller: both count once. The
    // context's reference is taken and, when not kept, given back outside the lock, since
    // either is a call into the host.
    if (context)
        context->addRef();
    bool kept = false;
    {
        PluginLockGuard guard(effect->Lock());
        if (initializeCount++ == 0)
        {
            hostContext = context;
            kept = true;
        }
    }
    if (context && !kept)
        context->release();
    return kResultOk;
}

tresult Vst3Plugin::terminate()
{
    // A notice still on its way is of no use to a host that ends the object; its timer goes
    // before the lock is taken, since ending it is a call to the host.
    StopRestartTimers();
    FUnknown* context = nullptr;
    {
        PluginLockGuard guard(effect->Lock());
        if (initializeCount == 0)
            return kResultOk;
        if (--initializeCount > 0)
            return kResultOk;
        processing.store(false, std::memory_order_relaxed);
        if (active.exchange(false))
            effect->ActivationChanged(false);
        HandKeptValuesToEffect();
        context = hostContext;
        hostContext = nullptr;
    }
    if (context)
        context->release();
    return kResultOk;
}

// ---- Component ---------------------------------------------------------------------------------------

tresult Vst3Plugin::getControllerClassId(TUID)
{
    return kResultFalse; // the component is its own controller
}

tresult Vst3Plugin::setIoMode(int32)
{
    return kResultOk;
}

// The main buses, and for an effect with a side chain an aux input bus for its key.
int32 Vst3Plugin::getBusCount(int32 type, int32 dir)
{
    if (type != kAudio)
        return 0;
    if (dir == kInput)
        return HasKeyBus() ? 2 : 1;
    return dir == kOutput ? 1 : 0;
}

bool Vst3Plugin::HasKeyBus() const
{
    return effect->SideChainInputCount() >= 2;
}

bool Vst3Plugin::IsKeyBus(int32 type, int32 dir, int32 index) const
{
    return type == kAudio && dir == kInput && index == kKeyBus && HasKeyBus();
}

tresult Vst3Plugin::getBusInfo(int32 type, int32 dir, int32 index, BusInfo& bus)
{
    const bool key = IsKeyBus(type, dir, index);
    if (!key && (type != kAudio || (dir != kInput && dir != kOutput) || index != 0))
        return kInvalidArgument;
    bus = BusInfo{};
    bus.mediaType = kAudio;
    bus.direction = dir;
    if (key)
    {
        // Off until the host switches it on (activateBus): hosts then offer it as a side chain.
        bus.channelCount = keyArrangement.load(std::memory_order_relaxed) == kArrMono ? 1 : 2;
        CopyToString16(bus.name, 128, "Side Chain");
        bus.busType = kAux;
        bus.flags = 0;
        return kResultOk;
    }
    bus.channelCount = 2;
    CopyToString16(bus.name, 128, dir == kInput ? "Input" : "Output");
    bus.busType = kMain;
    bus.flags = kDefaultActive;
    return kResultOk;
}

tresult Vst3Plugin::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult Vst3Plugin::activateBus(int32 type, int32 dir, int32 index, TBool state)
{
    // The main buses are always there; the key is heard only while its bus is on.
    if (IsKeyBus(type, dir, index))
    {
        keyBusActive.store(state != 0, std::memory_order_relaxed);
        return kResultOk;
    }
    return type == kAudio && (dir == kInput || dir == kOutput) && index == 0 ? kResultOk : kInvalidArgument;
}

tresult Vst3Plugin::setActive(TBool state)
{
    try
    {
        PluginLockGuard guard(effect->Lock());
        const bool on = state != 0;
        effect->ActivationChanged(on);
        if (!on)
            effect->Reset();
        active.store(on, std::memory_order_relaxed);
        if (!on)
        {
            // A set the processor never took is the effect's from now on, as an inactive set is.
            processing.store(false, std::memory_order_relaxed);
            HandKeptValuesToEffect();
        }
        return kResultOk;
    }
    catch (...)
    {
        return kInternalError;
    }
}

tresult Vst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts)
{
    // Stereo in, stereo out, and a stereo or mono key; anything else is refused and what was
    // there stays.
    const int32 buses = HasKeyBus() ? 2 : 1;
    if (numIns < 1 || numIns > buses || numOuts != 1 || !inputs || !outputs)
        return kResultFalse;
    if (inputs[0] != kArrStereo || outputs[0] != kArrStereo)
        return kResultFalse;
    if (numIns == 2)
    {
        if (inputs[1] != kArrStereo && inputs[1] != kArrMono)
            return kResultFalse;
        keyArrangement.store(inputs[1], std::memory_order_relaxed);
    }
    return kResultTrue;
}

tresult Vst3Plugin::getBusArrangement(int32 dir, int32 index, SpeakerArrangement& arr)
{
    if (IsKeyBus(kAudio, dir, index))
    {
        arr = keyArrangement.load(std::memory_order_relaxed);
        return kResultOk;
    }
    if ((dir != kInput && dir != kOutput) || index != 0)
        return kInvalidArgument;
    arr = kArrStereo;
    return kResultOk;
}

tresult Vst3Plugin::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32 Vst3Plugin::getLatencySamples()
{
    return static_cast<uint32>(effect->Latency() > 0 ? effect->Latency() : 0);
}

uint32 Vst3Plugin::getTailSamples()
{
    return static_cast<uint32>(effect->TailSize() > 0 ? effect->TailSize() : kNoTail);
}

uint32 Vst3Plugin::getProcessContextRequirements()
{
    // The effect reads nothing of the host's time line (tempo, position, transport), so the host
    // need fill in none of it.
    return 0;
}

// ---- The effect's requests ---------------------------------------------------------------------------

void Vst3Plugin::BeginEdit(int32_t index)
{
    if (handler && index >= 0 && index < description.parameterCount)
        handler->beginEdit(description.parameters[index].id);
}

void Vst3Plugin::EndEdit(int32_t index)
{
    if (handler && index >= 0 && index < description.parameterCount)
        handler->endEdit(description.parameters[index].id);
}

void Vst3Plugin::Automate(int32_t index, double normalized)
{
    // An edit in the plug-in (its editor): the controller reads the effect's value again.
    ForgetControllerValue(index);
    if (handler && index >= 0 && index < description.parameterCount)
        handler->performEdit(description.parameters[index].id, normalized);
}

void Vst3Plugin::UpdateDisplay()
{
    // The base sends it after the plug-in lock is released, never from the audio thread. What
    // made it (a state load, a program switch) forgot the kept sets under the lock; a set the
    // host made since is its newest and stays.
    if (handler)
        handler->restartComponent(kParamValuesChanged);
}

int32_t Vst3Plugin::SamplePosition()
{
    const ProcessContext* context = processContext;
    if (!context || context->projectTimeSamples < 0)
        return 0;
    return static_cast<int32_t>(context->projectTimeSamples & 0x7FFFFFFF);
}

double Vst3Plugin::Tempo()
{
    const ProcessContext* context = processContext;
    return context && (context->state & ProcessContext::kTempoValid) && context->tempo >= 0.0 ? context->tempo
                                                                                              : 0.0;
}

void Vst3Plugin::TimeSignature(int32_t* numerator, int32_t* denominator)
{
    const ProcessContext* context = processContext;
    const bool valid = context && (context->state & ProcessContext::kTimeSigValid) &&
                       context->timeSigNumerator >= 0 && context->timeSigDenominator >= 0;
    if (numerator)
        *numerator = valid ? context->timeSigNumerator : 0;
    if (denominator)
        *denominator = valid ? context->timeSigDenominator : 0;
}

void Vst3Plugin::TransportState(TransportInfo* info)
{
    const ProcessContext* context = processContext;
    if (!info || !context)
        return;
    info->samplePosition = static_cast<double>(context->projectTimeSamples);
    if ((context->state & ProcessContext::kProjectTimeMusicValid) && context->projectTimeMusic >= 0.0)
        info->ppqPosition = context->projectTimeMusic;
    if ((context->state & ProcessContext::kTempoValid) && context->tempo > 0.0)
        info->tempo = context->tempo;
    if ((context->state & ProcessContext::kBarPositionValid) && context->barPositionMusic >= 0.0)
        info->lastBar = context->barPositionMusic;
    if ((context->state & ProcessContext::kCycleValid) && context->cycleStartMusic >= 0.0 &&
        context->cycleEndMusic >= 0.0)
    {
        info->cycleStart = context->cycleStartMusic;
        info->cycleEnd = context->cycleEndMusic;
    }
    if ((context->state & ProcessContext::kTimeSigValid) && context->timeSigNumerator > 0 &&
        context->timeSigDenominator > 0)
    {
        info->numerator = context->timeSigNumerator;
        info->denominator = context->timeSigDenominator;
    }
    info->running = (context->state & ProcessContext::kPlaying) != 0;
    info->looping = (context->state & ProcessContext::kCycleActive) != 0;
}

bool Vst3Plugin::IsRenderingOffline()
{
    return processMode == kOffline;
}

// ---- The view -------------------------------------------------------------------------------------------

IPlugView* Vst3Plugin::createView(FIDString name)
{
    try
    {
        PluginLockGuard guard(effect->Lock());
        if (!name || std::strcmp(name, kEditorViewName) != 0 || !effect->Editor())
            return nullptr;
        if (view)
            return nullptr; // one editor at a time, as the editor object is one
        view = new Vst3EditorView(*this);
        return view;
    }
    catch (...)
    {
        return nullptr;
    }
}

bool Vst3Plugin::ResizeEditorWindow(int32_t width, int32_t height)
{
    // The user-interface thread, on which the view also lives and dies: it stays while asked.
    Vst3EditorView* shown = nullptr;
    {
        PluginLockGuard guard(effect->Lock());
        shown = view;
    }
    return shown && shown->ResizeFrame(width, height);
}

bool Vst3Plugin::ViewHasTimer()
{
    PluginLockGuard guard(effect->Lock());
    return view && view->HasTimer();
}

void Vst3Plugin::ViewClosed(Vst3EditorView* closed)
{
    PluginLockGuard guard(effect->Lock());
    if (view == closed)
        view = nullptr;
}
