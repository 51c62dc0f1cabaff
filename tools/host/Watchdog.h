#pragma once
// A time limit for work that may never return because a plug-in hangs. When the limit passes
// before Disarm, the watchdog prints "FAIL  timed out after N s in: CONTEXT" (the crash context
// and the plug-in calls in progress) on stdout and ends the process with kExitTimedOut: the
// stuck call cannot be interrupted, only abandoned. The watchdog's own thread does this, so it
// works whatever the stuck thread is doing.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host
{

constexpr int kExitTimedOut = 4;

class Watchdog
{
public:
    Watchdog();
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Starts (or restarts) the limit of seconds from now.
    void Arm(double seconds);
    void Disarm();

private:
    void Watch();

    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool stopping = false;
    double limitSeconds = 0.0;
    std::chrono::steady_clock::time_point deadline;
    std::thread thread;
};

} // namespace host
