#pragma once
// Binds the plug-in base to the VST 2 interface: fills the effect record the host keeps,
// translates dispatcher calls into operations of the base, runs the audio callbacks through the
// base's channel buffers and implements the base's host-facing operations with the host callback.
#include "IEffectBase.h"
#include "VstInterface.h"

#include <atomic>
#include <cstdint>

class IEffectVST : public IEffectBase
{
public:
    // hostCallback may be null (then every question to the host answers 0); the other arguments
    // are those of IEffectBase. Runs inside the entry point, before the effect's own constructor.
    IEffectVST(audioMasterCallback hostCallback, int32_t paramCount, const char* channelText,
               int32_t presetCount, const char* effectName, const char* productName, const char* makerName,
               int32_t version, int32_t uniqueId, int32_t makerId, bool doesStateChunks, bool isInstrument,
               bool doesMidi);
    ~IEffectVST() override;

    // ---- Host-facing operations of the base, in slot order --------------------------------------
    // Any thread that holds the plug-in lock; each is one host callback.
    void BeginParameterEdit(int32_t index) override;
    void ReportParameterChange(int32_t index, double normalized) override;
    void EndParameterEdit(int32_t index) override;
    void ReportPresetChange() override;
    bool IsRenderingOffline() override;
    int32_t SamplePosition() override;
    double Tempo() override;
    void TimeSignature(int32_t* numerator, int32_t* denominator) override;
    void TransportState(TransportInfo* info) override;
    // Asks the host for its product text and version on the first call only.
    int32_t HostId() override;
    void EditorSizeChanged(int32_t width, int32_t height) override;
    // Host-specific initialisation; effective once (effOpen).
    void InitForHost() override;
    void AttachEditor(IEditorLink* editor) override;
    void SetLatency(int32_t samples) override;
    // Nothing is sent, and the answer is false, unless the effect declared MIDI: a host told the
    // plug-in sends none has no port for it.
    bool SendMidiMessage(const MidiMessage& message) override;
    bool SendSysEx(const SysExMessage& message) override;

    // ---- The record and the callbacks the host calls --------------------------------------------
    AEffect* Effect() { return &effect; }
    const ERect& EditRect() const { return editRect; }
    int32_t HostExtensionFlags() const { return hostExtensionFlags; }
    bool HostInitDone() const { return hostInitDone; }
    // The plug-in behind a record, or null for a null record or a record without object.
    static IEffectVST* FromEffect(AEffect* effect);

    // The host's user-interface thread (editor calls included). Holds the plug-in lock for the
    // whole call, except effClose, which releases it before destroying the plug-in.
    static intptr_t VSTDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
    // The host's audio thread; under the plug-in lock, never allocates.
    static void VSTProcess(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void VSTProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t frames);
    // Any host thread; under the plug-in lock. Values are normalized (0..1).
    static float VSTGetParameter(AEffect* effect, int32_t index);
    static void VSTSetParameter(AEffect* effect, int32_t index, float value);

protected:
    ERect editRect{};
    audioMasterCallback hostCallback = nullptr;
    VstSpeakerArrangement inputArrangement{};
    VstSpeakerArrangement outputArrangement{};
    bool hostInitDone = false;
    int32_t hostExtensionFlags = 0; // bit 0: "hasCockosExtensions" asked; bit 1: "hasCockosViewAsConfig"
    StateChunk programChunk;        // handed out by effGetChunk with an index other than 0
    StateChunk bankChunk;           // handed out by effGetChunk with index 0
    AEffect effect{};
    // Set under the lock by a dispatcher call that replaced the parameters' values (a program
    // switch, a chunk load); the dispatcher tells the host once the lock is released.
    std::atomic<bool> parametersReplaced{false};

private:
    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    const VstTimeInfo* HostTime(int32_t wantedFlags);
    // Lets the host's arrays reach the effect only when every one the routing will read is there.
    bool HostArraysPresent(const void* inputs, const void* outputs) const;
    void RenderFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate);
    void SetEditRectFromEditor();

    intptr_t GetChunk(bool isBank, void* ptr);
    intptr_t SetChunk(bool isBank, intptr_t byteCount, const void* ptr);
    intptr_t ProcessEvents(const VstEvents* events);
    intptr_t String2Parameter(int32_t index, const char* text);
    intptr_t CanDo(const char* text);
    intptr_t PinProperties(bool isInput, int32_t index, VstPinProperties* properties) const;
    intptr_t SetSpeakerArrangement(const VstSpeakerArrangement* inputs, const VstSpeakerArrangement* outputs);
    intptr_t VendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t ParameterProperties(int32_t index, VstParameterProperties* properties) const;
    // A value from the host (setParameter, effSetBypass): the editor's controls, the parameter,
    // then the effect. The caller holds the plug-in lock.
    void SetParameterFromHost(int32_t index, double normalized);
    intptr_t EditOpen(void* parent);
    int32_t VersionDecimal() const;
};

// The host table lookup: a pure function of the host's product text (case-insensitive substring
// search, earlier rows win); 0 for an unknown host or an empty or null text.
int32_t HostIdFromProductName(const char* text);
