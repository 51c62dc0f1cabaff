#include "ParameterHandOver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

namespace
{
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
} // namespace

ParameterHandOver::ParameterHandOver(const PointerList<IEffectParam>& parameters) : params(parameters)
{
    count = params.Count();
    const auto n = static_cast<size_t>(count);
    for (auto& slot : published)
        slot.reset(new (std::nothrow) std::atomic<double>[n]);
    pendingNormalized.reset(new (std::nothrow) std::atomic<double>[n]);
    pendingReal.reset(new (std::nothrow) std::atomic<double>[n]);
    announced.reset(new (std::nothrow) std::atomic<bool>[n]);
    snapshot.reset(new (std::nothrow) double[n]());
    blockValues.reset(new (std::nothrow) double[n]());
    scratch.reset(new (std::nothrow) double[2 * n]());
    ready = published[0] && published[1] && pendingNormalized && pendingReal && announced && snapshot &&
            blockValues && scratch;
    if (!ready)
        return;
    ownValues = scratch.get() + n;
    for (size_t i = 0; i < n; ++i)
    {
        ownValues[i] = kNone;
        pendingNormalized[i].store(kNone, std::memory_order_relaxed);
        pendingReal[i].store(kNone, std::memory_order_relaxed);
        announced[i].store(false, std::memory_order_relaxed);
    }
}

void ParameterHandOver::LeaveNormalized(int32_t i, double normalized)
{
    if (!ready)
        return;
    pendingNormalized[i].store(normalized, std::memory_order_seq_cst);
    pendingReal[i].store(kNone, std::memory_order_seq_cst);
    leaves.fetch_add(1, std::memory_order_seq_cst);
    workPending.store(true, std::memory_order_seq_cst);
}

void ParameterHandOver::LeaveValue(int32_t i, double value)
{
    if (!ready)
        return;
    pendingReal[i].store(value, std::memory_order_seq_cst);
    pendingNormalized[i].store(kNone, std::memory_order_seq_cst);
    leaves.fetch_add(1, std::memory_order_seq_cst);
    workPending.store(true, std::memory_order_seq_cst);
}

void ParameterHandOver::LeaveInBatch(int32_t i, double value)
{
    if (!ready)
        return;
    pendingReal[i].store(value, std::memory_order_release);
    pendingNormalized[i].store(kNone, std::memory_order_release);
}

void ParameterHandOver::EndBatch(int32_t left)
{
    if (ready && left > 0)
    {
        leaves.fetch_add(static_cast<uint64_t>(left), std::memory_order_seq_cst);
        workPending.store(true, std::memory_order_seq_cst);
    }
    EndBatch();
}

void ParameterHandOver::Announce(int32_t i)
{
    if (!ready)
        return;
    announced[i].store(true, std::memory_order_seq_cst);
    workPending.store(true, std::memory_order_seq_cst);
}

double ParameterHandOver::HostNormalized(int32_t i) const
{
    const IEffectParam* param = params.Get(i);
    double pending = 0.0;
    if (PendingNormalized(i, &pending))
        return pending;
    if (PendingReal(i, &pending))
        return param->ToNormalized(param->LimitValue(pending));
    return param->NormalizedValue();
}

bool ParameterHandOver::TakeAnnouncement(int32_t i)
{
    return ready && announced[i].exchange(false, std::memory_order_seq_cst);
}

bool ParameterHandOver::AnyAnnouncement() const
{
    for (int32_t i = 0; ready && i < count; ++i)
        if (announced[i].load(std::memory_order_seq_cst))
            return true;
    return false;
}

bool ParameterHandOver::PendingNormalized(int32_t i, double* normalized) const
{
    if (!ready)
        return false;
    *normalized = pendingNormalized[i].load(std::memory_order_seq_cst);
    return !std::isnan(*normalized);
}

bool ParameterHandOver::PendingReal(int32_t i, double* value) const
{
    if (!ready)
        return false;
    *value = pendingReal[i].load(std::memory_order_seq_cst);
    return !std::isnan(*value);
}

void ParameterHandOver::TakePending(double* normalized, double* real) const
{
    // A batch is a few stores: wait it out, spinning a little, then yielding; an audio thread
    // the system took away in the middle of one comes back within a scheduling slice. A holder
    // that could never see a quiet moment for a whole second takes its last reading.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int32_t attempt = 0;; ++attempt)
    {
        const uint32_t before = batchSequence.load(std::memory_order_seq_cst);
        for (int32_t i = 0; i < count; ++i)
        {
            normalized[i] = ready ? pendingNormalized[i].load(std::memory_order_seq_cst) : kNone;
            real[i] = ready ? pendingReal[i].load(std::memory_order_seq_cst) : kNone;
        }
        if ((before & 1u) == 0 && batchSequence.load(std::memory_order_seq_cst) == before)
            return;
        if (attempt >= 64)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return;
            std::this_thread::yield();
        }
    }
}

