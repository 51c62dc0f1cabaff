#include "RealtimeLoad.h"

#include "BlockProcessor.h"
#include "HostCallback.h"
#include "TestSignal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace host
{
namespace
{

using Clock = std::chrono::steady_clock;

// Chunks larger than this are not copied back and forth (it would measure memory bandwidth).
constexpr intptr_t kMaxHammerChunkBytes = intptr_t{16} << 20;

// Nearest-rank percentile on a sorted copy. For 150 values and fraction 0.99, 148.5 rounds up to
// rank 149, which is index 148; fraction 1.0 gives the largest value. No values give 0.
double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    index = index == 0 ? 0 : index - 1;
    return values[std::min(index, values.size() - 1)];
}

Clock::time_point After(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// One phase: count blocks at the stream's pace, each processReplacing call timed, or fewer when
// the clock reaches the limit first. An audio thread that a plug-in makes wait (behind an unfair
// lock, say) thus still ends its phase: the block it is in at the limit counts with the time it
// took. done is set when the phase ends, for the thread that hammers the plug-in meanwhile.
std::vector<double> TimeBlocks(BlockProcessor& processor, const StereoSignal& signal, int64_t count,
                               Clock::time_point limit, std::atomic<bool>* done = nullptr)
{
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(kRealtimeBlockFrames / kRealtimeSampleRate));
    std::vector<double> times;
    times.reserve(static_cast<size_t>(count));
    const double* channels[2] = {signal.left.data(), signal.right.data()};
    int64_t offset = 0;
    auto next = Clock::now();
    while (static_cast<int64_t>(times.size()) < count && Clock::now() < limit)
    {
        std::this_thread::sleep_until(next);
        next += period;
        if (offset + kRealtimeBlockFrames > signal.Frames())
            offset = 0;
        processor.LoadPlanar(channels, offset, kRealtimeBlockFrames);
        offset += kRealtimeBlockFrames;
        const auto started = Clock::now();
        processor.Run(kRealtimeBlockFrames);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
        // A block that overran its period is not followed by a burst of catching up.
        if (Clock::now() > next)
            next = Clock::now();
    }
    if (done != nullptr)
        done->store(true, std::memory_order_release);
    return times;
}

// What a host's user-interface thread does while audio runs, as fast as it can, until the audio
// thread has done its blocks: save and restore the state, switch programs, move and show
// parameters. It also stops at the phase's time limit, even when the audio thread is stuck
// behind it, which lets that thread finish its block.
int64_t Hammer(PluginInstance& instance, const std::atomic<bool>& audioDone, Clock::time_point limit)
{
    ProcessLevelScope level(kVstProcessLevelUser);
    const int32_t params = ListedCount(instance.NumParams());
    const int32_t programs = ListedCount(instance.NumPrograms());
    std::vector<char> chunk;
    uint32_t seed = 12345u;
    int64_t calls = 0;
    while (!audioDone.load(std::memory_order_acquire) && Clock::now() < limit)
    {
        void* data = nullptr;
        const intptr_t size = instance.Dispatch(effGetChunk, 0, 0, &data);
        ++calls;
        if (data != nullptr && size > 0 && size <= kMaxHammerChunkBytes)
        {
            // The plug-in's pointer is good only until its next call: hand back a copy.
            chunk.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
            instance.Dispatch(effSetChunk, 0, size, chunk.data());
            ++calls;
        }
        if (programs > 0)
        {
            instance.Dispatch(effSetProgram, 0, static_cast<intptr_t>(calls % programs));
            ++calls;
        }
        if (params > 0)
        {
            seed = seed * 1664525u + 1013904223u;
            const int32_t index = static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(params));
            seed = seed * 1664525u + 1013904223u;
            instance.SetParameter(index, static_cast<float>(seed >> 8) / 16777216.0f);
            instance.ParameterDisplay(index);
            calls += 2;
        }
    }
    return calls;
}

std::string Micros(double us)
{
    char text[32];
    std::snprintf(text, sizeof(text), us < 100.0 ? "%.1f" : "%.0f", us);
    return text;
}

} // namespace

