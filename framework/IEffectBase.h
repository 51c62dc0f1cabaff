#pragma once
// The format-neutral plug-in: identity, parameters, presets, channels, the attached editor and
// the lock that serialises the threads other than the audio thread. An effect derives from it;
// a format adapter owns the effect, drives it through these operations and answers what the
// effect asks of its host through IEffectHost.
//
// Threads: the audio thread enters only through ProcessFloatBlock / ProcessDoubleBlock, which
// take no lock; it takes whole states through ReadParameterSnapshot. Everything else runs under
// pluginLock, except a host's parameter sets, which never wait for it: how values travel between
// the threads is ParameterHandOver's (its table says who may do what where).
#include "Channels.h"
#include "EffectDescription.h"
#include "GrowableBuffer.h"
#include "IEditorLink.h"
#include "IEffectHost.h"
#include "IEffectParam.h"
#include "IEffectPreset.h"
#include "MeterFeed.h"
#include "ParameterChange.h"
#include "ParameterHandOver.h"
#include "PluginLock.h"
#include "PluginMessages.h"
#include "PointerList.h"
#include "SideChainInputs.h"
#include "StateChunk.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <thread>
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

class IEffectBase : private HostCallSink, private PluginLockListener
{
public:
    IEffectBase(int32_t paramCount, const char* channelText, int32_t presetCount, const char* effectName,
                const char* productName, const char* makerName, int32_t version, int32_t uniqueId,
                int32_t makerId, bool doesStateChunks, bool isInstrument, bool doesMidi,
                int32_t sideChainChannels = 0);
    // An effect that describes itself: names, version and VST 2 codes come from the description,
    // one parameter per row of its table, defined from the row (DefineParameters). The
    // description must outlive the effect.
    IEffectBase(const EffectDescription& description, const char* channelText, int32_t presetCount,
                bool doesStateChunks = false, bool isInstrument = false, bool doesMidi = false);
    IEffectBase(const IEffectBase&) = delete;
    IEffectBase& operator=(const IEffectBase&) = delete;

