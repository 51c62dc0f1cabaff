#pragma once
// The format-neutral plug-in: identity, parameters, presets, channels, the attached editor and
// the lock that serialises the threads other than the audio thread. An effect derives from it;
// a format adapter owns the effect, drives it through these operations and answers what the
// effect asks of its host through IEffectHost.
//
// A facade: it keeps the operation names and forwards each to the part whose job it is, the
// parameters with the hand-over (EffectParameters), the audio router (AudioRouter) and the
// preset bank (PresetBank); what is left here is the identity (the description it was built
// from), the hooks an effect overrides, the editor link and the host's side.
//
// Threads: the audio thread enters only through ProcessFloatBlock / ProcessDoubleBlock, which
// take no lock; it takes whole states through ReadParameterSnapshot. Everything else runs under
// pluginLock, except a host's parameter sets, which never wait for it: how values travel between
// the threads is ParameterHandOver's (its table says who may do what where).
#include "AudioRouter.h"
#include "Channels.h"
#include "EffectDescription.h"
#include "EffectParameters.h"
#include "GrowableBuffer.h"
#include "IEditorLink.h"
#include "IEffectHost.h"
#include "IEffectParam.h"
#include "IEffectPreset.h"
#include "MeterFeed.h"
#include "ParameterChange.h"
#include "ParameterHandOver.h"
#include "PluginLock.h"
#include "PointerList.h"
#include "PresetBank.h"
#include "StateChunk.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>

