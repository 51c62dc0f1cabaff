/*
 * Keeps the name of the plug-in call now running in two global atomic pointers, one for audio and
 * one for control calls. A CallScope publishes its name on construction and withdraws it on
 * destruction, and CallInProgress reads the pointer from whatever thread asks. OpcodeName supplies
 * constant strings for dispatcher opcodes, which live long enough to serve as such names.
 */
#include "CallTracker.h"

#include <atomic>

namespace host
{
namespace
{

// Index 0 is the audio slot and index 1 the control slot; null means that no call is marked.
std::atomic<const char*> slots[2] = {{nullptr}, {nullptr}};

std::atomic<const char*>& SlotOf(CallSlot slot)
{
    return slots[slot == CallSlot::Audio ? 0 : 1];
}

} // namespace

CallScope::CallScope(CallSlot slot, const char* name) : slot(slot), name(name)
{
    // Relaxed order is enough because the pointer announces no other data: the text behind it has
    // to be constant for the whole run.
    SlotOf(slot).store(name, std::memory_order_relaxed);
}

CallScope::~CallScope()
{
    // Cleared only if no other thread entered a call in this slot meanwhile.
    const char* expected = name;
    // The comparison is by pointer, not by text. If one thread enters effOpen and a second then
    // enters effGetChunk, the first one leaving finds the second's pointer and leaves it in place.
    // A failed exchange overwrites expected, which is why that is a local copy and not the member.
    SlotOf(slot).compare_exchange_strong(expected, nullptr, std::memory_order_relaxed);
}

const char* CallInProgress(CallSlot slot)
{
    return SlotOf(slot).load(std::memory_order_relaxed);
}

// The position in the table is the opcode, so 0 gives effOpen and 23 gives effGetChunk; inserting
// or removing an entry would shift the names after it.
const char* OpcodeName(int32_t opcode)
{
    // Indexed by opcode: the dispatcher's opcodes 0 to 79 in the interface's numbering.
    static const char* const kNames[] = {
        "effOpen",
        "effClose",
        "effSetProgram",
        "effGetProgram",
        "effSetProgramName",
        "effGetProgramName",
        "effGetParamLabel",
        "effGetParamDisplay",
        "effGetParamName",
        "effGetVu",
        "effSetSampleRate",
        "effSetBlockSize",
        "effMainsChanged",
        "effEditGetRect",
        "effEditOpen",
        "effEditClose",
        "effEditDraw",
        "effEditMouse",
        "effEditKey",
        "effEditIdle",
        "effEditTop",
        "effEditSleep",
        "effIdentify",
        "effGetChunk",
        "effSetChunk",
        "effProcessEvents",
        "effCanBeAutomated",
        "effString2Parameter",
        "effGetNumProgramCategories",
        "effGetProgramNameIndexed",
        "effCopyProgram",
        "effConnectInput",
        "effConnectOutput",
        "effGetInputProperties",
        "effGetOutputProperties",
        "effGetPlugCategory",
        "effGetCurrentPosition",
        "effGetDestinationBuffer",
        "effOfflineNotify",
        "effOfflinePrepare",
        "effOfflineRun",
        "effProcessVarIo",
        "effSetSpeakerArrangement",
        "effSetBlockSizeAndSampleRate",
        "effSetBypass",
        "effGetEffectName",
        "effGetErrorText",
        "effGetVendorString",
        "effGetProductString",
        "effGetVendorVersion",
        "effVendorSpecific",
        "effCanDo",
        "effGetTailSize",
        "effIdle",
        "effGetIcon",
        "effSetViewPosition",
        "effGetParameterProperties",
        "effKeysRequired",
        "effGetVstVersion",
        "effEditKeyDown",
        "effEditKeyUp",
        "effSetEditKnobMode",
        "effGetMidiProgramName",
        "effGetCurrentMidiProgram",
        "effGetMidiProgramCategory",
        "effHasMidiProgramsChanged",
        "effGetMidiKeyName",
        "effBeginSetProgram",
        "effEndSetProgram",
        "effGetSpeakerArrangement",
        "effShellGetNextPlugin",
        "effStartProcess",
        "effStopProcess",
        "effSetTotalSampleToProcess",
        "effSetPanLaw",
        "effBeginLoadBank",
        "effBeginLoadProgram",
        "effSetProcessPrecision",
        "effGetNumMidiInputChannels",
        "effGetNumMidiOutputChannels",
    };
    // Taken from the table itself, so the bound follows its length. Negative opcodes and those
    // past the end get the general name.
    constexpr int32_t kCount = static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]));
    return opcode >= 0 && opcode < kCount ? kNames[opcode] : "the dispatcher";
}

} // namespace host
