// The dispatcher: every opcode the host sends through the record, translated into operations of
// the plug-in base. The host's user-interface thread; under the plug-in lock, which is why the
// host is asked nothing here: the base keeps its notifications until the lock is released.
#include "IEffectVST.h"

#include "EffectState.h"
#include "HostText.h"
#include "ProcessingSetup.h"
#include "VstBankChunk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
constexpr intptr_t kIdentifyAnswer = 0x4E764566; // 'NvEf'
constexpr intptr_t kVendorSpecificAnswer = 0xBEEF;
constexpr intptr_t kCockosAnswer = static_cast<intptr_t>(0xBEEF0000);
constexpr int32_t kVendorFormatValue = 7; // value: parameter, opt: normalized value, ptr: text
constexpr int32_t kVendorIsStepped = 8;   // value: parameter

bool TextIs(const char* text, const char* expected)
{
    return std::strcmp(text, expected) == 0;
}

// A pointer-sized value that must name an int32 index; anything else becomes -1.
int32_t IndexFromValue(intptr_t value)
{
    return (value >= 0 && value <= INT32_MAX) ? static_cast<int32_t>(value) : -1;
}
} // namespace

intptr_t IEffectVST::VSTDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt)
{
    IEffectVST* adapter = FromEffect(effect);
    if (!adapter)
        return 0;
    if (opcode == effClose)
    {
        // Wait for a callback still running on another thread, then let go of the lock before the
        // object that holds it (and the record the host called through) is destroyed.
        adapter->Lock().Lock();
        adapter->Lock().Unlock();
        delete adapter;
        return 0;
    }
    try
    {
        // The editor's idle work is the window thread's, which never holds the plug-in lock (the
        // editor takes it where it changes parameters), as on a system that delivers window
        // events itself.
        if (opcode == effEditIdle)
        {
            if (IEditorLink* editor = adapter->plugin->Editor())
                editor->IdleWindow();
            return 0;
        }
        // Opening and closing the window too: a window layer serialises its calls with a lock of
        // its own, under which its event handling takes the plug-in lock, so taking the two the
        // other way round here could deadlock with a host idling from another thread.
        if (opcode == effEditOpen)
            return adapter->EditOpen(ptr);
        if (opcode == effEditClose)
            return adapter->EditClose();
        // Before a window opens, the size the host is told follows the screen's scale; reading
        // it is the window layer's work, so it happens outside the lock too.
        if (opcode == effEditGetRect && !adapter->editorWindowOpen.load())
            if (IEditorLink* editor = adapter->plugin->Editor())
                editor->UpdateScreenScale();
        // What an opcode needs to ask the host is asked before the lock is taken.
        if (opcode == effOpen)
            adapter->HostId();
        else if (opcode == effMainsChanged && value != 0 && adapter->plugin->Description().doesMidi)
            adapter->CallHost(audioMasterWantMidi);
        intptr_t result = 0;
        {
            PluginLockGuard guard(adapter->Lock()); // inside the try: taking the lock may throw too
            // Host calls that come up under the lock (automation, display updates) are sent when
            // the guard releases it; the MIDI kept under it right after.
            result = adapter->Dispatch(opcode, index, value, ptr, opt);
        }
        adapter->SendKeptMidi();
        return result;
    }
    catch (...)
    {
        return 0; // nothing may unwind into the host
    }
}

