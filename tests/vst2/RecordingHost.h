#pragma once
// A host callback that records every call the plug-in makes and answers from fields a test sets.
// One recording host is current at a time (the callback is a plain function pointer).
#include "VstInterface.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HostCall
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

struct SentEvent
{
    int32_t type = 0;
    int32_t byteSize = 0;
    int32_t deltaFrames = 0;
    uint8_t midi[4] = {};
    int32_t dumpBytes = 0;
    const char* dump = nullptr;
};

class RecordingHost
{
public:
    RecordingHost() { current = this; }
    ~RecordingHost()
    {
        if (current == this)
            current = nullptr;
    }

    static intptr_t Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);

    int32_t Count(int32_t opcode) const;
    std::vector<int32_t> Opcodes() const;
    void Clear() { calls.clear(), events.clear(); }

    // Answers.
    std::string productString;
    intptr_t vendorVersion = 0;
    intptr_t processLevel = kVstProcessLevelRealtime;
    bool timeAvailable = true;
    VstTimeInfo time{};
    intptr_t processEventsAnswer = 1;
    // Runs inside every call after it was recorded (for example to look at the plug-in's lock
    // from another thread).
    std::function<void(int32_t opcode)> onCall;

    std::vector<HostCall> calls;
    std::vector<SentEvent> events;
    std::vector<int32_t> wantedTimeFlags;

    static RecordingHost* current;
};
