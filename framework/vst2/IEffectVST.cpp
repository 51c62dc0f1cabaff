// The effect record, construction, editor plumbing, host-specific initialisation and
// the audio and parameter callbacks the host calls through the record.
#include "IEffectVST.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kStartBlockSize = 1024;

int32_t ArrangementTypeFor(int32_t channels)
{
    switch (channels)
    {
    case 0:
        return kSpeakerArrEmpty;
    case 1:
        return kSpeakerArrMono;
    case 2:
        return kSpeakerArrStereo;
    default:
        return kSpeakerArrUserDefined;
    }
}

int16_t ToRectCoordinate(int32_t pixels)
{
    return static_cast<int16_t>(std::clamp<int32_t>(pixels, 0, INT16_MAX));
}

// Hosts that only give stereo pins work, whatever the configurations say.
bool HostNeedsStereo(int32_t id)
{
    return id == 15 || id == 17 || id == 18 || id == 20; // forte, audition, orion, sawstudio
}

// The hooks of an effect that has none of its own.
class DefaultVstHooks final : public IVstEffectHooks
{
};
DefaultVstHooks defaultHooks;

// A dispatcher call passes a list of MIDI events back at once at most; more grows the room.
constexpr size_t kKeptMidiRoom = 256;
} // namespace

IEffectVST::IEffectVST(audioMasterCallback hostCallback, IEffectBase* plugin)
    : plugin(plugin), hostCallback(hostCallback)
{
    hooks = dynamic_cast<IVstEffectHooks*>(plugin);
    if (!hooks)
        hooks = &defaultHooks;
    if (plugin->Description().doesMidi)
        keptMidi.reserve(kKeptMidiRoom);
    effect = AEffect{};
    effect.magic = kEffectMagic;
    effect.dispatcher = &IEffectVST::VSTDispatcher;
    effect.process = &IEffectVST::VSTProcess;
    effect.setParameter = &IEffectVST::VSTSetParameter;
    effect.getParameter = &IEffectVST::VSTGetParameter;
    effect.numPrograms = plugin->PresetCount();
    effect.numParams = plugin->ParamCount();
    // The main inputs, then the key's (the side chain's pins follow the main ones).
    effect.numInputs = HostInputCount();
    effect.numOutputs = plugin->OutputCount();
    effect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    if (plugin->LegalIO(1, -1))
        effect.flags |= effFlagsCanMono;
    effect.initialDelay = plugin->Latency();
    effect.ioRatio = 1.0f;
    effect.object = this;
    effect.uniqueID = plugin->UniqueId();
    effect.version = VersionDecimal();
    effect.processReplacing = &IEffectVST::VSTProcessReplacing;
    effect.processDoubleReplacing = &IEffectVST::VSTProcessDoubleReplacing;

    editRect = ERect{};
    inputArrangement = VstSpeakerArrangement{};
    inputArrangement.type = ArrangementTypeFor(HostInputCount());
    inputArrangement.numChannels = HostInputCount();
    outputArrangement = VstSpeakerArrangement{};
    outputArrangement.type = ArrangementTypeFor(plugin->OutputCount());
    outputArrangement.numChannels = plugin->OutputCount();

    plugin->ConnectInputs(0, plugin->InputCount(), true);
    plugin->ConnectOutputs(0, plugin->OutputCount(), true);
    plugin->SetBlockSize(kStartBlockSize);
    plugin->SetHost(this);
    EditorChanged(); // the effect attached its editor before it had a host
}

IEffectVST::~IEffectVST()
{
    programChunk.Clear();
    bankChunk.Clear();
    receivedChunk.Clear();
    delete plugin;
}

IEffectVST* IEffectVST::FromEffect(AEffect* effect)
{
    return effect ? static_cast<IEffectVST*>(effect->object) : nullptr;
}

// major x 10000 + minor x 100 + bugfix, from the packed version (major in bits 16 and up).
int32_t IEffectVST::VersionDecimal() const
{
    const int32_t version = plugin->Version();
    const int32_t major = version >> 16;
    const int32_t minor = (version >> 8) & 0xFF;
    const int32_t bugfix = version & 0xFF;
    return major * 10000 + minor * 100 + bugfix;
}

void IEffectVST::SetEditRectFromEditor()
{
    const IEditorLink* editor = plugin->Editor();
    editRect.top = 0;
    editRect.left = 0;
    editRect.bottom = ToRectCoordinate(editor->EditorHeight());
    editRect.right = ToRectCoordinate(editor->EditorWidth());
}

// The host learns the editor from the flag and the rectangle (every platform has a window layer).
void IEffectVST::EditorChanged()
{
    if (!plugin->Editor())
        return;
    effect.flags |= effFlagsHasEditor;
    SetEditRectFromEditor();
}