intptr_t IEffectVST::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    char* text = static_cast<char*>(ptr);
    IEffectParam* param = plugin->ParamAt(index);

    switch (opcode)
    {
    case effOpen:
        InitForHost();
        plugin->NotifyAllParameters();
        return 0;

    case effClose: // handled by VSTDispatcher, which must release the lock first
        return 0;

    case effSetProgram:
        // Hosts re-read the parameters only when told; but a host that brackets its switch with
        // effBeginSetProgram and effEndSetProgram reads them itself, and some take the notice as
        // the plug-in's own edit (Ardour then shows the program it picked as modified).
        if (plugin->SwitchPreset(IndexFromValue(value)) &&
            !hostSwitchesProgram.load(std::memory_order_relaxed))
            plugin->ReportPresetChange();
        return 0;

    case effBeginSetProgram:
        hostSwitchesProgram.store(true, std::memory_order_relaxed);
        return 0;

    case effEndSetProgram:
        hostSwitchesProgram.store(false, std::memory_order_relaxed);
        return 0;

    case effGetProgram:
        return plugin->CurrentPreset();

    case effSetProgramName:
        if (!text)
            return 0;
        plugin->ModifyCurrentPreset(text);
        plugin->PresetsChanged();
        return 0;

    case effGetProgramName:
        CopyHostText(text, plugin->PresetName(plugin->CurrentPreset()), kVstMaxProgNameLen);
        return 0;

    case effGetParamLabel:
        if (param)
            CopyHostText(text, param->DisplayLabel(), kVstMaxParamStrLen);
        return 0;

    case effGetParamDisplay:
        if (param)
            CopyHostText(text, param->FormatCurrentValue().Get(), kVstMaxParamStrLen);
        return 0;

    case effGetParamName:
        if (param)
            CopyHostText(text, param->Name(), kVstMaxParamStrLen);
        return 0;

    case effSetSampleRate:
        // The opcode has no failure answer: a rate the effect does not run at leaves the last one.
        if (!IsSupportedSampleRate(static_cast<double>(opt)))
            return 0;
        plugin->SetSampleRate(static_cast<double>(opt));
        plugin->Reset();
        return 0;

    case effSetBlockSize:
        // The same for a block size; VST 2 declares no smallest block.
        if (!AreSupportedBlockBounds(0, static_cast<int64_t>(value)))
            return 0;
        plugin->SetBlockSize(static_cast<int32_t>(value));
        plugin->Reset();
        return 0;

    case effMainsChanged:
        plugin->ActivationChanged(value != 0);
        if (value == 0)
            plugin->Reset();
        return 0;

    case effEditGetRect:
        if (!ptr || !plugin->Editor())
            return 0;
        *static_cast<ERect**>(ptr) = &editRect;
        return 1;

    case effEditOpen:  // handled by VSTDispatcher, outside the lock
    case effEditClose: // the same
    case effEditIdle:  // the same
        return 0;

    case effIdentify:
        return kIdentifyAnswer;

    case effGetChunk:
        return GetChunk(index == 0, ptr);

    case effSetChunk:
        return SetChunk(index == 0, value, ptr);

    case effProcessEvents:
        return ProcessEvents(static_cast<const VstEvents*>(ptr));

    case effCanBeAutomated:
        return 1;

    case effString2Parameter:
        return String2Parameter(index, text);

    case effGetProgramNameIndexed:
        if (!text)
            return 0;
        CopyHostText(text, plugin->PresetName(index), kVstMaxProgNameLen);
        return text[0] != '\0' ? 1 : 0;

    case effGetInputProperties:
        return PinProperties(true, index, static_cast<VstPinProperties*>(ptr));

    case effGetOutputProperties:
        return PinProperties(false, index, static_cast<VstPinProperties*>(ptr));

    case effGetPlugCategory:
        return plugin->IsInstrument() ? kPlugCategSynth : kPlugCategEffect;

    case effProcessVarIo:
        return 0;

    case effSetSpeakerArrangement:
        return SetSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangement*>(value),
                                     static_cast<const VstSpeakerArrangement*>(ptr));

    case effGetEffectName:
        if (!text)
            return 0;
        CopyHostText(text, plugin->EffectName(), kVstMaxEffectNameLen);
        return 1;

    case effGetVendorString:
        if (!text)
            return 0;
        CopyHostText(text, plugin->MakerName(), kVstMaxVendorStrLen);
        return 1;

    case effGetProductString:
        if (!text)
            return 0;
        CopyHostText(text, plugin->ProductName(), kVstMaxProductStrLen);
        return 1;

    case effGetVendorVersion:
        return VersionDecimal();

    case effVendorSpecific:
        return VendorSpecific(index, value, ptr, opt);

    case effCanDo:
        return CanDo(text);

    case effGetTailSize:
        return plugin->TailSize();

    case effIdle:
        return 0;

    case effGetVstVersion:
        return kVstVersion;

    case effGetParameterProperties:
        return ParameterProperties(index, static_cast<VstParameterProperties*>(ptr));

    case effSetBypass:
        // The host's bypass button is a state of its own: moving the bypass parameter instead
        // would let the editor's BYPASS switch turn the sound back on while the host, which
        // VST 2 cannot tell, still shows the plug-in bypassed. The effect glides to bypass while
        // either is on. Without a bypass parameter the host bypasses by itself (answer 0).
        if (plugin->BypassParameter() < 0)
            return 0;
        SetHostBypass(value != 0);
        return 1;

    case effGetMidiKeyName:
    {
        MidiKeyName* key = static_cast<MidiKeyName*>(ptr);
        if (!key)
            return 0;
        key->keyName[0] = '\0';
        const bool named = hooks->MidiNoteName(key->thisKeyNumber, key->keyName);
        key->keyName[kVstMaxNameLen - 1] = '\0';
        return named ? 1 : 0;
    }

    case effGetSpeakerArrangement:
        if (value != 0)
            *reinterpret_cast<VstSpeakerArrangement**>(value) = &inputArrangement;
        if (ptr)
            *static_cast<VstSpeakerArrangement**>(ptr) = &outputArrangement;
        return 1;

    default: // effGetVu, effEditDraw, effStartProcess, effStopProcess, effSetProcessPrecision, ...
        return 0;
    }
}

