/*
 * Runs one background thread that sleeps on a condition variable, either without limit or until an
 * armed deadline. Arm, Disarm and the destructor change the shared state under the mutex and then
 * notify, so the loop wakes and reads it again.
 */
#include "Watchdog.h"

#include "Platform.h"

#include <cstdio>

namespace host
{

Watchdog::Watchdog() : thread([this] { Watch(); }) {}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void Watchdog::Arm(double seconds)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        armed = true;
        limitSeconds = seconds;
        deadline = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds));
    }
    changed.notify_all();
}

void Watchdog::Disarm()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        armed = false;
    }
    changed.notify_all();
}

void Watchdog::Watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        if (stopping)
            return;
        if (!armed)
        {
            changed.wait(lock);
            continue;
        }
        // The mutex is free during the wait, so a Disarm or a later Arm can land just as it times
        // out. The flags and the deadline are therefore read again under the lock before the
        // process is ended.
        if (changed.wait_until(lock, deadline) == std::cv_status::timeout && armed && !stopping &&
            std::chrono::steady_clock::now() >= deadline)
        {
            std::printf("\nFAIL  timed out after %g s in: %s\n", limitSeconds, DescribeCrashContext());
            std::fflush(stdout);
            ExitNow(kExitTimedOut);
        }
    }
}

} // namespace host
