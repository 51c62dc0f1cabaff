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
    double quietMedian = 0.0;
    double quietP99 = 0.0;
    double quietP999 = 0.0;
    double quietMax = 0.0;
    double hammeredMedian = 0.0;
    double hammeredP99 = 0.0;
    double hammeredP999 = 0.0;
    double hammeredMax = 0.0;
    int64_t blocksPerPhase = 0; // asked of each phase
    int64_t quietBlocks = 0;    // processed: fewer than asked only when the phase hit its time limit
    int64_t hammeredBlocks = 0;
    int64_t waitedBlocks = 0;    // hammered blocks slower than kWaitedBlockMicros and 10x the quiet median
    int64_t dispatcherCalls = 0; // made by the hammering thread
};

// A hammered block slower than this (and than ten times the quiet median) waited: a delay under
// it is no dropout at any usual block size.
constexpr double kWaitedBlockMicros = 200.0;

// Runs both phases on an instance created from module (its own instance, opened and resumed
// here): each processes the blocks of secondsPerPhase at the stream's pace, and the hammering
// thread stops when the audio thread has done its blocks. A phase also ends at a time limit (a
// plug-in that keeps its audio thread waiting for ever must not hang the host): generous for the
// quiet one, twice the quiet one's time and a second for the hammered one; the figures then say
// how many blocks it got through. False with error filled when the instance
// cannot process, or when even the quiet phase could not do its blocks within the limit.
bool MeasureRealtime(const std::shared_ptr<PluginModule>& module, double secondsPerPhase,
                     RealtimeFigures& figures, std::string& error);

// The verdict: the audio thread waits for the other thread when at least a tenth of its hammered
// blocks waited (see waitedBlocks). A plug-in that takes the dispatcher's lock in its audio
// callback makes most blocks wait; a busy machine delays a few, and how many blocks it manages in
// a given time does not enter. The tail figures are for reading and benchmarks.
bool AudioThreadWaits(const RealtimeFigures& figures);

// "quiet p99 ..., hammered p99 ..." in one line.
std::string DescribeRealtime(const RealtimeFigures& figures);

} // namespace host
