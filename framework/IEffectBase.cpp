#include "IEffectBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

    CopyName(this->effectName, effectName);
    CopyName(this->productName, productName);
    CopyName(this->makerName, makerName);

    const auto [maxInputs, maxOutputs] = ParseChannelConfigs(channelText ? channelText : "");
    CreateChannels(maxInputs, maxOutputs);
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
}

void IEffectBase::ActivationChanged(bool active)
{
    (void)active;
    PluginLockGuard guard(pluginLock);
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
