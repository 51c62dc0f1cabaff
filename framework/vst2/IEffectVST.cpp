// The effect record, construction, editor and latency plumbing, host-specific initialisation and
// the audio and parameter callbacks the host calls through the record.
#include "IEffectVST.h"

#include "EditorWindowSupport.h"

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
} // namespace

IEffectVST::IEffectVST(audioMasterCallback hostCallback, int32_t paramCount, const char* channelText,
                       int32_t presetCount, const char* effectName, const char* productName,
                       const char* makerName, int32_t version, int32_t uniqueId, int32_t makerId,
                       bool doesStateChunks, bool isInstrument, bool doesMidi)
    : IEffectBase(paramCount, channelText, presetCount, effectName, productName, makerName, version, uniqueId,
                  makerId, doesStateChunks, isInstrument, doesMidi),
      hostCallback(hostCallback)
{
    effect = AEffect{};
    effect.magic = kEffectMagic;
    effect.dispatcher = &IEffectVST::VSTDispatcher;
    effect.process = &IEffectVST::VSTProcess;
    effect.setParameter = &IEffectVST::VSTSetParameter;
    effect.getParameter = &IEffectVST::VSTGetParameter;
    effect.numPrograms = PresetCount();
    effect.numParams = ParamCount();
    effect.numInputs = InputCount();
    effect.numOutputs = OutputCount();
    effect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    if (LegalIO(1, -1))
        effect.flags |= effFlagsCanMono;
    effect.initialDelay = 0;
    effect.ioRatio = 1.0f;
    effect.object = this;
    effect.uniqueID = uniqueId;
    effect.version = VersionDecimal();
    effect.processReplacing = &IEffectVST::VSTProcessReplacing;
    effect.processDoubleReplacing = &IEffectVST::VSTProcessDoubleReplacing;

    editRect = ERect{};
    inputArrangement = VstSpeakerArrangement{};
    inputArrangement.type = ArrangementTypeFor(InputCount());
    inputArrangement.numChannels = InputCount();
    outputArrangement = VstSpeakerArrangement{};
    outputArrangement.type = ArrangementTypeFor(OutputCount());
    outputArrangement.numChannels = OutputCount();

    ConnectInputs(0, InputCount(), true);
    ConnectOutputs(0, OutputCount(), true);
    SetBlockSize(kStartBlockSize);
}

IEffectVST::~IEffectVST()
{
    programChunk.Clear();
    bankChunk.Clear();
}

IEffectVST* IEffectVST::FromEffect(AEffect* effect)
{
    return effect ? static_cast<IEffectVST*>(effect->object) : nullptr;
}

// major x 10000 + minor x 100 + bugfix, from the packed version (major in bits 16 and up).
int32_t IEffectVST::VersionDecimal() const
{
    const int32_t major = version >> 16;
    const int32_t minor = (version >> 8) & 0xFF;
    const int32_t bugfix = version & 0xFF;
    return major * 10000 + minor * 100 + bugfix;
}

void IEffectVST::SetEditRectFromEditor()
{
    editRect.top = 0;
    editRect.left = 0;
    editRect.bottom = ToRectCoordinate(editor->EditorHeight());
    editRect.right = ToRectCoordinate(editor->EditorWidth());
}

void IEffectVST::AttachEditor(IEditorLink* newEditor)
{
    if (!newEditor)
        return;
    IEffectBase::AttachEditor(newEditor);
    if (!editor)
        return;
    if (PlatformHasEditorWindow())
        effect.flags |= effFlagsHasEditor;
    SetEditRectFromEditor();
}

void IEffectVST::EditorSizeChanged(int32_t width, int32_t height)
{
    (void)width, (void)height; // the editor's own size is the one that counts
    if (!editor)
        return;
    SetEditRectFromEditor();
    EditorResized();
}

void IEffectVST::SetLatency(int32_t samples)
{
    effect.initialDelay = samples;
    IEffectBase::SetLatency(samples);
}