intptr_t IEffectVST::EditOpen(void* parent)
{
    IEditorLink* editor = plugin->Editor();
    if (!editor)
        return 0;
    // An open window is replaced, or closed when the new one cannot be made.
    const bool opened = editor->OpenWindow(parent) != nullptr;
    editorWindowOpen.store(opened);
    if (!opened)
        return 0;
    PluginLockGuard guard(Lock());
    plugin->EditorOpened();
    return 1;
}

intptr_t IEffectVST::EditClose()
{
    IEditorLink* editor = plugin->Editor();
    if (!editor || !editorWindowOpen.exchange(false))
        return 0;
    {
        PluginLockGuard guard(Lock());
        plugin->EditorClosed();
    }
    editor->CloseWindow();
    return 1;
}

intptr_t IEffectVST::GetChunk(bool isBank, void* ptr)
{
    if (!ptr)
        return 0;
    StateChunk& chunk = isBank ? bankChunk : programChunk;
    if (!(isBank ? SaveBankState(*plugin, chunk) : SaveProgramState(*plugin, chunk)))
        return 0;
    *static_cast<void**>(ptr) = chunk.Data();
    return chunk.Size();
}

intptr_t IEffectVST::SetChunk(bool isBank, intptr_t byteCount, const void* ptr)
{
    // A negative or oversize count is no chunk at all; refusing it keeps the parameters untouched.
    if (!ptr || byteCount < 0 || byteCount > INT32_MAX)
        return 0;
    StateChunk& chunk = receivedChunk;
    const int32_t size = static_cast<int32_t>(byteCount);
    chunk.ResizeZeroed(size);
    if (chunk.Size() != size)
        return 0; // the copy could not be made
    if (size > 0)
        std::memcpy(chunk.Data(), ptr, static_cast<size_t>(size));

    // A refused chunk changes nothing, the current preset included. A whole chunk reaches the
    // audio thread as one step.
    IEffectBase::StateLoad load(*plugin);
    if (!(isBank ? LoadBankState(*plugin, chunk) : LoadProgramState(*plugin, chunk)))
        return 0;
    plugin->ReportPresetChange(); // hosts re-read the parameters only when told
    return 1;
}

intptr_t IEffectVST::ProcessEvents(const VstEvents* events)
{
    if (!events)
        return 0;
    for (int32_t i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = events->events[i];
        if (!event)
            continue;
        if (event->type == kVstMidiType)
        {
            const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
            MidiMessage message;
            message.offset = midi->deltaFrames;
            message.status = static_cast<uint8_t>(midi->midiData[0]);
            message.data1 = static_cast<uint8_t>(midi->midiData[1]);
            message.data2 = static_cast<uint8_t>(midi->midiData[2]);
            hooks->HandleMidiMessage(message, *this);
        }
        else if (event->type == kVstSysExType)
        {
            const VstMidiSysexEvent* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            SysExMessage message;
            message.offset = sysex->deltaFrames;
            message.size = sysex->dumpBytes;
            message.data = reinterpret_cast<const uint8_t*>(sysex->sysexDump);
            hooks->HandleSysEx(message, *this);
        }
    }
    return 1;
}

// The host's switch is its own: the effect's bypass parameter stays where it is (see effSetBypass).
void IEffectVST::SetHostBypass(bool on)
{
    PluginLockGuard guard(Lock());
    if (hostBypassed.exchange(on, std::memory_order_relaxed) != on)
        plugin->HostBypassChanged();
}

