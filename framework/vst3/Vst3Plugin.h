#pragma once
// Binds a format-neutral effect to VST 3 as a single component: one object is the component,
// its audio processor, its edit controller and its unit/program-list information, so the
// parameters, the state and the effect are never out of step between two halves. Owns the
// effect and answers what the effect asks of its host (IEffectHost) through the host's
// component handler.
//
// Threads, as VST 3 classes them: process runs on the host's audio thread (any thread, one at a
// time) and takes no lock, allocates nothing and calls the host for nothing but the block's
// parameter lists (its output changes report a program switch's values); setupProcessing,
// setActive, the state, the controller and the view run on the host's user-interface thread
// under the plug-in lock. Host notifications (restartComponent, edits) are sent only after the
// lock is released, never from the audio thread.
#include "EffectDescription.h"
#include "IEffectBase.h"
#include "IEffectHost.h"
#include "Vst3Controller.h"
#include "Vst3ThreadTimer.h"
#include "Vst3View.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Vst3EditorView;

class Vst3Plugin final : public vst3::IComponent,
                         public vst3::IAudioProcessor,
                         public vst3::IEditController,
                         public vst3::IUnitInfo,
                         public vst3::IProcessContextRequirements,
                         private vst3::ITimerHandler,
                         private IEffectHost,
                         private IEffectHostTransport
{
public:
    // The id of the program-change parameter, outside the effect's own ids.
    static constexpr vst3::ParamID kProgramParamId = 0x50524F47; // 'PROG'
    static constexpr vst3::ProgramListID kProgramListId = 1;
    // The most parameter points one block takes; later ones in the block are dropped.
    static constexpr int32_t kMaxChanges = 8192;

    // Takes ownership of effect (not null), whose description it reads. The reference count
    // starts at 1, the factory's reference that createInstance hands over.
    explicit Vst3Plugin(IEffectBase* effect);

    // ---- FUnknown -------------------------------------------------------------------------------
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;

    // ---- IPluginBase (component and controller alike) --------------------------------------------
    vst3::tresult initialize(vst3::FUnknown* context) override;
    vst3::tresult terminate() override;

    // ---- IComponent -----------------------------------------------------------------------------------
    vst3::tresult getControllerClassId(vst3::TUID classId) override;
    vst3::tresult setIoMode(vst3::int32 mode) override;
    vst3::int32 getBusCount(vst3::int32 type, vst3::int32 dir) override;
    vst3::tresult getBusInfo(vst3::int32 type, vst3::int32 dir, vst3::int32 index,
                             vst3::BusInfo& bus) override;
    vst3::tresult getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo) override;
    vst3::tresult activateBus(vst3::int32 type, vst3::int32 dir, vst3::int32 index,
                              vst3::TBool state) override;
    vst3::tresult setActive(vst3::TBool state) override;
    // The component's and the controller's state are one: the parameter values as the VST 2
    // program chunk holds them. A stream that is not exactly such a chunk is refused unchanged.
    vst3::tresult setState(vst3::IBStream* state) override;
    vst3::tresult getState(vst3::IBStream* state) override;

    // ---- IAudioProcessor --------------------------------------------------------------------------------
    vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                     vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
    vst3::tresult getBusArrangement(vst3::int32 dir, vst3::int32 index,
                                    vst3::SpeakerArrangement& arr) override;
    vst3::tresult canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
    vst3::uint32 getLatencySamples() override;
    vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult setProcessing(vst3::TBool state) override;
    vst3::tresult process(vst3::ProcessData& data) override;
    vst3::uint32 getTailSamples() override;

    // ---- IEditController --------------------------------------------------------------------------------
    // The component's own bytes: the values are already the component's, so it checks them only.
    vst3::tresult setComponentState(vst3::IBStream* state) override;
    vst3::int32 getParameterCount() override;
    vst3::tresult getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info) override;
    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                        vst3::String128 string) override;
    vst3::tresult getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                        vst3::ParamValue& valueNormalized) override;
    vst3::ParamValue normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::ParamValue plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
    vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* createView(vst3::FIDString name) override;

    // ---- IUnitInfo: one root unit holding the factory programs --------------------------------------
    vst3::int32 getUnitCount() override { return 1; }
    vst3::tresult getUnitInfo(vst3::int32 unitIndex, vst3::UnitInfo& info) override;
    vst3::int32 getProgramListCount() override { return 1; }
    vst3::tresult getProgramListInfo(vst3::int32 listIndex, vst3::ProgramListInfo& info) override;
    vst3::tresult getProgramName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                 vst3::String128 name) override;
    vst3::tresult getProgramInfo(vst3::ProgramListID listId, vst3::int32 programIndex,
                                 vst3::CString attributeId, vst3::String128 attributeValue) override;
    vst3::tresult hasProgramPitchNames(vst3::ProgramListID, vst3::int32) override
    {
        return vst3::kResultFalse;
    }
    vst3::tresult getProgramPitchName(vst3::ProgramListID, vst3::int32, vst3::int16, vst3::String128) override
    {
        return vst3::kResultFalse;
    }
    vst3::UnitID getSelectedUnit() override { return vst3::kRootUnitId; }
    vst3::tresult selectUnit(vst3::UnitID unitId) override;
    vst3::tresult getUnitByBus(vst3::int32 type, vst3::int32 dir, vst3::int32 busIndex, vst3::int32 channel,
                               vst3::UnitID& unitId) override;
    vst3::tresult setUnitProgramData(vst3::int32, vst3::int32, vst3::IBStream*) override
    {
        return vst3::kNotImplemented;
    }

    // ---- IProcessContextRequirements ----------------------------------------------------------------
    vst3::uint32 getProcessContextRequirements() override;

    IEffectBase& Effect() { return *effect; }
    // The user-interface thread, outside any call of the host's: tells the host of a program
    // switch it made itself (see setParamNormalized). The open view's timer calls it.
    void DeliverPendingRestart();
    // The user-interface thread, after a program switch the host made: has DeliverPendingRestart
    // run later on this thread, between the host's calls, also with no view open: from a timer
    // on the host's run loop where the component handler or the host offers one (Linux), else
    // from one on the thread's message loop (Windows). Each timer runs once. False when neither
    // is there.
    bool ScheduleRestartDelivery();
    // Whether an open view runs a timer, which also delivers the restart.
    bool ViewHasTimer();
    // The view's end of the link: it closes itself when the object goes.
    void ViewClosed(Vst3EditorView* view);

