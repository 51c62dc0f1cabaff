#pragma once
// Binds a format-neutral effect to the VST 2 interface: owns the effect, fills the effect record
// the host keeps, translates dispatcher calls into operations of the plug-in base, runs the
// audio callbacks through the base's channel routing and answers the effect's host requests
// (IEffectHost) with the host callback. What only VST 2 has is kept here, beside the effect:
// the host's identity, the host's own bypass switch, and MIDI, with the effect's hooks for it
// (IVstEffectHooks).
#include "IEffectBase.h"
#include "IEffectHost.h"
#include "VstEffectHooks.h"
#include "VstInterface.h"

#include <atomic>
#include <cstdint>
#include <vector>

class IEffectVST : public IEffectHost,
                   public IEffectHostTransport,
                   public IEffectHostBypass,
                   public IVstMidiOut
{
public:
    // Takes ownership of plugin (not null). hostCallback may be null (then every question to the
    // host answers 0). Runs inside the entry point, before any host thread can reach the record:
    // connects all channels and sizes the channel buffers for 1024 frames. When the effect
    // derives from IVstEffectHooks too, those are its VST 2 hooks.
    IEffectVST(audioMasterCallback hostCallback, IEffectBase* plugin);
    ~IEffectVST() override;
    IEffectVST(const IEffectVST&) = delete;
    IEffectVST& operator=(const IEffectVST&) = delete;

    // ---- The effect's host requests, each one host callback --------------------------------------
    void BeginEdit(int32_t index) override;
    void EndEdit(int32_t index) override;
    void Automate(int32_t index, double normalized) override;
    void UpdateDisplay() override;
    bool SendMidiMessage(const MidiMessage& message) override;
    bool SendSysEx(const SysExMessage& message) override;
    void EditorChanged() override;
    bool ResizeEditorWindow(int32_t width, int32_t height) override;
    IEffectHostTransport* Transport() override { return this; }
    IEffectHostBypass* Bypass() override { return this; }
    int32_t SamplePosition() override;
    double Tempo() override;
    void TimeSignature(int32_t* numerator, int32_t* denominator) override;
    void TransportState(TransportInfo* info) override;
    bool IsRenderingOffline() override;
    // The host's own bypass (effSetBypass); the effect reads it through IsHostBypassed.
    bool HostBypassOn() const override { return hostBypassed.load(std::memory_order_relaxed); }

    // ---- The host's identity (the host table's id, its version packed like the effect's) ---------
    // Asks the host on the first call only, without the plug-in lock (the dispatcher asks before
    // it takes the lock, when the host opens the plug-in); 0 for an unknown host or none.
    int32_t HostId();
    // 0 until HostId asked, and for a host that gives no product text.
    int32_t HostVersion() const { return hostVersion; }

    // ---- The record and the callbacks the host calls --------------------------------------------
    AEffect* Effect() { return &effect; }
    IEffectBase* Plugin() const { return plugin; }
    PluginLock& Lock() { return plugin->Lock(); }
    const ERect& EditRect() const { return editRect; }
    int32_t HostExtensionFlags() const { return hostExtensionFlags; }
    bool HostInitDone() const { return hostInitDone; }
    // The adapter behind a record, or null for a null record or a record without object.
    static IEffectVST* FromEffect(AEffect* effect);

    // The host's user-interface thread (editor calls included). Holds the plug-in lock for the
    // whole call, except effClose, which releases it before destroying the plug-in, the host
    // questions some opcodes need (identification, MIDI wish), which are asked before taking it,
    // and the editor window's own work (effEditOpen, effEditClose, effEditIdle), which the window
    // layer serialises itself and which may come from any one host thread at a time.
    static intptr_t VSTDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
    // The host's audio thread; take no lock, never allocate, call the host for nothing.
    static void VSTProcess(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void VSTProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t frames);
    // Any host thread; values are normalized (0..1). Reading takes no lock; setting takes the
    // plug-in lock.
    static float VSTGetParameter(AEffect* effect, int32_t index);
    static void VSTSetParameter(AEffect* effect, int32_t index, float value);

protected:
    IEffectBase* plugin;
    ERect editRect{};
    audioMasterCallback hostCallback = nullptr;
    VstSpeakerArrangement inputArrangement{};
    VstSpeakerArrangement outputArrangement{};
    bool hostInitDone = false;
    // Between the host's effBeginSetProgram and effEndSetProgram: the program switch is the host's.
    std::atomic<bool> hostSwitchesProgram{false};
    int32_t hostExtensionFlags = 0; // bit 0: "hasCockosExtensions" asked; bit 1: "hasCockosViewAsConfig"
    StateChunk programChunk;        // handed out by effGetChunk with an index other than 0
    StateChunk bankChunk;           // handed out by effGetChunk with index 0
    // effSetChunk reads the host's bytes here, never in the two above: a host may still be
    // reading what effGetChunk handed it (on another thread, too) when it hands in another chunk,
    // and that chunk may be refused.
    StateChunk receivedChunk;
    AEffect effect{};
    // Whether the last effEditOpen made a window that no effEditClose has closed since.
    std::atomic<bool> editorWindowOpen{false};
    // The effect's VST 2 hooks: the effect's own, or the defaults; not owned.
    IVstEffectHooks* hooks = nullptr;
    int32_t hostId = -1; // -1 until asked
    int32_t hostVersion = 0;
    std::atomic<bool> hostBypassed{false}; // written under the plug-in lock, read by the audio thread
    // MIDI sent under the plug-in lock, written by its holder; sent by SendKeptMidi. Room is made
    // at construction for an effect that declares MIDI.
    std::vector<MidiMessage> keptMidi;
    std::atomic<bool> midiKept{false};

private:
    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    // The host's product text and version, asked once by HostId.
    int32_t IdentifyHost(int32_t* version);
    // Under the plug-in lock: the host's bypass switch; HostBypassChanged when it changed.
    void SetHostBypass(bool on);
    bool SendMidiNow(const MidiMessage& message);
    // After a dispatcher call, once this thread no longer holds the plug-in lock: the MIDI
    // messages kept under it, in order.
    void SendKeptMidi();
    const VstTimeInfo* HostTime(int32_t wantedFlags);
    // Host-specific initialisation; effective once (effOpen).
    void InitForHost();
    // Lets the host's arrays reach the effect only when every one the routing will read is there.
    bool HostArraysPresent(const void* inputs, const void* outputs) const;
    void RenderFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate);
    void RenderDoubleBlock(double** inputs, double** outputs, int32_t frames);
    void SetEditRectFromEditor();

    intptr_t GetChunk(bool isBank, void* ptr);
    intptr_t SetChunk(bool isBank, intptr_t byteCount, const void* ptr);
    intptr_t ProcessEvents(const VstEvents* events);
    intptr_t String2Parameter(int32_t index, const char* text);
    intptr_t CanDo(const char* text);
    intptr_t PinProperties(bool isInput, int32_t index, VstPinProperties* properties) const;
    intptr_t SetSpeakerArrangement(const VstSpeakerArrangement* inputs, const VstSpeakerArrangement* outputs);
    // The inputs the host passes arrays for: the main ones, and the key's while connected.
    int32_t HostInputCount() const;
    template <class Sample> Sample** KeyArrays(Sample** inputs) const;
    intptr_t VendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t ParameterProperties(int32_t index, VstParameterProperties* properties) const;
    // The host's threads, without the plug-in lock (see VSTDispatcher).
    intptr_t EditOpen(void* parent);
    // 1 when a window opened by effEditOpen was open, else 0.
    intptr_t EditClose();
    int32_t VersionDecimal() const;
};

// The host table lookup: a pure function of the host's product text (case-insensitive substring
// search, earlier rows win); 0 for an unknown host or an empty or null text.
int32_t HostIdFromProductName(const char* text);