bool MeasureRealtime(const std::shared_ptr<PluginModule>& module, double secondsPerPhase,
                     RealtimeFigures& figures, std::string& error)
{
    std::unique_ptr<PluginInstance> instance =
        PluginInstance::CreateOpened(module, kRealtimeSampleRate, kRealtimeBlockFrames, error);
    if (!instance)
        return false;
    if (!instance->Supports(Precision::Single))
    {
        error = "the plug-in offers no 32-bit processing callback";
        return false;
    }
    BlockProcessor processor;
    if (!processor.Prepare(*instance, 2, kRealtimeBlockFrames, Precision::Single, error))
        return false;
    instance->Resume();
    const StereoSignal signal = GenerateDrumAndBass(static_cast<int32_t>(kRealtimeSampleRate),
                                                    static_cast<int64_t>(kRealtimeSampleRate));

    // Each phase does a count of blocks; its time limit is only there for a plug-in that keeps the
    // audio thread waiting for ever, and is far beyond what a loaded machine needs for the count.
    const int64_t blocks =
        std::max<int64_t>(64, std::llround(secondsPerPhase * kRealtimeSampleRate / kRealtimeBlockFrames));
    const double limitSeconds = 5.0 * secondsPerPhase + 5.0;
    std::vector<double> quiet;
    std::vector<double> hammered;
    int64_t calls = 0;
    const Clock::time_point quietStart = Clock::now();
    Clock::time_point quietEnd;
    {
        std::thread audio(
            [&]
            {
                ProcessLevelScope level(kVstProcessLevelRealtime);
                // Warm-up: caches, lazily built tables, the first denormal flush.
                TimeBlocks(processor, signal, 32, After(limitSeconds));
                quiet = TimeBlocks(processor, signal, blocks, After(limitSeconds));
                quietEnd = Clock::now();
            });
        audio.join();
    }
    if (static_cast<int64_t>(quiet.size()) < blocks)
    {
        instance->Close();
        error = "the audio thread got through only " + std::to_string(quiet.size()) + " of " +
                std::to_string(blocks) + " blocks in " + Micros(limitSeconds) +
                " s with nothing else calling the plug-in";
        return false;
    }
    {
        // An audio thread kept waiting needs no more than twice the quiet phase's time to show
        // it: the verdict is the share of blocks that waited, not how many got through.
        std::atomic<bool> audioDone{false};
        const Clock::time_point limit = Clock::now() + 2 * (quietEnd - quietStart) + std::chrono::seconds(1);
        std::thread audio(
            [&]
            {
                ProcessLevelScope level(kVstProcessLevelRealtime);
                hammered = TimeBlocks(processor, signal, blocks, limit, &audioDone);
            });
        calls = Hammer(*instance, audioDone, limit);
        audio.join();
    }
    instance->Close();

    figures.quietMedian = Percentile(quiet, 0.5);
    figures.quietP99 = Percentile(quiet, 0.99);
    figures.quietP999 = Percentile(quiet, 0.999);
    figures.quietMax = Percentile(quiet, 1.0);
    figures.hammeredMedian = Percentile(hammered, 0.5);
    figures.hammeredP99 = Percentile(hammered, 0.99);
    figures.hammeredP999 = Percentile(hammered, 0.999);
    figures.hammeredMax = Percentile(hammered, 1.0);
    figures.blocksPerPhase = blocks;
    figures.quietBlocks = static_cast<int64_t>(quiet.size());
    figures.hammeredBlocks = static_cast<int64_t>(hammered.size());
    const double waited = std::max(kWaitedBlockMicros, 10.0 * figures.quietMedian);
    figures.waitedBlocks =
        std::count_if(hammered.begin(), hammered.end(), [&](double us) { return us > waited; });
    figures.dispatcherCalls = calls;
    return true;
}

bool AudioThreadWaits(const RealtimeFigures& figures)
{
    // An audio thread stuck behind the other one for the whole phase still finishes one block, and
    // that block waited.
    return figures.waitedBlocks * 10 >= std::max<int64_t>(1, figures.hammeredBlocks);
}

std::string DescribeRealtime(const RealtimeFigures& figures)
{
    return "quiet median " + Micros(figures.quietMedian) + " us, p99 " + Micros(figures.quietP99) +
           " us, p99.9 " + Micros(figures.quietP999) + " us, max " + Micros(figures.quietMax) +
           " us; hammered median " + Micros(figures.hammeredMedian) + " us, p99 " +
           Micros(figures.hammeredP99) + " us, p99.9 " + Micros(figures.hammeredP999) + " us, max " +
           Micros(figures.hammeredMax) + " us (" + std::to_string(figures.quietBlocks) + " quiet and " +
           std::to_string(figures.hammeredBlocks) + " of " + std::to_string(figures.blocksPerPhase) +
           " hammered blocks of 128, " + std::to_string(figures.waitedBlocks) + " of them over " +
           Micros(kWaitedBlockMicros) + " us and 10x the quiet median, " +
           std::to_string(figures.dispatcherCalls) + " dispatcher calls)";
}

} // namespace host