class IEffectBase : private HostCallSink,
                    private EffectParametersClient,
                    private AudioRouterClient,
                    private PresetBankClient
{
public:
    // Built from the description, in this order: the parameters (one per row, defined from it;
    // DefineParameters), the presets (presetCount, undefined), the channel configurations and
    // channels (parsed from channels). The base keeps a copy of the description; what it points
    // to must outlive the effect. Runs before any host thread can reach the object.
    explicit IEffectBase(const EffectDescription& description);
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
    virtual bool WriteState(StateChunk& chunk) { return SerializeParams(chunk); }
    virtual int32_t ReadState(const StateChunk& chunk, int32_t position)
    {
        return UnserializeParams(chunk, position);
    }
    virtual void EditorResized() {}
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
    // The editor's own size is the one that counts: the host reads it again, then EditorResized.
    virtual void EditorSizeChanged(int32_t width, int32_t height);
    // The editor's thread, without the plug-in lock: the open window now has this size; asks the
    // host to resize its frame. True when the host took it.
    virtual bool RequestEditorWindowSize(int32_t width, int32_t height);
    // Takes ownership of the editor. Pushes every parameter into its controls, then has it create
    // its drawing surface, then stores it; all under the plug-in lock.
    virtual void AttachEditor(IEditorLink* editor);
    virtual void RefreshParameterControls();
    virtual void PresetsChanged() {}
    virtual void SetBlockSize(int32_t frames) { router.SetBlockSize(frames); }
    // Under the plug-in lock, after the host's own bypass switch changed (IsHostBypassed): the
    // effect shows it. The adapter whose format has the switch calls it.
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
    IEffectParam* ParamAt(int32_t i) const { return parameters.At(i); }
    int32_t ParamCount() const { return parameters.Count(); }
    // Defines parameter i from row i (up to the shorter of the two): a Bool row as a switch,
    // every other kind as a continuous parameter; the row flagged as bypass becomes the bypass
    // parameter. Construction only.
    void DefineParameters(const ParameterDescription* rows, int32_t count) { parameters.Define(rows, count); }
    // The description the effect was built from: its identity and every format's ids, for the
    // adapters to read. Any thread.
    const EffectDescription& Description() const { return description; }
    // ParameterChanged for every parameter, index 0 first; one publication for all.
    void NotifyAllParameters() { parameters.AnnounceAll(); }
    // A host's set-parameter call, from any thread; never waits. The value goes into the
    // parameter's pending slot (a later one replaces it), which the audio side lays over the
    // published state from the next block on. Off the audio thread, with the plug-in lock free
    // (or held by this thread), it is then applied at once, under it: the editor's controls of
    // the parameter get the value first (they only become dirty), then the parameter, then
    // ParameterChanged, then one publication. On the audio thread (the thread that runs the
    // blocks), or with the lock busy, the next ordinary holder of the lock, or the editor's
    // redraw tick, applies it the same way; so a set that comes during a state load lands after
    // the load. Non-finite values and indexes outside the parameters change nothing.
    void SetParameterFromHost(int32_t index, double normalized) { parameters.SetFromHost(index, normalized); }
    // The same for a host that sets real values (in the parameter's unit): the value is limited
    // to the range and, for every kind but Double, rounded to the step (IEffectParam::LimitValue).
    void SetParameterValueFromHost(int32_t index, double value) { parameters.SetValueFromHost(index, value); }
    // The normalized value a host reads back: a pending set's value, else the parameter's. Takes
    // no lock; 0 outside the parameters.
    double HostParameterValue(int32_t index) const { return parameters.HostValue(index); }
    // For an adapter whose host writes parameter values itself, on the audio thread: the value is
    // already stored (the parameter's value is atomic); this has the editor's controls and
    // ParameterChanged follow without waiting, now or by the lock's holder. Call
    // ApplyHostParameterChanges after a batch: the batch reaches the audio side as one state.
    void AnnounceParameterFromHost(int32_t index) { parameters.AnnounceFromHost(index); }
    void ApplyHostParameterChanges() { parameters.ApplyHostChanges(); }
    // A real value (in the parameter's unit) that an adapter applies itself, on any thread but the
    // audio thread: under the plug-in lock, the editor's controls of the parameter get the value
    // as given (they only become dirty), the parameter stores it limited to its range (no
    // snapping: the caller snaps where its format asks for it), ParameterChanged follows, and the
    // audio side gets one publication. The one way a value is applied and announced.
    void ApplyParameterValue(int32_t index, double value) { parameters.Apply(index, value); }
    // The editor's redraw tick (any thread but the audio thread): applies what is pending when
    // the lock is free, never waits.
    void FollowHostParameterChanges() { parameters.FollowHostChanges(); }
    // The two-state parameter that bypasses the effect, which a host's own bypass control may
    // drive; -1 when the effect has none. The effect names it during construction.
    int32_t BypassParameter() const { return parameters.BypassParameter(); }
    void SetBypassParameter(int32_t index) { parameters.SetBypassParameter(index); }
    // The host's own bypass switch, where the format has one apart from the bypass parameter
    // (IEffectHostBypass: a format that gives the plug-in no way to move the host's switch back).
    // It is a state of its own beside the bypass parameter, so that the host's switch always says
    // what is heard: an effect with a bypass parameter is heard bypassed, with the same glide,
    // while either is on. It belongs to the host, which saves and restores it with its own
    // session, so it is not part of the effect's state; the adapter keeps it and runs
    // HostBypassChanged when it changes. False without such a switch. Any thread; the audio thread
    // reads it at the start of each block.
    bool IsHostBypassed() const { return bypassHost && bypassHost->HostBypassOn(); }
    // Audio thread, at the start of a block: true for the first block processed after each
    // activation, once. In that block every smoother and glide of the effect starts at the target
    // of the settings in force, so that a new or resumed instance never fades in (hosts that make
    // an instance per render would lose the start of every one); changes made while processing
    // still glide.
    bool TakeActivation();

    // Any thread but the audio thread; takes the plug-in lock. Publishes the parameters' values
    // to the audio side as one whole state (outside a state load; a load publishes once, at its
    // end). The base's entry points do it; an effect's own ParameterChanged should too.
    void MarkParameterChanged() { parameters.MarkChanged(); }
    // Audio thread: copies the parameter values the current piece of the block runs with (count
    // values, one per parameter) into values when they changed since *version, which then takes
    // the new version. They are the last published state with the host sets still pending laid
    // over it, taken at the start of each host block and at each parameter change's frame.
    // False otherwise (nothing new, or nothing published or set yet): keep the settings you
    // have. Outside a block (a test, with no audio running) it takes them at the call.
    bool ReadParameterSnapshot(double* values, int32_t count, uint64_t* version)
    {
        return parameters.ReadSnapshot(values, count, version);
    }
    // The last published state (one value per parameter), for a state save on any thread but the
    // audio thread; take the plug-in lock first so that pending sets are in it. False when none.
    bool ReadPublishedParameters(double* values) const { return parameters.ReadPublished(values); }
    // How often the audio side has laid the pending sets over the published state: once per
    // block and once per change frame. For tests.
    uint64_t ParameterOverlays() const { return parameters.Overlays(); }
    // How many whole states were published to the audio side so far. For tests.
    uint64_t ParameterPublications() const { return parameters.Publications(); }

    // Brackets a change of the whole state (program switch, chunk, preset bank): the audio thread
    // sees all of it or nothing. Nests; takes the plug-in lock for its lifetime.
    class StateLoad
    {
    public:
        explicit StateLoad(IEffectBase& effect) : load(effect.parameters) {}

    private:
        EffectParameters::Load load;
    };

    // ---- Channels and audio routing: the router's (AudioRouter) ----------------------------------
    // The connection and block-size changes come from non-audio threads (under the plug-in lock
    // once other threads run); each waits until no audio block is inside the routing, and a
    // block that arrives meanwhile writes silence to the outputs the host passed. The Attach and
    // Render walks belong to the block paths below and run on the audio thread.
    bool LegalIO(int32_t inputs, int32_t outputs) const { return router.LegalIO(inputs, outputs); }
    void ConnectInputs(int32_t first, int32_t count, bool connected)
    {
        router.ConnectInputs(first, count, connected);
    }
    void ConnectOutputs(int32_t first, int32_t count, bool connected)
    {
        router.ConnectOutputs(first, count, connected);
    }
    void AttachFloatInputs(float** inputs, int32_t frames) { router.AttachFloatInputs(inputs, frames); }
    void AttachFloatOutputs(float** outputs) { router.AttachFloatOutputs(outputs); }
    void AttachDoubleInputs(double** inputs) { router.AttachDoubleInputs(inputs); }
    void AttachDoubleOutputs(double** outputs) { router.AttachDoubleOutputs(outputs); }
    void RenderFloat(int32_t frames, bool accumulate) { router.RenderFloat(frames, accumulate); }
    void RenderDouble(int32_t frames) { router.RenderDouble(frames); }
    // One 32-bit host block, audio thread; takes no lock and never allocates. inputs and outputs
    // hold one host array per connected channel. The block is processed in pieces of at most the
    // frames the channel buffers hold, so an oversize block never runs past a buffer; with no
    // buffers at all (block size 0) the replacing path writes silence to the connected outputs
    // and the accumulating path leaves them as they are. frames <= 0 does nothing. A block that
    // arrives while another thread re-routes the channels or resizes their buffers is silenced
    // the same way (SilencedBlocks counts them).
    void ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate)
    {
        router.ProcessFloatBlock(inputs, outputs, frames, accumulate, nullptr, 0);
    }
    // One 64-bit host block, audio thread; the same piecewise rule (disconnected channels read and
    // write their own buffers, which hold only the buffered frames). Block size 0 writes silence.
    void ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames)
    {
        router.ProcessDoubleBlock(inputs, outputs, frames, nullptr, 0);
    }
    // The same blocks with parameter changes at their frames (see ParameterChange): a change at
    // frame k sounds exactly as if the host had split the block at k and set the value between
    // the two calls with SetParameterValueFromHost. Audio thread; no lock, no allocation: each
    // change only writes its parameter's pending slot, and the editor and ParameterChanged
    // follow on the next thread that takes the plug-in lock. changes may be null when count is 0.
    void ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                           const ParameterChange* changes, int32_t changeCount)
    {
        router.ProcessFloatBlock(inputs, outputs, frames, accumulate, changes, changeCount);
    }
    void ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames, const ParameterChange* changes,
                            int32_t changeCount)
    {
        router.ProcessDoubleBlock(inputs, outputs, frames, changes, changeCount);
    }

    // ---- The key of an external side chain (SideChainInputs) ------------------------------------
    // Channels beside the main inputs that the effect listens to; 0 for an effect without one.
    int32_t SideChainInputCount() const { return router.SideChainInputCount(); }
    const char* SideChainInputLabel(int32_t channel) const { return router.SideChainInputLabel(channel); }
    // Whether the host gives the key (on at construction); a routing change like ConnectInputs.
    void ConnectSideChain(bool connected) { router.ConnectSideChain(connected); }
    bool IsSideChainConnected() const { return router.IsSideChainConnected(); }
    // The blocks with the key: keys holds one host array per key channel (a mono key passes one
    // array for both; null, or a null array, is silence there).
    void ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                           const ParameterChange* changes, int32_t changeCount, float** keys)
    {
        router.ProcessFloatBlock(inputs, outputs, frames, accumulate, changes, changeCount, keys);
    }
    void ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames, const ParameterChange* changes,
                            int32_t changeCount, double** keys)
    {
        router.ProcessDoubleBlock(inputs, outputs, frames, changes, changeCount, keys);
    }
    // Audio thread, inside ProcessDoubleReplacing: the key channel's samples for the frames being
    // processed, or null for silence (no key given, or none connected).
    const double* SideChainInput(int32_t channel) const { return router.SideChainInput(channel); }
    // Blocks that arrived while another thread changed the routing or the block size: their
    // connected outputs were silenced (the accumulating path leaves them as they are).
    uint64_t SilencedBlocks() const { return router.SilencedBlocks(); }
    int32_t InputCount() const { return router.InputCount(); }
    int32_t OutputCount() const { return router.OutputCount(); }
    const InputChannel* InputChannelAt(int32_t i) const { return router.InputChannelAt(i); }
    const OutputChannel* OutputChannelAt(int32_t i) const { return router.OutputChannelAt(i); }
    int32_t ChannelConfigCount() const { return router.ChannelConfigCount(); }
    const ChannelConfig* ChannelConfigAt(int32_t i) const { return router.ChannelConfigAt(i); }

    // Audio thread: brackets one host block around the routing. Entered() is false while another
    // thread re-routes the channels; the block must then leave the channels alone. Nests.
    class AudioBlock
    {
    public:
        explicit AudioBlock(IEffectBase& effect) : gate(effect.router) {}
        bool Entered() const { return gate.Entered(); }

    private:
        AudioRouter::AudioBlock gate;
    };
    // True for the second and later pieces of a host block split by the routing: an effect that
    // takes new settings at the start of a block keeps those of the first piece.
    bool ContinuesBlock() const { return router.ContinuesBlock(); }
    // For an effect that takes a block's parameter changes at their frames itself (it overrides
    // TakesChangesAtFrames to say so): inside ProcessDoubleReplacing, the frame of this call at
    // which the next change is due (frames or more when none is), and the hand-over of the
    // changes due there, after which the effect reads the values again (ReadParameterSnapshot).
    // A change sounds from its frame on exactly as in a block split there.
    int32_t NextChangeFrame() const { return router.NextChangeFrame(); }
    void TakeNextChanges() { router.TakeNextChanges(); }

    // ---- Meters ----------------------------------------------------------------------------------
    // The meter outputs of the description (null for an effect without meters, or without
    // memory): one reader may attach and visit them (an editor's tick, an adapter's output
    // ports); until it attaches, nothing is published.
    MeterFeed* Meters() const { return meterFeed.get(); }
    // Audio thread: what the effect measured over frames frames it just processed (a window of
    // at most kMeterWindowFrames), one value per meter. Short windows (small pieces of a host
    // block split at parameter changes) are combined up to the reader's window (the feed's
    // WindowFrames); whatever a host block left reaches Meters() at its end, and outside a host
    // block (a direct ProcessDoubleReplacing call) every window goes at once.
    void MeasuredMeters(const double* values, int32_t frames);

    // ---- Presets: the bank's (PresetBank), under the plug-in lock ----------------------------------
    // Defines the first undefined preset from exactly one value per parameter, in index order;
    // a list of another length is refused (false) and defines nothing. Construction only.
    bool DefinePreset(const char* name, std::initializer_list<PresetValue> values)
    {
        return presetBank.Define(name, values);
    }
    bool DefinePreset(const char* name, const double* values, int32_t count)
    {
        return presetBank.Define(name, values, count);
    }
    void FillUndefinedPresets(int32_t count);
    bool LoadPreset(int32_t index);
    // A program switch, as every format makes it: the current preset keeps the edits made to it
    // (unless the effect does its own state chunks), then the new one loads whole; the audio
    // side takes both as one step. False when nothing loaded (an index outside the presets, whose
    // current preset still keeps its edits). Telling the host is the adapter's.
    bool SwitchPreset(int32_t index);
    // The preset's name, or "" outside the range.
    const char* PresetName(int32_t index) const { return presetBank.Name(index); }
    // Stores the current state into the current preset; renames it when name is given and not empty.
    void ModifyCurrentPreset(const char* name = nullptr);
    int32_t PresetCount() const { return presetBank.Count(); }
    const IEffectPreset* PresetAt(int32_t i) const { return presetBank.At(i); }
    int32_t CurrentPreset() const { return presetBank.Current(); }

    // A whole bank at once (PresetBank::ReplaceAll): replacements, one per preset, take the
    // presets' places, then the current preset loads; the audio side takes it as one state.
    // False (nothing changed, nothing taken) for another count.
    bool ReplacePresets(PointerList<IEffectPreset>& replacements);

    // ---- State ----------------------------------------------------------------------------------
    bool SerializeParams(StateChunk& chunk);
    int32_t UnserializeParams(const StateChunk& chunk, int32_t position);

    // ---- Identity and setup ------------------------------------------------------------------------
    const char* EffectName() const { return description.name; }
    const char* ProductName() const { return description.productName; }
    const char* MakerName() const { return description.vendor; }
    int32_t UniqueId() const { return description.vst2UniqueId; }
    int32_t MakerId() const { return description.vst2MakerId; }
    int32_t Version() const { return description.versionPacked; }
    bool DoesStateChunks() const { return description.doesStateChunks; }
    bool IsInstrument() const { return description.isInstrument; }
    double SampleRate() const { return sampleRate; }
    void SetSampleRate(double rate) { sampleRate = rate; }
    int32_t BlockSize() const { return router.BlockSize(); }
    int32_t Latency() const { return latency; }
    int32_t TailSize() const { return tailSize; }
    IEditorLink* Editor() const { return editor; }

    PluginLock& Lock() { return pluginLock; }