void IEffectVST::InitForHost()
{
    if (hostInitDone)
        return;
    hostInitDone = true;
    if (HostNeedsStereo(HostId()))
    {
        // Inputs from 2 on disconnected, outputs from 2 on connected: these hosts give stereo
        // pins whatever the configurations say.
        plugin->ConnectInputs(2, plugin->InputCount() - 2, false);
        plugin->ConnectOutputs(2, plugin->OutputCount() - 2, true);
        plugin->ConnectSideChain(false);
    }
    effect.numInputs = HostInputCount();
    inputArrangement.numChannels = HostInputCount();
    effect.numOutputs = plugin->OutputCount();
    outputArrangement.numChannels = plugin->OutputCount();
    hooks->HostIdentified(hostId, hostVersion);
}

// ---- Audio callbacks ----------------------------------------------------------------------------

int32_t IEffectVST::HostInputCount() const
{
    return plugin->InputCount() + (plugin->IsSideChainConnected() ? plugin->SideChainInputCount() : 0);
}

// The key's arrays in the host's input list: after the main inputs, while the host passes them
// (a host that said it passes only the main inputs passes none); a null array is silence.
template <class Sample> Sample** IEffectVST::KeyArrays(Sample** inputs) const
{
    if (!inputs || plugin->SideChainInputCount() == 0 || !plugin->IsSideChainConnected())
        return nullptr;
    return inputs + plugin->InputCount();
}

// Inside the routing's audio bracket: the connections do not change while this runs.
bool IEffectVST::HostArraysPresent(const void* inputs, const void* outputs) const
{
    int32_t connectedInputs = 0;
    for (int32_t i = 0; i < plugin->InputCount(); ++i)
        connectedInputs += plugin->InputChannelAt(i)->connected ? 1 : 0;
    int32_t connectedOutputs = 0;
    for (int32_t i = 0; i < plugin->OutputCount(); ++i)
        connectedOutputs += plugin->OutputChannelAt(i)->connected ? 1 : 0;
    if (connectedInputs > 0 && !inputs)
        return false;
    if (connectedOutputs > 0 && !outputs)
        return false;
    const void* const* in = static_cast<const void* const*>(inputs);
    const void* const* out = static_cast<const void* const*>(outputs);
    for (int32_t i = 0; i < connectedInputs; ++i)
        if (!in[i])
            return false;
    for (int32_t i = 0; i < connectedOutputs; ++i)
        if (!out[i])
            return false;
    return true;
}

// The callbacks below are where host threads enter the plug-in: whatever the effect throws ends
// here, since nothing may unwind into the host. The audio callbacks take no lock: the routing's
// audio bracket keeps connection and block-size changes out while a block runs, and a block
// that arrives during one is silenced by the base.
void IEffectVST::RenderFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate)
{
    try
    {
        IEffectBase::AudioBlock block(*plugin);
        if (frames <= 0 || (block.Entered() && !HostArraysPresent(inputs, outputs)))
            return;
        // A block kept out by a routing or block-size change still goes to the base, which
        // silences the outputs the host passed instead of leaving them as they were.
        plugin->ProcessFloatBlock(inputs, outputs, frames, accumulate, nullptr, 0, KeyArrays(inputs));
    }
    catch (...)
    {
    }
}

void IEffectVST::RenderDoubleBlock(double** inputs, double** outputs, int32_t frames)
{
    try
    {
        IEffectBase::AudioBlock block(*plugin);
        if (frames <= 0 || (block.Entered() && !HostArraysPresent(inputs, outputs)))
            return;
        plugin->ProcessDoubleBlock(inputs, outputs, frames, nullptr, 0, KeyArrays(inputs));
    }
    catch (...)
    {
    }
}

void IEffectVST::VSTProcess(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (IEffectVST* adapter = FromEffect(effect))
        adapter->RenderFloatBlock(inputs, outputs, frames, true);
}

void IEffectVST::VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (IEffectVST* adapter = FromEffect(effect))
        adapter->RenderFloatBlock(inputs, outputs, frames, false);
}

void IEffectVST::VSTProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t frames)
{
    if (IEffectVST* adapter = FromEffect(effect))
        adapter->RenderDoubleBlock(inputs, outputs, frames);
}

// ---- Parameter callbacks ------------------------------------------------------------------------

// A parameter's value is a single atomic value: reading it needs no lock, so a host may ask from
// its audio thread. A set still waiting for the plug-in lock reads back as set.
float IEffectVST::VSTGetParameter(AEffect* effect, int32_t index)
{
    IEffectVST* adapter = FromEffect(effect);
    if (!adapter)
        return 0.0f;
    return static_cast<float>(adapter->plugin->HostParameterValue(index));
}

void IEffectVST::VSTSetParameter(AEffect* effect, int32_t index, float value)
{
    IEffectVST* adapter = FromEffect(effect);
    if (!adapter)
        return;
    try
    {
        adapter->plugin->SetParameterFromHost(index, value);
    }
    catch (...)
    {
    }
}