intptr_t IEffectVST::String2Parameter(int32_t index, const char* text)
{
    IEffectParam* param = plugin->ParamAt(index);
    if (!param)
        return 0;
    if (!text)
        return 1;
    double value = 0.0;
    if (!param->ValueFromText(text, &value))
        return 0;
    plugin->ApplyParameterValue(index, value);
    return 1;
}

intptr_t IEffectVST::CanDo(const char* text)
{
    if (!text)
        return 0;
    if (TextIs(text, "receiveVstTimeInfo"))
        return 1;
    if (plugin->Description().doesMidi &&
        (TextIs(text, "sendVstEvents") || TextIs(text, "sendVstMidiEvent") ||
         TextIs(text, "receiveVstEvents") || TextIs(text, "receiveVstMidiEvent")))
        return 1;
    if (TextIs(text, "bypass"))
        return plugin->BypassParameter() >= 0 ? 1 : 0;
    if (TextIs(text, "hasCockosExtensions"))
    {
        hostExtensionFlags |= 1;
        return kCockosAnswer;
    }
    if (TextIs(text, "hasCockosViewAsConfig"))
    {
        hostExtensionFlags |= 2;
        return kCockosAnswer;
    }
    return 0;
}

intptr_t IEffectVST::PinProperties(bool isInput, int32_t index, VstPinProperties* properties) const
{
    const int32_t count = isInput ? HostInputCount() : plugin->OutputCount();
    if (!properties || index < 0 || index >= count)
        return 0;
    // Pairs of channels form stereo pins: the even one below the last is the pair's first.
    properties->flags = kVstPinIsActive;
    if (index % 2 == 0 && index < count - 1)
        properties->flags |= kVstPinIsStereo;
    const char* label = !isInput ? plugin->OutputChannelAt(index)->label.Get()
                        : index >= plugin->InputCount()
                            ? plugin->SideChainInputLabel(index - plugin->InputCount())
                            : plugin->InputChannelAt(index)->label.Get();
    if (label[0] != '\0')
        std::snprintf(properties->label, sizeof(properties->label), "%s", label);
    else
        std::snprintf(properties->label, sizeof(properties->label), isInput ? "Input %d" : "Output %d",
                      index + 1);
    return 1;
}

// A two-state parameter is a switch to the host (shown as a toggle, not as a slider); the other
// parameters have no properties beyond what the parameter opcodes tell.
intptr_t IEffectVST::ParameterProperties(int32_t index, VstParameterProperties* properties) const
{
    const IEffectParam* param = plugin->ParamAt(index);
    if (!param || !properties || param->Kind() != ParamKind::Bool)
        return 0;
    *properties = VstParameterProperties{};
    properties->flags = kVstParameterIsSwitch;
    CopyHostText(properties->label, param->Name(), kVstMaxLabelLen - 1);
    CopyHostText(properties->shortLabel, param->Name(), kVstMaxShortLabelLen - 1);
    return 1;
}

intptr_t IEffectVST::SetSpeakerArrangement(const VstSpeakerArrangement* inputs,
                                           const VstSpeakerArrangement* outputs)
{
    if (inputs)
    {
        // The key's pins are given only with the main ones and all of the key's.
        const int32_t all = plugin->InputCount() + plugin->SideChainInputCount();
        const int32_t n = std::clamp(inputs->numChannels, 0, plugin->InputCount());
        plugin->ConnectInputs(0, n, true);
        plugin->ConnectInputs(n, plugin->InputCount() - n, false);
        if (plugin->SideChainInputCount() > 0)
            plugin->ConnectSideChain(inputs->numChannels >= all);
        effect.numInputs = HostInputCount();
    }
    if (outputs)
    {
        const int32_t n = std::clamp(outputs->numChannels, 0, plugin->OutputCount());
        plugin->ConnectOutputs(0, n, true);
        plugin->ConnectOutputs(n, plugin->OutputCount() - n, false);
    }
    return 1;
}

intptr_t IEffectVST::VendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    const IEffectParam* param = plugin->ParamAt(IndexFromValue(value));
    if (index == kVendorFormatValue)
    {
        if (!ptr)
            return 0;
        if (param && std::isfinite(opt))
            CopyHostText(static_cast<char*>(ptr), param->FormatValue(opt, true, true).Get(),
                         kParamTextSize - 1);
        return kVendorSpecificAnswer;
    }
    if (index == kVendorIsStepped)
        return (param && param->Kind() != ParamKind::Double) ? kVendorSpecificAnswer : 0;
    return 0;
}