private:
    void SendHostCall(const PendingHostCall& call) override;
    // Keeps a notification under the lock, or sends it at once.
    void Notify(const PendingHostCall& call);
    // AudioRouterClient: the router's calls during a block (audio thread).
    void ProcessPiece(double** inputs, double** outputs, int32_t frames) override
    {
        ProcessDoubleReplacing(inputs, outputs, frames);
    }
    void NoteAudioThread() override { parameters.NoteAudioThread(); }
    void EnterBlock() override { parameters.EnterBlock(); }
    void LeaveBlock() override
    {
        parameters.LeaveBlock();
        PublishBlockMeters();
    }
    bool RepeatsBlockValue(int32_t index, double value) const override
    {
        return parameters.RepeatsBlockValue(index, value);
    }
    void LeaveChanges(const ParameterChange* changes, int32_t count) override
    {
        parameters.LeaveChanges(changes, count);
    }
    void TakeBlockValues() override { parameters.TakeBlockValues(); }
    void TakeBlockValuesAfter(const ParameterChange* changes, int32_t count) override
    {
        parameters.TakeBlockValuesAfter(changes, count);
    }
    void TakeOwnChanges(const ParameterChange* changes, int32_t count) override
    {
        parameters.TakeOwnChanges(changes, count);
    }