void ParameterHandOver::ClearNormalized(int32_t i, double taken)
{
    if (!pendingNormalized[i].compare_exchange_strong(taken, kNone, std::memory_order_seq_cst))
        workPending.store(true, std::memory_order_seq_cst);
}

void ParameterHandOver::ClearReal(int32_t i, double taken)
{
    if (!pendingReal[i].compare_exchange_strong(taken, kNone, std::memory_order_seq_cst))
        workPending.store(true, std::memory_order_seq_cst);
}

// The one writer, under the plug-in lock. It fills the slot the generation does not name (a
// reader may still be in it from two publications ago: its sequence tells it), then names it.
void ParameterHandOver::Publish()
{
    if (!ready)
        return;
    const uint32_t generation = publishedGeneration.load(std::memory_order_relaxed) + 1;
    const int32_t slot = static_cast<int32_t>(generation & 1u);
    std::atomic<double>* values = published[slot].get();
    std::atomic<uint32_t>& sequence = publishedSequence[slot];
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int32_t i = 0; i < count; ++i)
        values[i].store(params.Get(i)->Value(), std::memory_order_relaxed);
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    publishedGeneration.store(generation, std::memory_order_seq_cst);
}

bool ParameterHandOver::ReadPublished(double* values) const
{
    uint32_t generation = 0;
    return ReadPublished(values, &generation);
}