    // ---- Hooks the effect overrides, then the host-facing operations -----------------------------
    // An effect overrides the first three; the others have working defaults. The host-facing
    // operations forward to the host (SetHost); without one they do nothing and the questions
    // answer 0.
    virtual ~IEffectBase();
    // Any thread but the audio thread; takes the plug-in lock. Must not touch what the audio
    // thread uses: hand the new sample rate over to it instead.
    virtual void Reset();
    // Under the plug-in lock (it takes it again), on whichever ordinary thread holds it, never the
    // audio thread; it must not allocate, wait or call the host (host calls are kept for the
    // release). The same rule as Reset: the audio thread derives its targets from the parameter
    // values it takes over itself.
    virtual void ParameterChanged(int32_t index);
    // Audio thread; never waits or allocates. inputs and outputs hold one channel pointer per
    // channel of the plug-in.
    virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames);
    virtual void EditorOpened() {}
    virtual void EditorClosed() {}
    // Any thread but the audio thread; takes the plug-in lock. Switching on makes the next block
    // the first after an activation (TakeActivation), in every format; an override calls the base.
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
    // Notifications (IEffectHost): under the plug-in lock they are kept and sent once the
    // outermost hold is released, otherwise at once. Never from the audio thread.
    virtual void BeginParameterEdit(int32_t index);
    virtual void ReportParameterChange(int32_t index, double normalized);
    virtual void EndParameterEdit(int32_t index);
    virtual void ReportPresetChange();
    // Questions (IEffectHost): answered at once; time and offline state on the audio thread.
    virtual bool IsRenderingOffline();
    virtual int32_t SamplePosition();
    virtual double Tempo();
    virtual void TimeSignature(int32_t* numerator, int32_t* denominator);
    virtual void TransportState(TransportInfo* info);
    // Asks the host on the first call only; -1 without a host. Call it without the plug-in lock
    // (the adapter does, when the host opens the plug-in).
    virtual int32_t HostId();
    virtual int32_t PluginApi() { return pluginApi; }
    // The editor's own size is the one that counts: the host reads it again, then EditorResized.
    virtual void EditorSizeChanged(int32_t width, int32_t height);
    // The editor's thread, without the plug-in lock: the open window now has this size; asks the
    // host to resize its frame. True when the host took it.
    virtual bool RequestEditorWindowSize(int32_t width, int32_t height);
    virtual void InitForHost() {}
    // Takes ownership of the editor. Pushes every parameter into its controls, then has it create
    // its drawing surface, then stores it; all under the plug-in lock.
    virtual void AttachEditor(IEditorLink* editor);
    virtual void SetLatency(int32_t samples);
    // Kept like a notification under the plug-in lock (then true once kept); otherwise sent at
    // once, also from the audio thread, and true when the host took it.
    virtual bool SendMidiMessage(const MidiMessage& message);
    // Sent at once (the bytes are the caller's): never under the plug-in lock.
    virtual bool SendSysEx(const SysExMessage& message);
    virtual void RefreshParameterControls();
    virtual void PresetsChanged() {}
    virtual void SetBlockSize(int32_t frames);
    // Under the plug-in lock, after the host's bypass changed (SetHostBypass): the effect shows it.
    virtual void HostBypassChanged() {}
    // The editor's thread, at each redraw tick before the controls are asked whether they need a
    // paint; takes no lock and never waits. An effect runs its meters' ballistics here, on what
    // Meters() was handed since the last tick.
    virtual void EditorTick() {}

    // ---- The host -------------------------------------------------------------------------------
    // The adapter's side, set once before any other thread can reach the plug-in; not owned.
    void SetHost(IEffectHost* newHost);
    IEffectHost* Host() const { return host; }

    // ---- Parameters -----------------------------------------------------------------------------
    IEffectParam* ParamAt(int32_t i) const { return params.Get(i); }
    int32_t ParamCount() const { return params.Count(); }
    // Defines parameter i from row i (up to the shorter of the two): a Bool row as a switch,
    // every other kind as a continuous parameter; the row flagged as bypass becomes the bypass
    // parameter. Construction only.
    void DefineParameters(const ParameterDescription* rows, int32_t count);
    // The description the effect was built from; null for an effect built from plain arguments.
    const EffectDescription* Description() const { return description; }
    // ParameterChanged for every parameter, index 0 first; one publication for all.
    void NotifyAllParameters();
    // A host's set-parameter call, from any thread; never waits. The value goes into the
    // parameter's pending slot (a later one replaces it), which the audio side lays over the
    // published state from the next block on. Off the audio thread, with the plug-in lock free
    // (or held by this thread), it is then applied at once, under it: the editor's controls of
    // the parameter get the value first (they only become dirty), then the parameter, then
    // ParameterChanged, then one publication. On the audio thread (the thread that runs the
    // blocks), or with the lock busy, the next ordinary holder of the lock, or the editor's
    // redraw tick, applies it the same way; so a set that comes during a state load lands after
    // the load. Non-finite values and indexes outside the parameters change nothing.
    void SetParameterFromHost(int32_t index, double normalized);
    // The same for a host that sets real values (in the parameter's unit): the value is limited
    // to the range and, for every kind but Double, rounded to the step (IEffectParam::LimitValue).
    void SetParameterValueFromHost(int32_t index, double value);
    // The normalized value a host reads back: a pending set's value, else the parameter's. Takes
    // no lock; 0 outside the parameters.
    double HostParameterValue(int32_t index) const;
    // For an adapter whose host writes parameter values itself, on the audio thread: the value is
    // already stored (the parameter's value is atomic); this has the editor's controls and
    // ParameterChanged follow without waiting, now or by the lock's holder. Call
    // ApplyHostParameterChanges after a batch: the batch reaches the audio side as one state.
    void AnnounceParameterFromHost(int32_t index);
    void ApplyHostParameterChanges();
    // The editor's redraw tick (any thread but the audio thread): applies what is pending when
    // the lock is free, never waits.
    void FollowHostParameterChanges();
    // The two-state parameter that bypasses the effect, which a host's own bypass control may
    // drive; -1 when the effect has none. The effect names it during construction.
    int32_t BypassParameter() const { return bypassParam; }
    void SetBypassParameter(int32_t index) { bypassParam = ParamAt(index) ? index : -1; }
    // The host's own bypass switch where the format gives the plug-in no way to move it back
    // (VST 2's effSetBypass: the host never learns that the bypass parameter changed). It is a
    // state of its own beside the bypass parameter, so that the host's switch always says what is
    // heard: an effect with a bypass parameter is heard bypassed, with the same glide, while
    // either is on. It belongs to the host, which saves and restores it with its own session, so
    // it is not part of the effect's state. Any thread but the audio thread; takes the plug-in
    // lock and runs HostBypassChanged when the state changes. The audio thread reads
    // IsHostBypassed at the start of each block.
    void SetHostBypass(bool on);
    bool IsHostBypassed() const { return hostBypassed.load(std::memory_order_relaxed); }
    // Audio thread, at the start of a block: true for the first block processed after each
    // activation, once. In that block every smoother and glide of the effect starts at the target
    // of the settings in force, so that a new or resumed instance never fades in (hosts that make
    // an instance per render would lose the start of every one); changes made while processing
    // still glide.
    bool TakeActivation();

    // Any thread but the audio thread; takes the plug-in lock. Publishes the parameters' values
    // to the audio side as one whole state (outside a state load; a load publishes once, at its
    // end). The base's entry points do it; an effect's own ParameterChanged should too.
    void MarkParameterChanged();
    // Audio thread: copies the parameter values the current piece of the block runs with (count
    // values, one per parameter) into values when they changed since *version, which then takes
    // the new version. They are the last published state with the host sets still pending laid
    // over it, taken at the start of each host block and at each parameter change's frame.
    // False otherwise (nothing new, or nothing published or set yet): keep the settings you
    // have. Outside a block (a test, with no audio running) it takes them at the call.
    bool ReadParameterSnapshot(double* values, int32_t count, uint64_t* version);
    // The last published state (one value per parameter), for a state save on any thread but the
    // audio thread; take the plug-in lock first so that pending sets are in it. False when none.
    bool ReadPublishedParameters(double* values) const;
    // How often the audio side has laid the pending sets over the published state: once per
    // block and once per change frame. For tests.
    uint64_t ParameterOverlays() const;
    // How many whole states were published to the audio side so far. For tests.
    uint64_t ParameterPublications() const;

    // Brackets a change of the whole state (program switch, chunk, preset bank): the audio thread
    // sees all of it or nothing. Nests; takes the plug-in lock for its lifetime.
    class StateLoad
    {
    public:
        explicit StateLoad(IEffectBase& effect);
        ~StateLoad();
        StateLoad(const StateLoad&) = delete;
        StateLoad& operator=(const StateLoad&) = delete;

    private:
        IEffectBase& effect;
    };

    // ---- Channels and audio routing ---------------------------------------------------------------
    // The connection and block-size changes come from non-audio threads (under the plug-in lock
    // once other threads run); each waits until no audio block is inside the routing, and a
    // block that arrives meanwhile writes silence to the outputs the host passed. The Attach and Render walks
    // belong to the block paths below and run on the audio thread.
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
    // One 32-bit host block, audio thread; takes no lock and never allocates. inputs and outputs
    // hold one host array per connected channel. The block is processed in pieces of at most the
    // frames the channel buffers hold, so an oversize block never runs past a buffer; with no
    // buffers at all (block size 0) the replacing path writes silence to the connected outputs
    // and the accumulating path leaves them as they are. frames <= 0 does nothing. A block that
    // arrives while another thread re-routes the channels or resizes their buffers is silenced
    // the same way (SilencedBlocks counts them).
    void ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate);
    // One 64-bit host block, audio thread; the same piecewise rule (disconnected channels read and
    // write their own buffers, which hold only the buffered frames). Block size 0 writes silence.
    void ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames);
    // The same blocks with parameter changes at their frames (see ParameterChange): a change at
    // frame k sounds exactly as if the host had split the block at k and set the value between
    // the two calls with SetParameterValueFromHost. Audio thread; no lock, no allocation: each
    // change only writes its parameter's pending slot, and the editor and ParameterChanged
    // follow on the next thread that takes the plug-in lock. changes may be null when count is 0.
    void ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                           const ParameterChange* changes, int32_t changeCount);
    void ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames, const ParameterChange* changes,
                            int32_t changeCount);
    // Blocks that arrived while another thread changed the routing or the block size: their
    // connected outputs were silenced (the accumulating path leaves them as they are).
    uint64_t SilencedBlocks() const { return silencedBlocks.load(std::memory_order_relaxed); }
    int32_t InputCount() const { return inputChannels.Count(); }

    // ---- The key of an external side chain (SideChainInputs) ------------------------------------
    // Channels beside the main inputs that the effect listens to; 0 for an effect without one.
    int32_t SideChainInputCount() const { return sideChain->Count(); }
    const char* SideChainInputLabel(int32_t channel) const { return sideChain->Label(channel); }
    // Whether the host gives the key (on at construction); a routing change like ConnectInputs.
    void ConnectSideChain(bool connected);
    bool IsSideChainConnected() const { return sideChain->Connected(); }
    // The same blocks with the key: sideChain holds one host array per key channel (a mono key
    // passes one array for both; null, or a null array, is silence there).
    void ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                           const ParameterChange* changes, int32_t changeCount, float** sideChain);
    void ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames, const ParameterChange* changes,
                            int32_t changeCount, double** sideChain);
    // Audio thread, inside ProcessDoubleReplacing: the key channel's samples for the frames being
    // processed, or null for silence (no key given, or none connected).
    const double* SideChainInput(int32_t channel) const { return sideChain->Channel(channel); }
    int32_t OutputCount() const { return outputChannels.Count(); }
    const InputChannel* InputChannelAt(int32_t i) const { return inputChannels.Get(i); }
    const OutputChannel* OutputChannelAt(int32_t i) const { return outputChannels.Get(i); }
    int32_t ChannelConfigCount() const { return channelConfigs.Count(); }
    const ChannelConfig* ChannelConfigAt(int32_t i) const { return channelConfigs.Get(i); }

    // Audio thread: brackets one host block around the routing. Entered() is false while another
    // thread re-routes the channels; the block must then leave the channels alone. Nests.
    class AudioBlock
    {
    public:
        explicit AudioBlock(IEffectBase& effect);
        ~AudioBlock();
        AudioBlock(const AudioBlock&) = delete;
        AudioBlock& operator=(const AudioBlock&) = delete;
        bool Entered() const { return entered; }

    private:
        IEffectBase& effect;
        bool entered;
    };
    // True for the second and later pieces of a host block split by the routing: an effect that
    // takes new settings at the start of a block keeps those of the first piece.
    bool ContinuesBlock() const { return continuingBlock; }

    // ---- Meters ----------------------------------------------------------------------------------
    // The meter outputs of the description (null for an effect without meters, or without
    // memory): one reader may visit them (an editor's tick, an adapter's output ports).
    MeterFeed* Meters() const { return meterFeed.get(); }
    // Audio thread: what the effect measured over frames frames it just processed (a window of
    // at most kMeterWindowFrames), one value per meter. Short windows (small pieces of a host
    // block split at parameter changes) are combined up to kMeterWindowFrames; whatever a host
    // block left reaches Meters() at its end, and outside a host block (a direct
    // ProcessDoubleReplacing call) every window goes at once.
    void MeasuredMeters(const double* values, int32_t frames);

    // ---- Presets --------------------------------------------------------------------------------
    // Defines the first undefined preset from exactly one value per parameter, in index order;
    // a list of another length is refused (false) and defines nothing.
    bool DefinePreset(const char* name, std::initializer_list<PresetValue> values);
    bool DefinePreset(const char* name, const double* values, int32_t count);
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
    // storedValues: the values each defined record holds (StateReader::StoredValueCount); -1 for
    // one per parameter.
    int32_t UnserializePresets(const StateChunk& chunk, int32_t position, int32_t storedValues = -1);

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
    class RoutingChange;
    void SendHostCall(const PendingHostCall& call) override;
    bool HasPendingWork() const override;
    void RunPendingWork() override;
    void ApplyHostSet(int32_t index, double normalized);
    // Keeps a notification under the lock, or sends it at once.
    void Notify(const PendingHostCall& call);
    std::pair<int32_t, int32_t> ParseChannelConfigs(const char* text);
    void CreateChannels(int32_t inputs, int32_t outputs);
    void UpdateBufferFrames();
    // The routing of one piece of a block, offset into the host's arrays: 32-bit arrays are
    // widened into the channel buffers and narrowed back, 64-bit ones are passed through.
    void AttachInputsAt(float** inputs, int32_t offset, int32_t frames);
    void AttachInputsAt(double** inputs, int32_t offset, int32_t frames);
    void AttachOutputsAt(float** outputs, int32_t offset);
    void AttachOutputsAt(double** outputs, int32_t offset);
    void RenderPiece(float**, int32_t frames, bool accumulate) { RenderFloat(frames, accumulate); }
    void RenderPiece(double**, int32_t frames, bool) { RenderDouble(frames); }
    // The one block path of both sample types, with or without changes.
    template <class Sample>
    void ProcessBlock(Sample** inputs, Sample** outputs, int32_t frames, bool accumulate,
                      const ParameterChange* changes, int32_t changeCount, Sample** keys);
    template <class Sample> void SilenceConnectedOutputs(Sample** outputs, int32_t frames);
    // Leaves a real value in its parameter's pending slot (any thread, never waits); false for
    // a value or index that changes nothing.
    bool LeaveValue(int32_t index, double value);
    void ApplyHostValue(int32_t index, double value);
    bool OnAudioThread() const;
    IEffectPreset* FirstUndefinedPreset() const;
    void PublishBlockMeters();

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
    const EffectDescription* description = nullptr;
    IEditorLink* editor = nullptr;
    PointerList<IEffectParam> params;
    PointerList<IEffectPreset> presets;
    GrowableBuffer inputPointers{4096};  // double* per input channel
    GrowableBuffer outputPointers{4096}; // double* per output channel
    PointerList<InputChannel> inputChannels;
    std::unique_ptr<SideChainInputs> sideChain;
    PointerList<OutputChannel> outputChannels;
    // Frames every channel buffer really holds (blockSize unless a buffer could not grow); the
    // block paths never process more than this at a time.
    int32_t bufferFrames = 0;

