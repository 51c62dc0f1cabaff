#pragma once
// Which call into a plug-in is in progress, so that a check that crashed or ran out of time can
// name it ("processReplacing", "effOpen"). There is one slot for the audio callbacks and one for
// everything else, since a host calls both at once from two threads. Any thread; setting a slot
// is two relaxed atomic stores, cheap enough for the audio thread.
#include <cstdint>

namespace host
{

enum class CallSlot
{
    Audio,   // process, processReplacing, processDoubleReplacing
    Control, // the entry point, the dispatcher, getParameter, setParameter
};

// Marks a call as in progress for the lifetime of the scope. name must be a string literal (or
// otherwise live for the whole run): a crash handler may print it. Calls into a plug-in do not
// nest; of two threads in the same slot at once, the slot names the later one until it returns.
class CallScope
{
public:
    CallScope(CallSlot slot, const char* name);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    CallSlot slot;
    const char* name;
};

// The call in progress in a slot, or null. Async-signal-safe.
const char* CallInProgress(CallSlot slot);

// A name for a dispatcher opcode ("effGetChunk"), or "the dispatcher" for one without a name.
const char* OpcodeName(int32_t opcode);

} // namespace host
