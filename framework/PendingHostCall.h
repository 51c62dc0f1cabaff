#pragma once
// A message for the host application, kept while the plug-in lock is held and sent after it is
// released (see PluginLock): a host whose callbacks take a lock of its own, which its audio
// thread holds around processing, would otherwise deadlock against a thread holding our lock.
#include <cstdint>

enum class HostCallKind : uint8_t
{
    BeginEdit,
    Automate,
    EndEdit,
    UpdateDisplay,
};

struct PendingHostCall
{
    HostCallKind kind = HostCallKind::UpdateDisplay;
    int32_t index = 0;       // parameter, for the edit kinds
    double normalized = 0.0; // Automate
};

// Where the lock sends the calls it kept: on the thread that released it, without the lock.
class HostCallSink
{
public:
    virtual void SendHostCall(const PendingHostCall& call) = 0;

protected:
    ~HostCallSink() = default;
};