bool ParameterHandOver::ReadPublished(double* values, uint32_t* generation) const
{
    const uint32_t newest = publishedGeneration.load(std::memory_order_seq_cst);
    if (!ready || newest == 0)
        return false;
    const int32_t slot = static_cast<int32_t>(newest & 1u);
    const std::atomic<double>* from = published[slot].get();
    const uint32_t sequence = publishedSequence[slot].load(std::memory_order_acquire);
    if ((sequence & 1u) != 0)
        return false;
    for (int32_t i = 0; i < count; ++i)
        values[i] = from[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (publishedSequence[slot].load(std::memory_order_relaxed) != sequence)
        return false;
    *generation = newest;
    return true;
}

bool ParameterHandOver::PendingValue(int32_t i, double* value) const
{
    const IEffectParam* param = params.Get(i);
    double pending = 0.0;
    if (PendingReal(i, &pending))
    {
        *value = param->LimitValue(pending);
        return true;
    }
    if (!PendingNormalized(i, &pending))
        return false;
    const double v = param->ValueFromNormalized(pending);
    if (!std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// The published state first, then the pending slots: a slot is cleared only after its value was
// published, so a slot found empty means its value is in a state published before the clear;
// when a publication came between the two reads, both are read again (publications are rare and
// short, so a few tries settle it).
void ParameterHandOver::TakeBlockValues()
{
    if (!ready || count == 0)
        return;
    overlays.fetch_add(1, std::memory_order_relaxed);
    const uint64_t leavesNow = leaves.load(std::memory_order_seq_cst);
    if (taken && !anyOwn && leavesNow == leavesTaken &&
        publishedGeneration.load(std::memory_order_seq_cst) == snapshotGeneration)
        return;
    bool any = false;
    uint32_t newest = 0;
    for (int32_t attempt = 0; attempt < 4; ++attempt)
    {
        newest = publishedGeneration.load(std::memory_order_seq_cst);
        uint32_t generation = 0;
        if (newest != snapshotGeneration && ReadPublished(snapshot.get(), &generation))
            snapshotGeneration = generation;
        any = snapshotGeneration != 0;
        for (int32_t i = 0; i < count; ++i)
        {
            scratch[i] = any ? snapshot[i] : params.Get(i)->Value();
            double pending = 0.0;
            if (PendingValue(i, &pending))
            {
                scratch[i] = pending;
                any = true;
            }
            // The block's own changes are newer than any slot (they reach theirs at its end).
            if (anyOwn && !std::isnan(ownValues[i]))
            {
                scratch[i] = params.Get(i)->LimitValue(ownValues[i]);
                any = true;
            }
        }
        if (publishedGeneration.load(std::memory_order_seq_cst) == newest)
            break;
    }
    // Settled only when the reading saw the newest state whole (not on a last, overtaken try).
    taken = newest == snapshotGeneration && publishedGeneration.load(std::memory_order_seq_cst) == newest;
    leavesTaken = leavesNow;
    if (!any)
        return; // nothing published or set yet: the effect keeps its own start values
    const size_t bytes = static_cast<size_t>(count) * sizeof(double);
    if (blockVersion != 0 && std::memcmp(scratch.get(), blockValues.get(), bytes) == 0)
        return;
    std::memcpy(blockValues.get(), scratch.get(), bytes);
    ++blockVersion;
}

void ParameterHandOver::TakeBlockValuesAfter(const ParameterChange* changes, int32_t n)
{
    if (!ready || count == 0)
        return;
    uint64_t expected = 0;
    for (int32_t k = 0; k < n; ++k)
        expected +=
            changes[k].index >= 0 && changes[k].index < count && std::isfinite(changes[k].value) ? 1 : 0;
    const uint64_t leavesNow = leaves.load(std::memory_order_seq_cst);
    const uint32_t generation = publishedGeneration.load(std::memory_order_seq_cst);
    if (!taken || blockVersion == 0 || snapshotGeneration == 0 || leavesNow - leavesTaken != expected ||
        generation != snapshotGeneration)
    {
        TakeBlockValues();
        return;
    }
    const size_t bytes = static_cast<size_t>(count) * sizeof(double);
    std::memcpy(scratch.get(), blockValues.get(), bytes);
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t i = changes[k].index;
        if (i < 0 || i >= count || !std::isfinite(changes[k].value))
            continue;
        // A slot found empty was emptied after its value was published, which the generation
        // below then shows.
        double pending = 0.0;
        if (!PendingValue(i, &pending))
        {
            TakeBlockValues();
            return;
        }
        scratch[i] = pending;
    }
    if (publishedGeneration.load(std::memory_order_seq_cst) != generation)
    {
        TakeBlockValues();
        return;
    }
    overlays.fetch_add(1, std::memory_order_relaxed);
    leavesTaken = leavesNow;
    if (std::memcmp(scratch.get(), blockValues.get(), bytes) == 0)
        return;
    std::memcpy(blockValues.get(), scratch.get(), bytes);
    ++blockVersion;
}

void ParameterHandOver::TakeOwnChanges(const ParameterChange* changes, int32_t n)
{
    if (!ready || count == 0)
        return;
    int32_t own = 0;
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t i = changes[k].index;
        if (i < 0 || i >= count || !std::isfinite(changes[k].value))
            continue;
        ownValues[i] = changes[k].value;
        ++own;
    }
    if (own == 0)
        return;
    anyOwn = true;
    if (!taken || blockVersion == 0 || snapshotGeneration == 0 ||
        leaves.load(std::memory_order_seq_cst) != leavesTaken ||
        publishedGeneration.load(std::memory_order_seq_cst) != snapshotGeneration)
    {
        TakeBlockValues();
        return;
    }
    overlays.fetch_add(1, std::memory_order_relaxed);
    const size_t bytes = static_cast<size_t>(count) * sizeof(double);
    std::memcpy(scratch.get(), blockValues.get(), bytes);
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t i = changes[k].index;
        if (i >= 0 && i < count && std::isfinite(changes[k].value))
            scratch[i] = params.Get(i)->LimitValue(changes[k].value);
    }
    if (std::memcmp(scratch.get(), blockValues.get(), bytes) == 0)
        return;
    std::memcpy(blockValues.get(), scratch.get(), bytes);
    ++blockVersion;
}

void ParameterHandOver::LeaveOwnChanges()
{
    if (!ready || !anyOwn)
        return;
    BeginBatch();
    int32_t left = 0;
    for (int32_t i = 0; i < count; ++i)
        if (!std::isnan(ownValues[i]))
        {
            LeaveInBatch(i, ownValues[i]);
            ownValues[i] = kNone;
            ++left;
        }
    anyOwn = false;
    EndBatch(left);
}

// The block values hold the published state and every slot as the last take found them; with
// nothing published and no set left since, a take now would find the same, so a change to the
// value they hold for its parameter leaves everything as it is.
bool ParameterHandOver::RepeatsBlockValue(int32_t i, double value) const
{
    if (!ready || blockVersion == 0 || i < 0 || i >= count || !taken ||
        leaves.load(std::memory_order_seq_cst) != leavesTaken ||
        publishedGeneration.load(std::memory_order_seq_cst) != snapshotGeneration)
        return false;
    return params.Get(i)->LimitValue(value) == blockValues[i];
}

bool ParameterHandOver::ReadBlockValues(double* values, int32_t wanted, uint64_t* version) const
{
    if (!ready || blockVersion == 0 || *version == blockVersion)
        return false;
    const int32_t n = std::clamp(wanted, 0, count);
    std::memcpy(values, blockValues.get(), static_cast<size_t>(n) * sizeof(double));
    *version = blockVersion;
    return true;
}
