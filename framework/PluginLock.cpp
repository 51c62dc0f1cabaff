#include "PluginLock.h"

void PluginLock::Lock()
{
    mutex.lock();
    if (depth++ == 0)
        owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool PluginLock::TryLock()
{
    if (!mutex.try_lock())
        return false;
    if (depth++ == 0)
        owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return true;
}

void PluginLock::Unlock()
{
    if (depth > 1)
    {
        --depth;
        mutex.unlock();
        return;
    }
    // The kept calls belong to this holder alone: the one before sent its own before releasing.
    std::vector<PendingHostCall> calls;
    calls.swap(deferred);
    depth = 0;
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
