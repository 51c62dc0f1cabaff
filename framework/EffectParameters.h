#pragma once
// The parameters of a plug-in with everything that carries their values between the threads:
// the hand-over (ParameterHandOver: a host's sets that never wait, the audio side's overlay and
// the published state), the pending work the next holder of the plug-in lock runs, the
// bracket that makes a whole state load reach the audio side as one. One job; the plug-in base owns one and
// forwards its parameter operations here.
//
// Threads: the plug-in lock is the base's; this part takes it where an operation says so and is
// its listener (the work that found the lock busy). The audio thread only leaves values in the
// pending slots and takes the block's values (NoteAudioThread … TakeBlockValues).
#include "EffectDescription.h"
#include "IEffectParam.h"
#include "ParameterChange.h"
#include "ParameterHandOver.h"
#include "PluginLock.h"
#include "PointerList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

// What the parameters ask of their owner, under the plug-in lock, on an ordinary thread.
class EffectParametersClient
{
public:
    // The editor's controls of parameter index show value (normalized or real); they only
    // become dirty.
    virtual void ShowParameter(int32_t index, double value, bool normalized) = 0;
    // The parameter took a new value: the effect follows (ParameterChanged).
    virtual void ParameterApplied(int32_t index) = 0;

protected:
    ~EffectParametersClient() = default;
};

class EffectParameters : private PluginLockListener
{
public:
    // One parameter per row of the description (blank ones when it has no table), defined from
    // the rows. Allocation failures leave fewer parameters, or no hand-over (sets then apply
    // only under the lock), instead of throwing.
    EffectParameters(const EffectDescription& description, PluginLock& lock, EffectParametersClient& client);
    ~EffectParameters();
    EffectParameters(const EffectParameters&) = delete;
    EffectParameters& operator=(const EffectParameters&) = delete;

    IEffectParam* At(int32_t i) const { return params.Get(i); }
    int32_t Count() const { return params.Count(); }
    // See IEffectBase::DefineParameters.
    void Define(const ParameterDescription* rows, int32_t count);
    int32_t BypassParameter() const { return bypassParam; }
    void SetBypassParameter(int32_t index) { bypassParam = At(index) ? index : -1; }

    // ---- A host's sets and read-backs (see IEffectBase) ---------------------------------------------
    void SetFromHost(int32_t index, double normalized);
    void SetValueFromHost(int32_t index, double value);
    double HostValue(int32_t index) const;
    void AnnounceFromHost(int32_t index);
    void ApplyHostChanges();
    void FollowHostChanges();
    // Under the lock: the editor, the parameter (limited to its range) and the effect, one
    // publication.
    void Apply(int32_t index, double value);
    // ParameterApplied for every parameter, index 0 first; one publication for all.
    void AnnounceAll();

    // ---- Publication to the audio side ------------------------------------------------------------
    void MarkChanged();
    // Brackets a whole state load: takes the plug-in lock for its lifetime; the audio side gets
    // one publication, when the outermost bracket ends. Nests.
    class Load
    {
    public:
        explicit Load(EffectParameters& parameters);
        ~Load();
        Load(const Load&) = delete;
        Load& operator=(const Load&) = delete;

    private:
        EffectParameters& parameters;
    };
    bool ReadSnapshot(double* values, int32_t count, uint64_t* version);
    bool ReadPublished(double* values) const;
    uint64_t Overlays() const;
    uint64_t Publications() const;

    // ---- The audio side during a block (the router's calls) -----------------------------------------
    void NoteAudioThread();
    void EnterBlock() { insideBlock = true; }
    void LeaveBlock()
    {
        insideBlock = false;
        if (handOver)
            handOver->LeaveOwnChanges();
    }
    bool InsideBlock() const { return insideBlock; }
    bool RepeatsBlockValue(int32_t index, double value) const
    {
        return handOver && handOver->RepeatsBlockValue(index, value);
    }
    void LeaveChanges(const ParameterChange* changes, int32_t count);
    void TakeBlockValues();
    void TakeBlockValuesAfter(const ParameterChange* changes, int32_t count);
    // A block's changes at one frame, taken by the audio side itself (their slots follow at the
    // block's end): ParameterHandOver::TakeOwnChanges.
    void TakeOwnChanges(const ParameterChange* changes, int32_t count)
    {
        if (handOver)
            handOver->TakeOwnChanges(changes, count);
    }

private:
    bool HasPendingWork() const override;
    void RunPendingWork() override;
    bool OnAudioThread() const;
    // Leaves a real value in its parameter's pending slot (any thread, never waits); false for
    // a value or index that changes nothing.
    bool LeaveValue(int32_t index, double value);
    void ApplyHostSet(int32_t index, double normalized);

    PluginLock& lock;
    EffectParametersClient& client;
    PointerList<IEffectParam> params;
    int32_t bypassParam = -1;
    // Every way a parameter value travels between the threads (see its table).
    std::unique_ptr<ParameterHandOver> handOver;
    int32_t loadDepth = 0; // under the plug-in lock
    // RunPendingWork's record of the values it took, emptied after the publication (lock holder).
    std::unique_ptr<double[]> takenNormalized;
    std::unique_ptr<double[]> takenReal;
    // The thread that runs the blocks; a set that arrives on it only leaves its value.
    std::atomic<std::thread::id> audioThread{};
    bool insideBlock = false; // audio thread
};
