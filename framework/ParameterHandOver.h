#pragma once
// How parameter values travel between a plug-in's threads, in one class. The plug-in base keeps
// the operation names hosts and adapters call and forwards here.
//
// clang-format off
// | entry point (IEffectBase)                | thread            | lock     | allocates | calls host |
// |------------------------------------------|-------------------|----------|-----------|------------|
// | SetParameterFromHost, ...ValueFromHost   | any but audio     | tries it | no        | no         |
// |   the same on the audio thread           | audio             | never    | no        | no         |
// | block changes (Process...Block, changes) | audio             | never    | no        | no         |
// | TakeBlockValues (block start, changes)   | audio             | never    | no        | no         |
// | TakeOwnChanges, LeaveOwnChanges          | audio             | never    | no        | no         |
// | RunPendingWork: editor, ParameterChanged | next holder, tick | held     | no        | on release |
// | SetParameterFromEditor                   | editor            | takes it | no        | on release |
// | state loads, presets, chunks (StateLoad) | dispatcher        | takes it | may       | on release |
// | Publish (at the end of each of them)     | the lock's holder | held     | no        | no         |
// | ReadPublished (an LV2 state save)        | any but audio     | takes it | no        | no         |
// clang-format on
//
// The audio thread does no other thread's work: a set that arrives on it only writes its
// parameter's pending slot; at the start of each block (and at each change's frame) it lays
// the pending slots over the last published state, once. The editor and ParameterChanged follow
// on the next thread that takes the lock, or on the editor's redraw tick.
//
// Shared fields: who writes, who reads.
//   published[], publishedSequence[], publishedGeneration - written by the lock's holder
//       (Publish), read by the audio side and state savers (ReadPublished; a seqlock).
//   pendingNormalized[], pendingReal[] - written by any setter, read by the audio side, cleared
//       by the lock's holder only after the value it took is published.
//   announced[], workPending - written by any setter, taken by the lock's holder.
//   batchSequence - the audio side's (odd during a block's batch); the holder reads around it.
//   audio side (snapshot, blockValues, version, overlays, own changes) - the audio thread alone
//       (or a test while no audio runs).
#include "IEffectParam.h"
#include "ParameterChange.h"
#include "PointerList.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ParameterHandOver
{
public:
    // Sized once, at construction, for the parameters' count; without memory it keeps nothing
    // (Ready false) and sets are applied only under the lock.
    explicit ParameterHandOver(const PointerList<IEffectParam>& params);
    bool Ready() const { return ready; }

    // ---- Any thread, never waits -------------------------------------------------------------
    // A later set of either kind replaces an earlier one. i must be a parameter's index.
    void LeaveNormalized(int32_t i, double normalized);
    void LeaveValue(int32_t i, double value);
    // Values an adapter stored itself: ParameterChanged and the editor are to follow.
    void Announce(int32_t i);
    bool HasWork() const { return workPending.load(std::memory_order_seq_cst); }
    // What a host reads back: a pending set's normalized value (the exact one it sent), else the
    // parameter's.
    double HostNormalized(int32_t i) const;

    // ---- The lock's holder ----------------------------------------------------------------------
    // Clears the work mark; call before looking at the slots, so a set that comes meanwhile marks
    // work again.
    void BeginWork() { workPending.store(false, std::memory_order_seq_cst); }
    bool TakeAnnouncement(int32_t i);
    bool AnyAnnouncement() const;
    // The pending sets, as they came: normalized or real; false for none.
    bool PendingNormalized(int32_t i, double* normalized) const;
    bool PendingReal(int32_t i, double* value) const;
    // Every pending set at once (NaN for none), never in the middle of a block's batch of
    // changes, so the changes one block brought are taken together.
    void TakePending(double* normalized, double* real) const;
    // After the value taken was published: the slot is emptied unless a newer value came.
    void ClearNormalized(int32_t i, double taken);
    void ClearReal(int32_t i, double taken);
    // The parameters' values as one whole state for the audio side.
    void Publish();

    // ---- Readers of the published state --------------------------------------------------------
    // The newest published state into values (one per parameter); false when none was published
    // or a publication overtook the reading (read again).
    bool ReadPublished(double* values) const;

    // ---- Audio side ---------------------------------------------------------------------------
    // Brackets the changes one block leaves (LeaveValue), so a holder takes all or none of them.
    void BeginBatch() { batchSequence.fetch_add(1, std::memory_order_seq_cst); }
    void EndBatch() { batchSequence.fetch_add(1, std::memory_order_seq_cst); }
    // Inside a batch, the audio side's own sets: each value into its slot as LeaveValue leaves it,
    // then EndBatch(left) counts the left values and marks the work once for the whole batch. The
    // bracket orders the slots for the holder: it takes none of them while the batch is open, and
    // a batch it found closed was published to it by EndBatch.
    void LeaveInBatch(int32_t i, double value);
    void EndBatch(int32_t left);
    // The published state with the pending sets over it, as the parameters will store them;
    // counted in Overlays. Nothing to read when no set was left and nothing was published since
    // the last take: a slot the lock's holder emptied meanwhile held a value already published.
    void TakeBlockValues();
    // The same after the audio side left the values of changes[0 .. n-1] itself: when nothing
    // else was left and nothing published since the last take, only those parameters can have
    // changed, and only their slots are read again; otherwise a whole take.
    void TakeBlockValuesAfter(const ParameterChange* changes, int32_t n);
    // The audio side's own changes at one frame of a block, taken at once: the block values with
    // changes[0 .. n-1] over them (each limited as the parameter will store it), as
    // TakeBlockValuesAfter gives them after leaving them, but without going through the slots;
    // only when something else was left or published since the last take is the whole state read
    // again (with the block's own changes over it). The values reach their slots once, at the
    // block's end (LeaveOwnChanges): each parameter's last own value, in one batch, which leaves
    // the slots as leaving every change at its frame would.
    void TakeOwnChanges(const ParameterChange* changes, int32_t n);
    void LeaveOwnChanges();
    // Whether a change of parameter i to value (real, as a block's change carries it) would leave
    // the values of the current piece as they are: it is the value the last take gave parameter i,
    // and nothing was published or left since. i may be any number; false outside the parameters.
    bool RepeatsBlockValue(int32_t i, double value) const;
    // The values taken last, when they changed since *version; false otherwise or when nothing
    // was published or set yet.
    bool ReadBlockValues(double* values, int32_t count, uint64_t* version) const;
    uint64_t Overlays() const { return overlays.load(std::memory_order_relaxed); }
    // How many states were published so far.
    uint32_t Publications() const { return publishedGeneration.load(std::memory_order_relaxed); }

private:
    // A pending set's value as its parameter will store it.
    bool PendingValue(int32_t i, double* value) const;
    bool ReadPublished(double* values, uint32_t* generation) const;

    const PointerList<IEffectParam>& params;
    int32_t count = 0;
    bool ready = false;

    std::unique_ptr<std::atomic<double>[]> published[2];
    std::atomic<uint32_t> publishedSequence[2] = {};
    std::atomic<uint32_t> publishedGeneration{0};             // 0: nothing published yet
    std::unique_ptr<std::atomic<double>[]> pendingNormalized; // NaN for none
    std::unique_ptr<std::atomic<double>[]> pendingReal;       // NaN for none
    std::unique_ptr<std::atomic<bool>[]> announced;
    std::atomic<bool> workPending{false};
    std::atomic<uint32_t> batchSequence{0}; // odd while the audio side leaves a block's changes
    // Counts every set left (any thread): with it and the generation unchanged since the last
    // TakeBlockValues, the slots and the published state are as that take found them.
    std::atomic<uint64_t> leaves{0};

    std::unique_ptr<double[]> snapshot;
    std::unique_ptr<double[]> blockValues;
    std::unique_ptr<double[]> scratch; // and after it, ownValues
    // The block's own changes not yet left (TakeOwnChanges): each parameter's last value, raw, or
    // NaN (a change's value is finite).
    double* ownValues = nullptr;
    bool anyOwn = false;
    uint32_t snapshotGeneration = 0;
    uint64_t blockVersion = 0;
    uint64_t leavesTaken = 0;          // leaves as the last TakeBlockValues read them
    bool taken = false;                // a TakeBlockValues has completed
    std::atomic<uint64_t> overlays{0}; // atomic only so that a test may read it while audio runs
};
