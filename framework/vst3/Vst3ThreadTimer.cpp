#include "Vst3ThreadTimer.h"

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
// A thread timer's procedure learns only the timer's id: the running timers by id. A timer's
// entry goes before Stop returns, so a message still queued for it finds nothing.
struct ActiveTimer
{
    DWORD thread; // a thread timer's id is its thread's own
    UINT_PTR id;
    Vst3ThreadTimer::Callback callback;
    void* context;
};

std::mutex runningMutex;
std::vector<ActiveTimer> running;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    Vst3ThreadTimer::Callback callback = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(runningMutex);
        const DWORD thread = GetCurrentThreadId();
        const auto found =
            std::find_if(running.begin(), running.end(),
                         [&](const ActiveTimer& r) { return r.thread == thread && r.id == id; });
        if (found == running.end())
            return;
        callback = found->callback;
        context = found->context;
    }
    callback(context);
}
} // namespace

bool Vst3ThreadTimer::Start(uint32_t intervalMs, Callback callback, void* context)
{
    Stop();
    if (!callback)
        return false;
    std::lock_guard<std::mutex> guard(runningMutex);
    try
    {
        running.reserve(running.size() + 1);
    }
    catch (...)
    {
        return false;
    }
    const UINT_PTR made = SetTimer(nullptr, 0, intervalMs, &OnTimer);
    if (made == 0)
        return false;
    thread = GetCurrentThreadId();
    running.push_back(ActiveTimer{thread, made, callback, context});
    id = made;
    return true;
}

void Vst3ThreadTimer::Stop()
{
    if (id == 0)
        return;
    // Only the thread that made it can end it; from another the entry goes all the same, so the
    // timer then finds nothing to run.
    KillTimer(nullptr, static_cast<UINT_PTR>(id));
    std::lock_guard<std::mutex> guard(runningMutex);
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [this](const ActiveTimer& r) { return r.thread == thread && r.id == id; }),
                  running.end());
    id = 0;
}

#else

bool Vst3ThreadTimer::Start(uint32_t, Callback, void*)
{
    return false;
}

void Vst3ThreadTimer::Stop() {}

#endif
