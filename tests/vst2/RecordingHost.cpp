/*
 * Plays the host's side of the VST callback and keeps a record of it. A call that arrives while
 * current is set is recorded, shown to onCall if there is one, and then answered from fields a
 * test can change. Callback is static and finds its recorder through current, so all effects alive
 * at once report to the same one. Count and Opcodes read the record back.
 */
#include "RecordingHost.h"

#include <algorithm>
#include <cstring>

RecordingHost* RecordingHost::current = nullptr;

intptr_t RecordingHost::Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt)
{
    (void)effect;
    RecordingHost* host = current;
    if (!host)
        return 0;
    // Recorded before onCall runs, so the handler already finds the call in the list.
    host->calls.push_back({opcode, index, value, opt});
    if (host->onCall)
        host->onCall(opcode);
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetProductString:
        if (ptr)
            std::strcpy(static_cast<char*>(ptr), host->productString.c_str());
        return host->productString.empty() ? 0 : 1;
    case audioMasterGetVendorVersion:
        return host->vendorVersion;
    case audioMasterGetCurrentProcessLevel:
        return host->processLevel;
    case audioMasterGetTime:
        host->wantedTimeFlags.push_back(static_cast<int32_t>(value));
        return host->timeAvailable ? reinterpret_cast<intptr_t>(&host->time) : 0;
    case audioMasterProcessEvents:
    {
        const VstEvents* sent = static_cast<const VstEvents*>(ptr);
        // A null list still counts as a call but adds no events.
        for (int32_t i = 0; sent && i < sent->numEvents; ++i)
        {
            const VstEvent* e = sent->events[i];
            SentEvent copy;
            copy.type = e->type;
            copy.byteSize = e->byteSize;
            copy.deltaFrames = e->deltaFrames;
            if (e->type == kVstMidiType)
                std::memcpy(copy.midi, reinterpret_cast<const VstMidiEvent*>(e)->midiData, 4);
            if (e->type == kVstSysExType)
            {
                // Only the pointer is kept, so the dump can be read just as long as the sender
                // keeps it.
                copy.dumpBytes = reinterpret_cast<const VstMidiSysexEvent*>(e)->dumpBytes;
                copy.dump = reinterpret_cast<const VstMidiSysexEvent*>(e)->sysexDump;
            }
            host->events.push_back(copy);
        }
        return host->processEventsAnswer;
    }
    default:
        return 0;
    }
}

int32_t RecordingHost::Count(int32_t opcode) const
{
    return static_cast<int32_t>(std::count_if(calls.begin(), calls.end(),
                                              [opcode](const HostCall& c) { return c.opcode == opcode; }));
}

std::vector<int32_t> RecordingHost::Opcodes() const
{
    std::vector<int32_t> result;
    for (const HostCall& c : calls)
        result.push_back(c.opcode);
    return result;
}
