#pragma once
// A timer on the calling thread's own message loop, for Windows, where the host offers no run
// loop and its user-interface thread dispatches the window messages: the callback runs on that
// thread between the host's calls, never inside one. Start and Stop on the thread that is to run
// it. Elsewhere there is no such loop: Start answers false and nothing ever runs.
#include <cstdint>

class Vst3ThreadTimer
{
public:
    using Callback = void (*)(void* context);

    Vst3ThreadTimer() = default;
    ~Vst3ThreadTimer() { Stop(); }
    Vst3ThreadTimer(const Vst3ThreadTimer&) = delete;
    Vst3ThreadTimer& operator=(const Vst3ThreadTimer&) = delete;

    // callback(context) every intervalMs from now on, until Stop; false when no timer was made.
    bool Start(uint32_t intervalMs, Callback callback, void* context);
    void Stop();
    bool Running() const { return id != 0; }

private:
    uint32_t thread = 0; // the thread that runs it
    uintptr_t id = 0;
};
