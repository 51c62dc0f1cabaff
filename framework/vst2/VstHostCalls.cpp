// The effect's host requests (IEffectHost), each a call of the host callback. The base sends the
// notifications only without the plug-in lock held; time and offline state come from the audio
// thread during a block.
#include "IEffectVST.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kProductTextSize = 256;
// ppq, tempo, bars, cycle and time-signature valid bits.
constexpr int32_t kTransportValidFlags =
    kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
} // namespace

intptr_t IEffectVST::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return hostCallback ? hostCallback(&effect, opcode, index, value, ptr, opt) : 0;
}

void IEffectVST::BeginEdit(int32_t index)
{
    CallHost(audioMasterBeginEdit, index);
}

void IEffectVST::Automate(int32_t index, double normalized)
{
    CallHost(audioMasterAutomate, index, 0, nullptr, static_cast<float>(normalized));
}

void IEffectVST::EndEdit(int32_t index)
{
    CallHost(audioMasterEndEdit, index);
}

void IEffectVST::UpdateDisplay()
{
    CallHost(audioMasterUpdateDisplay);
}

bool IEffectVST::ResizeEditorWindow(int32_t width, int32_t height)
{
    return CallHost(audioMasterSizeWindow, width, height) != 0;
}

bool IEffectVST::IsRenderingOffline()
{
    return CallHost(audioMasterGetCurrentProcessLevel) == kVstProcessLevelOffline;
}

// The host answers audioMasterGetTime with the address of a record it owns (valid until the
// next call), or 0; value tells it which optional fields are wanted.
const VstTimeInfo* IEffectVST::HostTime(int32_t wantedFlags)
{
    return reinterpret_cast<const VstTimeInfo*>(CallHost(audioMasterGetTime, 0, wantedFlags));
}

int32_t IEffectVST::SamplePosition()
{
    const VstTimeInfo* time = HostTime(0);
    if (!time || !(time->samplePos >= 0.0))
        return 0;
    // Rounded to the nearest sample; a position beyond the 32-bit range (over 13 hours at
    // 44.1 kHz) stays at the largest one instead of overflowing the conversion.
    const double rounded = time->samplePos + 0.5;
    return rounded < 2147483647.0 ? static_cast<int32_t>(rounded) : INT32_MAX;
}

double IEffectVST::Tempo()
{
    const VstTimeInfo* time = HostTime(kVstTempoValid);
    if (time && (time->flags & kVstTempoValid) && time->tempo >= 0.0 && std::isfinite(time->tempo))
        return time->tempo;
    return 0.0;
}

void IEffectVST::TimeSignature(int32_t* numerator, int32_t* denominator)
{
    int32_t num = 0;
    int32_t den = 0;
    const VstTimeInfo* time = HostTime(kVstTimeSigValid);
    if (time && (time->flags & kVstTimeSigValid) && time->timeSigNumerator >= 0 &&
        time->timeSigDenominator >= 0)
    {
        num = time->timeSigNumerator;
        den = time->timeSigDenominator;
    }
    if (numerator)
        *numerator = num;
    if (denominator)
        *denominator = den;
}

void IEffectVST::TransportState(TransportInfo* info)
{
    const VstTimeInfo* time = HostTime(kTransportValidFlags);
    if (!info || !time || !(time->flags & kTransportValidFlags))
        return;
    const int32_t flags = time->flags;
    info->samplePosition = time->samplePos;
    if ((flags & kVstPpqPosValid) && time->ppqPos >= 0.0)
        info->ppqPosition = time->ppqPos;
    if ((flags & kVstTempoValid) && time->tempo > 0.0)
        info->tempo = time->tempo;
    if ((flags & kVstBarsValid) && time->barStartPos >= 0.0)
        info->lastBar = time->barStartPos;
    if ((flags & kVstCyclePosValid) && time->cycleStartPos >= 0.0 && time->cycleEndPos >= 0.0)
    {
        info->cycleStart = time->cycleStartPos;
        info->cycleEnd = time->cycleEndPos;
    }
    if ((flags & kVstTimeSigValid) && time->timeSigNumerator > 0 && time->timeSigDenominator > 0)
    {
        info->numerator = time->timeSigNumerator;
        info->denominator = time->timeSigDenominator;
    }
    info->running = (flags & kVstTransportPlaying) != 0;
    info->looping = (flags & kVstTransportCycleActive) != 0;
}

int32_t IEffectVST::HostId()
{
    if (hostId == -1)
    {
        int32_t version = 0;
        const int32_t id = IdentifyHost(&version);
        hostVersion = version;
        hostId = id;
    }
    return hostId;
}

int32_t IEffectVST::IdentifyHost(int32_t* version)
{
    char product[kProductTextSize] = {};
    CallHost(audioMasterGetProductString, 0, 0, product);
    product[kProductTextSize - 1] = '\0'; // a host that fills the whole buffer still gives a text
    int32_t packed = 0;
    if (product[0] != '\0')
    {
        // The host sends major x 10000 + minor x 100 + bugfix; repacked as major x 65536 +
        // minor x 256 + bugfix. Unsigned arithmetic keeps absurd versions from overflowing.
        const int32_t v = static_cast<int32_t>(CallHost(audioMasterGetVendorVersion));
        const int32_t major = v / 10000;
        const int32_t minor = (v - major * 10000) / 100;
        const int32_t bugfix = v - major * 10000 - minor * 100;
        packed = static_cast<int32_t>(static_cast<uint32_t>(major) * 65536u +
                                      static_cast<uint32_t>(minor) * 256u + static_cast<uint32_t>(bugfix));
    }
    if (version)
        *version = packed;
    return HostIdFromProductName(product);
}

// A host told that the plug-in sends no MIDI has no port for it: nothing goes out then.
bool IEffectVST::SendMidiMessage(const MidiMessage& message)
{
    if (!plugin->Description().doesMidi)
        return false;
    if (!Lock().HeldByThisThread())
        return SendMidiNow(message);
    try
    {
        keptMidi.push_back(message);
    }
    catch (...)
    {
        return false;
    }
    midiKept.store(true, std::memory_order_relaxed);
    return true;
}

// The kept messages are taken under the lock, then sent without it, in the order they came up.
void IEffectVST::SendKeptMidi()
{
    if (!midiKept.load(std::memory_order_relaxed) || Lock().HeldByThisThread())
        return;
    std::vector<MidiMessage> sending;
    {
        PluginLockGuard guard(Lock());
        sending.swap(keptMidi);
        midiKept.store(false, std::memory_order_relaxed);
        try
        {
            keptMidi.reserve(sending.capacity()); // the room stays for the next call
        }
        catch (...)
        {
        }
    }
    for (const MidiMessage& message : sending)
        SendMidiNow(message);
}

bool IEffectVST::SendMidiNow(const MidiMessage& message)
{
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof(VstMidiEvent);
    midi.deltaFrames = message.offset;
    midi.midiData[0] = static_cast<char>(message.status);
    midi.midiData[1] = static_cast<char>(message.data1);
    midi.midiData[2] = static_cast<char>(message.data2);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&midi);
    return CallHost(audioMasterProcessEvents, 0, 0, &events) == 1;
}

bool IEffectVST::SendSysEx(const SysExMessage& message)
{
    if (!plugin->Description().doesMidi)
        return false;
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof(VstMidiSysexEvent);
    sysex.deltaFrames = message.offset;
    sysex.dumpBytes = message.size;
    sysex.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(message.data));
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&sysex);
    return CallHost(audioMasterProcessEvents, 0, 0, &events) == 1;
}
