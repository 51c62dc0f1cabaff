#include "PluginLock.h"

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
        // leaves them (swapping in an empty vector neither allocates nor frees).
        std::vector<PendingHostCall> calls;
        if (!quietHold)
            calls.swap(deferred);
        depth = 0;
        quiet = false;
        owner.store(std::thread::id(), std::memory_order_relaxed);
        mutex.unlock();
        for (const PendingHostCall& call : calls)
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
