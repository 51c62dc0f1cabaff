#pragma once
// The interface-independent plug-in: identity, parameters, presets, channels, the attached editor
// and the one lock that serialises everything the host, the audio thread and the editor do.
// Every plug-in derives from it through the host adapter.
#include "Channels.h"
#include "GrowableBuffer.h"
#include "IEditorLink.h"
#include "IEffectParam.h"
#include "IEffectPreset.h"
#include "PluginLock.h"
#include "PluginMessages.h"
#include "PointerList.h"
#include "StateChunk.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

constexpr int32_t kEffectNameSize = 128;

// Packs four characters into a code, the first character in the most significant byte.
constexpr int32_t FourCharCode(const char (&code)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

// Packs a version: major in bits 16 and up, minor in bits 8-15, bugfix in bits 0-7.
constexpr int32_t PackVersion(int32_t major, int32_t minor, int32_t bugfix)
{
    return (major << 16) | ((minor & 0xFF) << 8) | (bugfix & 0xFF);
}

class IEffectBase
{
public:
    IEffectBase(int32_t paramCount, const char* channelText, int32_t presetCount, const char* effectName,
                const char* productName, const char* makerName, int32_t version, int32_t uniqueId,
                int32_t makerId, bool doesStateChunks, bool isInstrument, bool doesMidi);
    IEffectBase(const IEffectBase&) = delete;
    IEffectBase& operator=(const IEffectBase&) = delete;

    // ---- Virtual operations, in slot order ----------------------------------------------------
    virtual ~IEffectBase();
    // Any thread; takes the plug-in lock.
    virtual void Reset();
    virtual void ParameterChanged(int32_t index);
    // Audio thread, under the plug-in lock; never allocates. inputs and outputs hold one channel
    // pointer per channel of the plug-in.
    virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames);
    virtual void EditorOpened() {}
    virtual void EditorClosed() {}
    virtual void ActivationChanged(bool active);
    virtual void HandleMidiMessage(const MidiMessage& message);
    virtual void HandleSysEx(const SysExMessage& message) { (void)message; }
    // text holds at least 64 bytes.
    virtual bool MidiNoteName(int32_t note, char* text);
    virtual bool WriteState(StateChunk& chunk) { return SerializeParams(chunk); }
    virtual int32_t ReadState(const StateChunk& chunk, int32_t position)
    {
        return UnserializeParams(chunk, position);
    }
    virtual void EditorResized() {}
    virtual void HostIdentified() {}
    // The editor's thread; takes the plug-in lock. Only called with a valid index.
    virtual void SetParameterFromEditor(int32_t index, double normalized);
    virtual void BeginParameterEdit(int32_t index) { (void)index; }
    virtual void ReportParameterChange(int32_t index, double normalized) { (void)index, (void)normalized; }
    virtual void EndParameterEdit(int32_t index) { (void)index; }
    virtual void ReportPresetChange() {}
    virtual bool IsRenderingOffline() { return false; }
    virtual int32_t SamplePosition() { return 0; }
    virtual double Tempo() { return 0.0; }
    virtual void TimeSignature(int32_t* numerator, int32_t* denominator)
    {
        (void)numerator, (void)denominator;
    }
    virtual void TransportState(TransportInfo* info) { (void)info; }
    virtual int32_t HostId() { return hostId; }
    virtual int32_t PluginApi() { return pluginApi; }
    virtual void EditorSizeChanged(int32_t width, int32_t height) { (void)width, (void)height; }
    virtual void InitForHost() {}
    // Takes ownership of the editor. Pushes every parameter into its controls, then has it create
    // its drawing surface, then stores it; all under the plug-in lock.
    virtual void AttachEditor(IEditorLink* editor);
    virtual void SetLatency(int32_t samples) { latency = samples; }
    virtual bool SendMidiMessage(const MidiMessage& message)
    {
        (void)message;
        return false;
    }
    virtual bool SendSysEx(const SysExMessage& message)
    {
        (void)message;
        return false;
    }
    virtual void RefreshParameterControls();
    virtual void PresetsChanged() {}
    virtual void SetBlockSize(int32_t frames);

    // ---- Parameters -----------------------------------------------------------------------------
    IEffectParam* ParamAt(int32_t i) const { return params.Get(i); }
    int32_t ParamCount() const { return params.Count(); }
    // ParameterChanged for every parameter, index 0 first.
    void NotifyAllParameters();
    // The two-state parameter that bypasses the effect, which a host's own bypass control may
    // drive; -1 when the effect has none. The effect names it during construction.
    int32_t BypassParameter() const { return bypassParam; }
    void SetBypassParameter(int32_t index) { bypassParam = ParamAt(index) ? index : -1; }

    // ---- Channels and audio routing (the caller holds the plug-in lock) ---------------------------
    bool LegalIO(int32_t inputs, int32_t outputs) const;
    void ConnectInputs(int32_t first, int32_t count, bool connected);
    void ConnectOutputs(int32_t first, int32_t count, bool connected);
    void RestrictToStereo();
    void AttachFloatInputs(float** inputs, int32_t frames);
    void AttachFloatOutputs(float** outputs);
    void AttachDoubleInputs(double** inputs);
    void AttachDoubleOutputs(double** outputs);
    void RenderFloat(int32_t frames, bool accumulate);
    void RenderDouble(int32_t frames);
    // One 32-bit host block, audio thread; takes the (re-entrant) plug-in lock and never allocates.
    // inputs and outputs hold one host array per connected channel. The block is processed in
    // pieces of at most the frames the channel buffers hold, so an oversize block never runs past
    // a buffer; with no buffers at all (block size 0) the replacing path writes silence to the
    // connected outputs and the accumulating path leaves them as they are. frames <= 0 does nothing.
    void ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate);
    // One 64-bit host block, audio thread; the same piecewise rule (disconnected channels read and
    // write their own buffers, which hold only the buffered frames). Block size 0 writes silence.
    void ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames);
    int32_t InputCount() const { return inputChannels.Count(); }
    int32_t OutputCount() const { return outputChannels.Count(); }
    const InputChannel* InputChannelAt(int32_t i) const { return inputChannels.Get(i); }
    const OutputChannel* OutputChannelAt(int32_t i) const { return outputChannels.Get(i); }
    int32_t ChannelConfigCount() const { return channelConfigs.Count(); }
    const ChannelConfig* ChannelConfigAt(int32_t i) const { return channelConfigs.Get(i); }

    // ---- Presets --------------------------------------------------------------------------------
    // Defines the first undefined preset; one value per parameter in index order.
    void DefinePreset(const char* name, std::initializer_list<PresetValue> values);
    void FillUndefinedPresets(int32_t count);
    bool LoadPreset(int32_t index);
    // The preset's name, or "" outside the range.
    const char* PresetName(int32_t index) const;
    // Stores the current state into the current preset; renames it when name is given and not empty.
    void ModifyCurrentPreset(const char* name = nullptr);
    int32_t PresetCount() const { return presets.Count(); }
    const IEffectPreset* PresetAt(int32_t i) const { return presets.Get(i); }
    int32_t CurrentPreset() const { return currentPreset; }

    // ---- State ----------------------------------------------------------------------------------
    bool SerializeParams(StateChunk& chunk);
    int32_t UnserializeParams(const StateChunk& chunk, int32_t position);
    bool SerializePresets(StateChunk& chunk);
    int32_t UnserializePresets(const StateChunk& chunk, int32_t position);

    // ---- Identity and host facts ------------------------------------------------------------------
    const char* EffectName() const { return effectName; }
    const char* ProductName() const { return productName; }
    const char* MakerName() const { return makerName; }
    int32_t UniqueId() const { return uniqueId; }
    int32_t MakerId() const { return makerId; }
    int32_t Version() const { return version; }
    int32_t HostVersion() const { return hostVersion; }
    bool DoesStateChunks() const { return doesStateChunks; }
    bool IsInstrument() const { return isInstrument; }
    bool DoesMidi() const { return doesMidi; }
    double SampleRate() const { return sampleRate; }
    void SetSampleRate(double rate) { sampleRate = rate; }
    int32_t BlockSize() const { return blockSize; }
    int32_t Latency() const { return latency; }
    int32_t TailSize() const { return tailSize; }
    IEditorLink* Editor() const { return editor; }

    PluginLock& Lock() { return pluginLock; }

