// The host side of the VST 2 callback interface.
#include "HostCallback.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace host
{
namespace
{

// The table has a fixed size so that lookups need neither a lock nor an allocation. Each lookup
// that finds no match reads all 256 slots.
constexpr int kMaxEffects = 256;

// A slot is free while effect is null. Registration claims effect first and fills in context
// afterwards, so a reader may briefly see an effect whose context is still null.
struct EffectSlot
{
    std::atomic<AEffect*> effect{nullptr};
    std::atomic<HostContext*> context{nullptr};
};

EffectSlot effectTable[kMaxEffects];
// Written only by PendingContextScope. Being thread-local, it lets two threads construct plug-ins
// at once without seeing each other's context.
thread_local HostContext* pendingContext = nullptr;
thread_local int32_t threadProcessLevel = kVstProcessLevelUser;

// Scans the table for the effect and falls back to this thread's pending context when the effect
// is null or not registered. The result can still be null, so callers must check it.
HostContext* FindContext(AEffect* effect)
{
    if (effect != nullptr)
    {
        for (EffectSlot& slot : effectTable)
        {
            if (slot.effect.load(std::memory_order_acquire) == effect)
            {
                // Null here means that the slot is being registered or released on another thread.
                // The scan then goes on and may end at the pending context.
                HostContext* context = slot.context.load(std::memory_order_acquire);
                if (context != nullptr)
                    return context;
            }
        }
    }
    return pendingContext;
}

// Copies text into a plug-in's buffer; the interface gives such buffers at least
// kVstMaxVendorStrLen + 1 bytes.
void CopyText(void* ptr, const char* text)
{
    if (ptr == nullptr)
        return;
    char* out = static_cast<char*>(ptr);
    // strncpy writes no terminator when the text fills the whole length, hence the explicit one
    // below. It also pads short texts with zeros, so the full buffer size is needed even for a
    // short name.
    std::strncpy(out, text, kVstMaxVendorStrLen);
    out[kVstMaxVendorStrLen] = 0;
}

// The transport as seen from the calling thread: 120 BPM in 4/4, playing while processing runs,
// positioned at the frames processed so far. The record is per thread, so an automation thread
// and the audio thread asking at the same time do not write into each other's answer; it stays
// valid until the same thread asks again, as the interface requires.
VstTimeInfo* FillTimeInfo(HostContext* context)
{
    thread_local VstTimeInfo info;
    info = VstTimeInfo{};
    const double sampleRate =
        context != nullptr ? context->sampleRate.load(std::memory_order_relaxed) : 44100.0;
    const double position = context != nullptr
                                ? static_cast<double>(context->samplePosition.load(std::memory_order_relaxed))
                                : 0.0;
    // tempoBpm is a plain double, unlike the atomics read above, so it must not be changed while a
    // plug-in may be calling back.
    const double tempo = context != nullptr ? context->tempoBpm : 120.0;
    info.samplePos = position;
    info.sampleRate = sampleRate;
    info.nanoSeconds = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count());
    // Quarter notes elapsed: seconds × beats per second.
    info.ppqPos = sampleRate > 0.0 ? position / sampleRate * tempo / 60.0 : 0.0;
    info.tempo = tempo;
    // Bars are four quarter notes long. At 44100 Hz and 120 BPM, frame 220500 is 5 seconds or 10
    // quarter notes in, so the bar began at floor(2.5) * 4 = 8.
    info.barStartPos = std::floor(info.ppqPos / 4.0) * 4.0;
    info.cycleStartPos = 0.0;
    info.cycleEndPos = 16.0;
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    // These flags tell the plug-in which of the fields above it may rely on. The cycle range has
    // no flag set here.
    info.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    if (context != nullptr && context->playing.load(std::memory_order_relaxed))
        info.flags |= kVstTransportPlaying;
    return &info;
}

// The match is exact and case-sensitive. Any other text gets 0, which in this interface means
// "don't know" rather than a firm no (-1).
intptr_t AnswerCanDo(const void* ptr)
{
    if (ptr == nullptr)
        return 0;
    const char* text = static_cast<const char*>(ptr);
    static const char* const kYes[] = {"sendVstTimeInfo", "startStopProcess", "sizeWindow"};
    for (const char* yes : kYes)
        if (std::strcmp(text, yes) == 0)
            return 1;
    return 0;
}

} // namespace

// Keeps the level it replaces, so nested scopes unwind correctly. The scope must end on the thread
// that created it, because the level is thread-local.
ProcessLevelScope::ProcessLevelScope(int32_t level) : previous(threadProcessLevel)
{
    threadProcessLevel = level;
}

ProcessLevelScope::~ProcessLevelScope()
{
    threadProcessLevel = previous;
}

int32_t ProcessLevelScope::Current()
{
    return threadProcessLevel;
}

// Saves the outer context, so one plug-in can be constructed inside another's scope and the outer
// one is back in place afterwards.
PendingContextScope::PendingContextScope(HostContext* context) : previous(pendingContext)
{
    pendingContext = context;
}

