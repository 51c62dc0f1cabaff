#include "PluginLock.h"

namespace
{
// More than any one entry point keeps: an editor gesture keeps one call, a state load two.
constexpr size_t kKeptCallsReserved = 64;
} // namespace

PluginLock::PluginLock()
{
    try
    {
        deferred.reserve(kKeptCallsReserved);
        spareStorage.reserve(kKeptCallsReserved);
    }
    catch (...)
    {
        // Without the room the lists grow when calls are kept, as vectors do.
    }
}

void PluginLock::Lock()
{
    mutex.lock();
    if (depth++ == 0)
        Acquired(false);
}

bool PluginLock::TryLock()
{
    if (!mutex.try_lock())
        return false;
    if (depth++ == 0)
        Acquired(false);
    return true;
}

bool PluginLock::TryLockQuietly()
{
    // Pairs with the same step in Unlock: of a caller that left work just before this and a
    // releaser, either this finds the lock free or the releaser finds the work (the two steps
    // are ordered, and whichever comes second sees what came before the first).
    handoff.fetch_add(1, std::memory_order_acq_rel);
    if (!mutex.try_lock())
        return false;
    if (depth++ == 0)
        Acquired(true);
    return true;
}

// Work left while the lock was busy came before anything this holder is about to do.
void PluginLock::Acquired(bool quietHold)
{
    owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    quiet = quietHold;
    RunPendingWork();
}

void PluginLock::RunPendingWork()
{
    if (!listener || !listener->HasPendingWork())
        return;
    try
    {
        listener->RunPendingWork();
    }
    catch (...)
    {
        // Runs inside lock guards: nothing may leave here.
    }
}

void PluginLock::Unlock()
{
    if (depth > 1)
    {
        --depth;
        mutex.unlock();
        return;
    }
    const bool quietHold = quiet;
    for (;;)
    {
        // The kept calls belong to the holders since the last ordinary release; a quiet hold
        // leaves them. Swapping lists neither allocates nor frees.
        std::vector<PendingHostCall>* sending = nullptr;
        std::vector<PendingHostCall> ownList;
        if (!quietHold && !deferred.empty())
        {
            sending = spare.exchange(nullptr, std::memory_order_acq_rel);
            if (!sending)
                sending = &ownList;
            sending->swap(deferred);
        }
        depth = 0;
        quiet = false;
        owner.store(std::thread::id(), std::memory_order_relaxed);
        mutex.unlock();
        if (sending)
        {
            for (const PendingHostCall& call : *sending)
            {
                try
                {
                    sink->SendHostCall(call);
                }
                catch (...)
                {
                    // Runs inside guards' destructors: nothing may leave here.
                }
            }
            sending->clear(); // keeps its storage
            if (sending != &ownList)
                spare.store(sending, std::memory_order_release);
        }
        handoff.fetch_add(1, std::memory_order_acq_rel); // see TryLockQuietly
        if (!listener || !listener->HasPendingWork())
            return;
        if (!mutex.try_lock())
            return; // the thread that holds it now runs the work, at its taking or its release
        depth = 1;
        Acquired(quietHold);
    }
}

bool PluginLock::Defer(const PendingHostCall& call)
{
    if (!sink)
        return false;
    try
    {
        deferred.push_back(call);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