private:
    std::pair<int32_t, int32_t> ParseChannelConfigs(const char* text);
    void CreateChannels(int32_t inputs, int32_t outputs);
    void UpdateBufferFrames();
    // The routing walks of one piece of a block, offset into the host's arrays.
    void AttachFloatInputsAt(float** inputs, int32_t offset, int32_t frames);
    void AttachFloatOutputsAt(float** outputs, int32_t offset);
    void AttachDoubleInputsAt(double** inputs, int32_t offset, int32_t frames);
    void AttachDoubleOutputsAt(double** outputs, int32_t offset);
    template <class Sample> void SilenceConnectedOutputs(Sample** outputs, int32_t frames);
    IEffectPreset* FirstUndefinedPreset() const;

protected:
    PointerList<ChannelConfig> channelConfigs;
    PluginLock pluginLock;
    char effectName[kEffectNameSize] = {};
    char productName[kEffectNameSize] = {};
    char makerName[kEffectNameSize] = {};
    int32_t uniqueId = 0;
    int32_t makerId = 0;
    int32_t version = 0;
    int32_t pluginApi = 0;
    int32_t hostId = -1;
    int32_t hostVersion = 0;
    bool doesStateChunks = false;
    bool isInstrument = false;
    bool doesMidi = false;
    int32_t currentPreset = 0;
    double sampleRate = 44100.0;
    int32_t blockSize = 0;
    int32_t latency = 0;
    int32_t tailSize = 0;
    int32_t bypassParam = -1;
    IEditorLink* editor = nullptr;
    PointerList<IEffectParam> params;
    PointerList<IEffectPreset> presets;
    GrowableBuffer inputPointers{4096};  // double* per input channel
    GrowableBuffer outputPointers{4096}; // double* per output channel
    PointerList<InputChannel> inputChannels;
    PointerList<OutputChannel> outputChannels;
    // Frames every channel buffer really holds (blockSize unless a buffer could not grow); the
    // block paths never process more than this at a time.
    int32_t bufferFrames = 0;
};