PendingContextScope::~PendingContextScope()
{
    pendingContext = previous;
}

// Claims the first free slot with a compare-and-swap, so two threads registering at once cannot
// take the same one.
bool RegisterEffect(AEffect* effect, HostContext* context)
{
    for (EffectSlot& slot : effectTable)
    {
        // Must be reset for every slot, because a failed exchange overwrites it with the pointer
        // found there.
        AEffect* expected = nullptr;
        if (slot.effect.compare_exchange_strong(expected, effect, std::memory_order_acq_rel))
        {
            slot.context.store(context, std::memory_order_release);
            return true;
        }
    }
    return false;
}

// Goes through the whole table, so an effect registered twice loses both entries. It does not wait
// for callbacks that have already fetched the context, so the context must outlive them.
void UnregisterEffect(AEffect* effect)
{
    for (EffectSlot& slot : effectTable)
    {
        if (slot.effect.load(std::memory_order_acquire) == effect)
        {
            // The context is cleared before the slot is freed. In the opposite order another
            // thread could claim the slot and then have its new context wiped.
            slot.context.store(nullptr, std::memory_order_release);
            slot.effect.store(nullptr, std::memory_order_release);
        }
    }
}

intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    (void)value;
    HostContext* context = FindContext(effect);
    switch (opcode)
    {
    case audioMasterAutomate:
        if (context != nullptr)
        {
            context->automateCalls.fetch_add(1, std::memory_order_relaxed);
            const int32_t count = context->numParams.load(std::memory_order_relaxed);
            // The negated range test also catches NaN, which fails both comparisons. A count of 0
            // leaves the upper index bound unchecked; with 8 parameters, index 8 is counted as
            // bad.
            if (index < 0 || (count > 0 && index >= count) || !(opt >= 0.0f && opt <= 1.0f))
                context->badAutomateCalls.fetch_add(1, std::memory_order_relaxed);
        }
        return 1;
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterCurrentId:
        return 0;
    case audioMasterIdle:
        return 0;
    case audioMasterWantMidi:
        return 1;
    case audioMasterGetTime:
        return reinterpret_cast<intptr_t>(FillTimeInfo(context));
    case audioMasterProcessEvents:
        if (context != nullptr && ptr != nullptr)
            context->eventsReceived.fetch_add(static_cast<const VstEvents*>(ptr)->numEvents,
                                              std::memory_order_relaxed);
        return 1;
    case audioMasterIOChanged:
        if (context != nullptr)
            context->ioChangedCalls.fetch_add(1, std::memory_order_relaxed);
        return 0;
    case audioMasterNeedIdle:
        return 1;
    case audioMasterSizeWindow:
        if (context != nullptr)
            context->sizeWindowCalls.fetch_add(1, std::memory_order_relaxed);
        return 1;
    case audioMasterGetSampleRate:
        // The answer travels as an integer, so a fractional rate loses its fraction.
        return static_cast<intptr_t>(context != nullptr ? context->sampleRate.load() : 44100.0);
    case audioMasterGetBlockSize:
        return context != nullptr ? context->blockSize.load() : 512;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
        return 0;
    case audioMasterWillReplaceOrAccumulate:
        return 1; // replacing
    case audioMasterGetCurrentProcessLevel:
        return ProcessLevelScope::Current();
    case audioMasterGetAutomationState:
        return 1; // automation off: the host neither reads nor writes automation
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        CopyText(ptr, kHostName);
        return ptr != nullptr ? 1 : 0;
    case audioMasterGetVendorVersion:
        return kHostVersion;
    case audioMasterCanDo:
        return AnswerCanDo(ptr);
    case audioMasterGetLanguage:
        return 1; // English
    case audioMasterGetDirectory:
        // The pointer refers to the context's own string, so it holds only while the context lives
        // and moduleDirectory stays unchanged.
        return context != nullptr && !context->moduleDirectory.empty()
                   ? reinterpret_cast<intptr_t>(context->moduleDirectory.c_str())
                   : 0;
    case audioMasterUpdateDisplay:
        if (context != nullptr)
            context->updateDisplayCalls.fetch_add(1, std::memory_order_relaxed);
        return 1;
    case audioMasterBeginEdit:
        if (context != nullptr)
            context->beginEditCalls.fetch_add(1, std::memory_order_relaxed);
        return 1;
    case audioMasterEndEdit:
        if (context != nullptr)
            context->endEditCalls.fetch_add(1, std::memory_order_relaxed);
        return 1;
    default:
        if (context != nullptr)
        {
            // The count and the last opcode are separate relaxed writes, so a concurrent reader
            // may see one updated without the other.
            context->unknownOpcodeCalls.fetch_add(1, std::memory_order_relaxed);
            context->lastUnknownOpcode.store(opcode, std::memory_order_relaxed);
        }
        return 0;
    }
}

} // namespace host
