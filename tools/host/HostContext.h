#pragma once
// What the host callback knows about one plug-in instance: the sample rate and block size it
// was given, the transport position, and counters of what the plug-in asked for. The callback
// (HostCallback.h) finds the context of the calling instance through a small lock-free table,
// so audio-thread queries such as audioMasterGetTime never wait.
#include "VstInterface.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace host
{

struct HostContext
{
    std::atomic<double> sampleRate{44100.0};
    std::atomic<int32_t> blockSize{512};
    // Frames processed since processing started; the transport position handed out by GetTime.
    std::atomic<int64_t> samplePosition{0};
    std::atomic<bool> playing{false};
    double tempoBpm = 120.0;
    std::string moduleDirectory;

    // What the plug-in sent, for the validator's reports.
    std::atomic<int64_t> automateCalls{0};
    std::atomic<int64_t> beginEditCalls{0};
    std::atomic<int64_t> endEditCalls{0};
    std::atomic<int64_t> updateDisplayCalls{0};
    std::atomic<int64_t> ioChangedCalls{0};
    std::atomic<int64_t> sizeWindowCalls{0};
    std::atomic<int64_t> eventsReceived{0};
    std::atomic<int64_t> unknownOpcodeCalls{0};
    std::atomic<int32_t> lastUnknownOpcode{0};
    // Automate messages whose index lay outside the plug-in's parameters or whose value lay
    // outside 0..1.
    std::atomic<int64_t> badAutomateCalls{0};
    std::atomic<int32_t> numParams{0};
};

// The process level the calling thread reports through audioMasterGetCurrentProcessLevel. The
// processing loops mark their thread for the duration of their work; every other thread is a
// user-interface thread (kVstProcessLevelUser).
class ProcessLevelScope
{
public:
    explicit ProcessLevelScope(int32_t level);
    ~ProcessLevelScope();
    ProcessLevelScope(const ProcessLevelScope&) = delete;
    ProcessLevelScope& operator=(const ProcessLevelScope&) = delete;

    static int32_t Current();

private:
    int32_t previous;
};

} // namespace host