void IEffectVST::InitForHost()
{
    if (hostInitDone)
        return;
    hostInitDone = true;
    if (HostNeedsStereo(HostId()))
        RestrictToStereo();
    effect.numInputs = InputCount();
    inputArrangement.numChannels = InputCount();
    effect.numOutputs = OutputCount();
    outputArrangement.numChannels = OutputCount();
    HostIdentified();
}

// ---- Audio callbacks ----------------------------------------------------------------------------

bool IEffectVST::HostArraysPresent(const void* inputs, const void* outputs) const
{
    int32_t connectedInputs = 0;
    for (int32_t i = 0; i < InputCount(); ++i)
        connectedInputs += InputChannelAt(i)->connected ? 1 : 0;
    int32_t connectedOutputs = 0;
    for (int32_t i = 0; i < OutputCount(); ++i)
        connectedOutputs += OutputChannelAt(i)->connected ? 1 : 0;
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

// The callbacks below are where host threads enter the plug-in: whatever the effect or the lock
// throws ends here, since nothing may unwind into the host. The lock guards sit inside the try
// blocks, so an exception releases the lock before it is caught.
void IEffectVST::RenderFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate)
{
    try
    {
        PluginLockGuard guard(pluginLock);
        if (doesMidi)
            CallHost(audioMasterWantMidi);
        if (frames <= 0 || !HostArraysPresent(inputs, outputs))
            return;
        ProcessFloatBlock(inputs, outputs, frames, accumulate);
    }
    catch (...)
    {
    }
}

void IEffectVST::VSTProcess(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (IEffectVST* plugin = FromEffect(effect))
        plugin->RenderFloatBlock(inputs, outputs, frames, true);
}

void IEffectVST::VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (IEffectVST* plugin = FromEffect(effect))
        plugin->RenderFloatBlock(inputs, outputs, frames, false);
}

void IEffectVST::VSTProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t frames)
{
    IEffectVST* plugin = FromEffect(effect);
    if (!plugin)
        return;
    try
    {
        PluginLockGuard guard(plugin->pluginLock);
        if (plugin->doesMidi)
            plugin->CallHost(audioMasterWantMidi);
        if (frames <= 0 || !plugin->HostArraysPresent(inputs, outputs))
            return;
        plugin->ProcessDoubleBlock(inputs, outputs, frames);
    }
    catch (...)
    {
    }
}

// ---- Parameter callbacks ------------------------------------------------------------------------

float IEffectVST::VSTGetParameter(AEffect* effect, int32_t index)
{
    IEffectVST* plugin = FromEffect(effect);
    if (!plugin)
        return 0.0f;
    try
    {
        PluginLockGuard guard(plugin->pluginLock);
        const IEffectParam* param = plugin->ParamAt(index);
        return param ? static_cast<float>(param->NormalizedValue()) : 0.0f;
    }
    catch (...)
    {
        return 0.0f;
    }
}

void IEffectVST::VSTSetParameter(AEffect* effect, int32_t index, float value)
{
    IEffectVST* plugin = FromEffect(effect);
    if (!plugin)
        return;
    // A NaN or infinity would survive the range limit of some mappings and reach the engine.
    if (!std::isfinite(value))
        return;
    try
    {
        PluginLockGuard guard(plugin->pluginLock);
        plugin->SetParameterFromHost(index, value);
    }
    catch (...)
    {
    }
}

void IEffectVST::SetParameterFromHost(int32_t index, double normalized)
{
    IEffectParam* param = ParamAt(index);
    if (!param)
        return;
    // Limited here too, so the controls never hold a value the parameter cannot take.
    normalized = IEffectParam::LimitNormalized(normalized);
    if (editor)
        editor->SetParameterFromPlugin(index, normalized, true);
    param->SetFromNormalized(normalized);
    ParameterChanged(index);
}
