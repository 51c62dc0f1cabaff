#pragma once
// The plug-in's one re-entrant lock. It serialises the threads that are not the audio thread
// (dispatcher, parameter changes, editor edits, state loads); the audio callbacks never take it.
// The same thread may take it again (a state save inside a dispatcher call locks twice).
//
// Host calls that come up while it is held are kept (Defer) and sent on the releasing thread
// once the outermost hold ends, in the order they came up: no call into the host is ever made
// with the lock held.
//
// Work that could not take the lock at once (a host's parameter set, which must never wait: it
// may come from the audio thread) is left with the listener, and whoever holds the lock next runs
// it: the thread that takes it from nobody runs it first, so it stays ahead of that thread's own
// work, and the outermost release looks again after letting go, so nothing is stranded.
#include "PendingHostCall.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Who keeps the work that found the lock busy (see above).
class PluginLockListener
{
public:
    // Any thread, without the lock.
    virtual bool HasPendingWork() const = 0;
    // Under the lock, on whichever thread holds it; must not throw.
    virtual void RunPendingWork() = 0;

protected:
    ~PluginLockListener() = default;
};

class PluginLock
{
public:
    // Makes room for the calls a hold usually keeps, so that keeping them allocates nothing.
    PluginLock();
    PluginLock(const PluginLock&) = delete;
    PluginLock& operator=(const PluginLock&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();
    // TryLock for a thread that may be the audio thread: the host calls kept during this hold
    // are not sent when it ends but by the next release of an ordinary hold. A thread that left
    // work with the listener calls this after leaving it; when it fails, a holder runs the work.
    bool TryLockQuietly();
    // True only on the thread that holds the lock.
    bool HeldByThisThread() const
    {
        return owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    // The holder's thread only. Keeps call for the outermost release; false when it could not be
    // kept (no sink, or no memory), and the call is then dropped.
    bool Defer(const PendingHostCall& call);
    // Set once, before any other thread can reach the lock.
    void SetSink(HostCallSink* receiver) { sink = receiver; }
    void SetListener(PluginLockListener* receiver) { listener = receiver; }

private:
    std::recursive_mutex mutex;
    // Written by the holder only; owner is atomic because HeldByThisThread reads it from
    // threads that do not hold the lock (they can only ever see an id that is not their own).
    int32_t depth = 0;
    bool quiet = false;
    std::atomic<uint32_t> handoff{0};
    std::atomic<std::thread::id> owner{};
    // The calls kept for the outermost release. A release sends them from the spare list, which
    // it swaps with this one while it still holds the lock and hands back once they are sent: the
    // two lists' storage goes back and forth, so keeping and sending allocate nothing. A release
    // that finds the spare taken (another thread's release still sending) sends from a list of
    // its own.
    std::vector<PendingHostCall> deferred;
    std::vector<PendingHostCall> spareStorage;
    std::atomic<std::vector<PendingHostCall>*> spare{&spareStorage};
    HostCallSink* sink = nullptr;
    PluginLockListener* listener = nullptr;

    // The outermost acquisition's bookkeeping, then the listener's pending work.
    void Acquired(bool quietHold);
    void RunPendingWork();
};

class PluginLockGuard
{
public:
    explicit PluginLockGuard(PluginLock& lock) : lock(lock) { lock.Lock(); }
    ~PluginLockGuard() { lock.Unlock(); }
    PluginLockGuard(const PluginLockGuard&) = delete;
    PluginLockGuard& operator=(const PluginLockGuard&) = delete;

private:
    PluginLock& lock;
};
