#pragma once
// Whether a plug-in's audio thread waits for its other threads: an audio thread processes blocks
// of 128 frames at the pace of a 48 kHz stream and times every processReplacing call, first
// alone ("quiet"), then while another thread calls the dispatcher as fast as it can with what
// hosts send while audio runs: effGetChunk and effSetChunk, effSetProgram, setParameter and
// effGetParamDisplay ("hammered"). A plug-in that takes a lock in its audio callback which the
// dispatcher also holds shows it in the hammered figures. Shared by the validator's check and
// the bench command. User-interface thread; it starts the audio thread itself.
#include "PluginInstance.h"

#include <string>

namespace host
{

constexpr int32_t kRealtimeBlockFrames = 128;
constexpr double kRealtimeSampleRate = 48000.0;

struct RealtimeFigures
{
    // Microseconds per processReplacing call.
    double quietP99 = 0.0;
    double quietP999 = 0.0;
    double quietMax = 0.0;
    double hammeredP99 = 0.0;
    double hammeredP999 = 0.0;
    double hammeredMax = 0.0;
    int64_t blocksPerPhase = 0; // quiet
    int64_t hammeredBlocks = 0;
    int64_t dispatcherCalls = 0; // made by the hammering thread
};

// Runs both phases, secondsPerPhase each by the clock, on an instance created from module (its own
// instance, opened and resumed here). False with error filled when the instance cannot process.
bool MeasureRealtime(const std::shared_ptr<PluginModule>& module, double secondsPerPhase,
                     RealtimeFigures& figures, std::string& error);

// The verdict: the audio thread waited for the other thread when the hammered p99.9 is over ten
// times the quiet p99.9 and above 200 us (a delay under that is no dropout at any usual block),
// or when it got through fewer than half the quiet phase's blocks (starved behind the other).
bool AudioThreadWaits(const RealtimeFigures& figures);

// "quiet p99 ..., hammered p99 ..." in one line.
std::string DescribeRealtime(const RealtimeFigures& figures);

} // namespace host