private:
    IEffectHost* host = nullptr;
    // Blocks inside the routing, and whether a non-audio thread is re-routing: each side raises
    // its own mark and then looks at the other's (sequentially consistent), so the two never
    // touch the channels at the same time and only the non-audio side ever waits.
    std::atomic<int32_t> audioBlocksInside{0};
    std::atomic<bool> rerouting{false};
    std::atomic<int32_t> outputsDuringChange{0}; // connected outputs when the change began
    std::atomic<uint64_t> silencedBlocks{0};
    bool continuingBlock = false; // audio thread
    // Every way a parameter value travels between the threads (see its table).
    std::unique_ptr<ParameterHandOver> handOver;
    int32_t stateLoadDepth = 0; // under the plug-in lock
    // RunPendingWork's record of the values it took, emptied after the publication (lock holder).
    std::unique_ptr<double[]> takenNormalized;
    std::unique_ptr<double[]> takenReal;
    // The thread that runs the blocks; a set that arrives on it only leaves its value.
    std::atomic<std::thread::id> audioThread{};
    bool insideBlock = false;
    std::atomic<bool> hostBypassed{false}; // written under the plug-in lock, read by the audio thread
    std::atomic<uint32_t> activations{0};  // counted under the plug-in lock, read by the audio thread
    uint32_t activationsTaken = 0;         // audio thread
    std::unique_ptr<MeterFeed> meterFeed;
    double blockMeters[kMaxMeterOutputs] = {}; // audio thread: the host block's values so far
    int32_t blockMeterFrames = 0;
};