protected:
    // Whether this effect's ProcessDoubleReplacing takes the block's changes at their frames
    // (NextChangeFrame, TakeNextChanges) instead of being called once per piece between them.
    bool TakesChangesAtFrames() const override { return false; }

private:
    // EffectParametersClient: the parameters' calls, under the plug-in lock.
    void ShowParameter(int32_t index, double value, bool normalized) override
    {
        if (editor)
            editor->SetParameterFromPlugin(index, value, normalized);
    }
    void ParameterApplied(int32_t index) override { ParameterChanged(index); }
    // PresetBankClient: the bank's calls, under the plug-in lock.
    int32_t PresetParameterCount() const override { return ParamCount(); }
    bool WritePresetState(StateChunk& chunk) override { return WriteState(chunk); }
    int32_t ReadPresetState(const StateChunk& chunk, int32_t position) override
    {
        return ReadState(chunk, position);
    }
    void PresetLoaded() override
    {
        PresetsChanged();
        RefreshParameterControls();
    }
    void PublishBlockMeters();

protected:
    const EffectDescription description; // first: everything below is built from it
    PluginLock pluginLock;
    double sampleRate = 44100.0;
    int32_t latency = 0;
    int32_t tailSize = 0;
    IEditorLink* editor = nullptr;
    // The parts, each with one job; destroyed in the reverse order: parameters, presets, channels.
    AudioRouter router{description.channels, *this, description.sideChainChannels};       // the channels, the buffers and the routing gate
    PresetBank presetBank{description.presetCount, *this}; // the presets and the current one
    EffectParameters parameters{description, pluginLock, *this}; // with the hand-over to the audio side

private:
    IEffectHost* host = nullptr;
    IEffectHostTransport* transportHost = nullptr; // the host's parts, or null where it has none
    IEffectHostBypass* bypassHost = nullptr;
    std::atomic<uint32_t> activations{0};  // counted under the plug-in lock, read by the audio thread
    uint32_t activationsTaken = 0;         // audio thread
    std::unique_ptr<MeterFeed> meterFeed;
    double blockMeters[kMaxMeterOutputs] = {}; // audio thread: the host block's values so far
    int32_t blockMeterFrames = 0;
};