private:
    ~Vst3Plugin();

    // The run loop's timer of ScheduleRestartDelivery.
    void onTimer() override;
    void StopRestartTimers();
    static void DeliverFromThreadTimer(void* plugin);

    // ---- IEffectHost: the effect's requests, through the component handler ------------------------
    void BeginEdit(int32_t index) override;
    void EndEdit(int32_t index) override;
    void Automate(int32_t index, double normalized) override;
    void UpdateDisplay() override;
    // The open view asks its frame for the editor's new size.
    bool ResizeEditorWindow(int32_t width, int32_t height) override;
    IEffectHostTransport* Transport() override { return this; }
    // IEffectHostTransport: the block's process context.
    int32_t SamplePosition() override;
    double Tempo() override;
    void TimeSignature(int32_t* numerator, int32_t* denominator) override;
    void TransportState(TransportInfo* info) override;
    bool IsRenderingOffline() override;

    // The effect's parameter with that VST 3 id, or -1 (the program parameter included).
    int32_t IndexOfId(vst3::ParamID id) const;
    int32_t ProgramIndexFromNormalized(double normalized) const;
    // The value a VST 2 host's setParameter stores for normalized: limited, mapped, and snapped to
    // the step for a parameter that is not continuous.
    double ValueFromHost(int32_t index, double normalized) const;
    double ProgramNormalized(int32_t program) const;
    // The host's changes of this block, merged into frame order; returns how many.
    int32_t CollectChanges(vst3::IParameterChanges* changes, int32_t frames);
    struct QueueHead;
    static bool ReadHead(QueueHead& head, int32_t lastFrame);
    int32_t QueueIndex(int32_t slot, vst3::ParamID id);
    double PointValue(int32_t index, double normalized);
    template <class Sample> void ProcessAudio(vst3::ProcessData& data, int32_t changeCount);
    // Reads a whole state; false (nothing changed) for a stream that is not one.
    bool ReadStateBytes(vst3::IBStream* stream, StateChunk& chunk);
    // Switches programs as a VST 2 program switch does. tellHost: restartComponent once the lock
    // is released.
    bool LoadProgram(int32_t program, bool tellHost);
    // The controller's side of the host's sets while processing runs (see setParamNormalized):
    // after the block, a set the processor has now taken at its sample is read from the effect
    // again, and one the host is not going to deliver expires (see KeptWatch). Audio thread.
    void SettleControllerValues(vst3::IParameterChanges* changes, int32_t frames);
    // Processing ends: every kept set becomes the effect's value, as a set made while inactive
    // does, so read-back and state agree from then on. Any thread; never waits.
    void HandKeptValuesToEffect();
    // What the controller answers for the effect's parameter index: the host's kept set, else the
    // effect's value. Any thread; takes no lock.
    double ControllerNormalized(int32_t index) const;
    // After a program switch the host made on the controller side that cannot be told on the
    // user-interface thread: every parameter's value as the processor's output changes of this
    // block, once. Audio thread.
    void ReportValuesAfterProgramSwitch(vst3::IParameterChanges* outputs);
    // The effect's own values replace every set the controller keeps (a state load, a program
    // switch); one parameter's when the effect reports an edit of it.
    void ForgetControllerValues();
    void ForgetControllerValue(int32_t index);

    std::atomic<uint32_t> references{1};
    IEffectBase* effect;
    const EffectDescription& description;
    vst3::IComponentHandler* handler = nullptr; // user-interface thread
    vst3::FUnknown* hostContext = nullptr;
    Vst3EditorView* view = nullptr;
    int32_t initializeCount = 0;
    // Set by setActive and setProcessing; while both hold, the host's values reach the effect
    // through process.
    std::atomic<bool> active{false};
    std::atomic<bool> processing{false};
    // The key's aux input bus: whether the host switched it on, and its arrangement (stereo, or
    // mono feeding both sides of the detector). Set on the host's main thread while no audio
    // runs, read by process.
    static constexpr vst3::int32 kKeyBus = 1;
    std::atomic<bool> keyBusActive{false};
    std::atomic<vst3::SpeakerArrangement> keyArrangement{vst3::kArrStereo};
    bool HasKeyBus() const;
    bool IsKeyBus(vst3::int32 type, vst3::int32 dir, vst3::int32 index) const;
    // A program switch the host made through setParamNormalized, not yet told back to it.
    std::atomic<bool> restartPending{false};
    // ScheduleRestartDelivery's timers; user-interface thread. The run loop is held while its
    // timer is registered.
    vst3::IRunLoop* restartRunLoop = nullptr;
    Vst3ThreadTimer restartThreadTimer;
    bool restartThreadTimerRunning = false;
    // Such a switch that no timer tells, whose values the processor has not yet reported as output
    // changes. Set by
    // the user-interface thread after the switch, taken by the audio thread.
    std::atomic<bool> valuesToReport{false};
    // Per parameter, the normalized value the host last gave setParamNormalized while the plug-in
    // was processing, which the processor takes later, at its sample; NaN when the effect's own
    // value is the controller's. Written by the user-interface thread (set, forget, hand-over) and
    // by the audio thread (settle: only from the very value it watched to NaN), read by
    // getParamNormalized. A clear is released after the effect took the value, and the load
    // acquires, so a reader that finds NaN reads the effect's new value.
    std::unique_ptr<std::atomic<double>[]> controllerValues;
    // The audio thread's watch over one kept value (controllerValues), reset whenever that value
    // changes. The kept value goes back to the effect's when
    //  - a block's last point for the parameter is the kept value (or its float-rounded copy) and
    //    the next block carries no further point for it: the processor holds it now;
    //  - a block carries no point while the effect already holds the value (the host skipped a
    //    change the processor had);
    //  - two blocks carried points for the parameter and neither was the kept value (the host's
    //    own automation took over, or it delivered something else);
    //  - half a second of audio passed with no point for it at all (the host never delivers).
    // Waiting one block after a matching point covers a host that sets v, u, v across blocks and
    // delivers them one block behind: the first v does not end the watch, so the u that follows
    // is not read back for a block. A host that delivers v, then u two blocks running, while the
    // controller was last given v, reads back u: its processor runs with u.
    struct KeptWatch
    {
        double value;
        int32_t misses;
        int32_t idleFrames;
        bool matched;
    };
    std::vector<KeptWatch> keptWatch;
    std::vector<double> blockLastPoint; // per parameter, this block's last point or NaN
    int32_t keptExpiryFrames = 22050;
    int32_t maxBlockFrames = 0;
    // Audio thread: the block's merged changes, and the context and mode during process.
    std::vector<ParameterChange> blockChanges;
    // The host's queues of one block as CollectChanges merges them: each queue's next point read
    // once, so a block's changes cost one getPoint each and a comparison per queue.
    struct QueueHead
    {
        vst3::IParamValueQueue* queue = nullptr;
        int32_t index = -1; // the parameter's, or -1
        int32_t cursor = 0;
        int32_t points = 0;
        int32_t frame = 0;
        double value = 0.0;
        double passed = 0.0; // the value of the last change passed on from this queue; NaN for none
        // The queue's last point, when the merge read it (lastRead), for SettleControllerValues.
        double lastPoint = 0.0;
        bool lastRead = false;
        // The id this slot's queue had last time and its index: hosts keep a lane's queue in the
        // same slot block after block.
        bool idKnown = false;
        vst3::ParamID id = 0;
        int32_t idIndex = -1;
    };
    // Per parameter, the last normalized value converted and its real value (PointValue).
    struct LastConversion
    {
        double normalized;
        double value;
    };
    std::vector<LastConversion> lastConversions;
    std::vector<QueueHead> queueHeads;
    // The queue list whose every queue CollectChanges has in queueHeads (queue, points and
    // index), for SettleControllerValues in the same block; null when they did not all fit.
    vst3::IParameterChanges* headsOf = nullptr;
    int32_t headsListed = 0;
    std::vector<float> silence32;
    std::vector<double> silence64;
    const vst3::ProcessContext* processContext = nullptr;
    int32_t processMode = vst3::kRealtime;
};
