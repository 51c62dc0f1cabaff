#pragma once
// The host callback every plug-in instance receives. Any thread: plug-ins call it from their
// constructor, from the dispatcher, from the audio thread and from their editor.
#include "HostContext.h"
#include "VstInterface.h"

namespace host
{

// The callback handed to VSTPluginMain. Answers the usual host queries, accepts automation and
// display notifications, and answers 0 to every opcode it does not know; it never fails.
intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

// Associates an effect record with its context, so that the callback can answer per instance.
// Returns false when the table is full (the callback then answers with default values).
bool RegisterEffect(AEffect* effect, HostContext* context);
void UnregisterEffect(AEffect* effect);

// The context used while an entry point runs on this thread, before the effect record is known:
// plug-ins often ask for the sample rate or the host version inside their constructor.
class PendingContextScope
{
public:
    explicit PendingContextScope(HostContext* context);
    ~PendingContextScope();
    PendingContextScope(const PendingContextScope&) = delete;
    PendingContextScope& operator=(const PendingContextScope&) = delete;

private:
    HostContext* previous;
};

// The host's own name and version as given to plug-ins.
constexpr const char* kHostName = "gravlen-host";
constexpr int32_t kHostVersion = 10001; // 1.0.1 as major × 10000 + minor × 100 + bugfix

} // namespace host
