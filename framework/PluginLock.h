#pragma once
// The plug-in's one re-entrant lock: every host call, audio block and editor edit runs under it,
// and the same thread may take it again (a state save inside a dispatcher call locks twice).
#include <mutex>

class PluginLock
{
public:
    void Lock() { mutex.lock(); }
    void Unlock() { mutex.unlock(); }
    bool TryLock() { return mutex.try_lock(); }

private:
    std::recursive_mutex mutex;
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
