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

// One phase: blocks at the stream's pace until the phase's end by the clock, each
// processReplacing call timed. A phase ends by time, not by a count of blocks, so an audio thread
// that a plug-in makes wait (behind an unfair lock, say) still ends its phase: the block it is in
// at the end counts with the time it took, and the few blocks it got through tell the rest.
std::vector<double> TimeBlocks(BlockProcessor& processor, const StereoSignal& signal, Clock::time_point end)
{
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(kRealtimeBlockFrames / kRealtimeSampleRate));
    const auto expected = static_cast<size_t>(
        std::max<int64_t>(0,
                          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()) *
        static_cast<int64_t>(kRealtimeSampleRate) / (1000 * kRealtimeBlockFrames));
    std::vector<double> times;
    times.reserve(expected + 16);
    const double* channels[2] = {signal.left.data(), signal.right.data()};
    int64_t offset = 0;
    auto next = Clock::now();
    while (Clock::now() < end)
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
    return times;
}

// What a host's user-interface thread does while audio runs, as fast as it can, until the
// phase's end by the clock: save and restore the state, switch programs, move and show
// parameters. It stops on time even when the audio thread is stuck behind it, which lets that
// thread finish its block.
int64_t Hammer(PluginInstance& instance, Clock::time_point end)
{
    ProcessLevelScope level(kVstProcessLevelUser);
    const int32_t params = ListedCount(instance.NumParams());
    const int32_t programs = ListedCount(instance.NumPrograms());
    std::vector<char> chunk;
    uint32_t seed = 12345u;
    int64_t calls = 0;
    while (Clock::now() < end)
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

    std::vector<double> quiet;
    std::vector<double> hammered;
    int64_t calls = 0;
    {
        std::thread audio(
            [&]
            {
                ProcessLevelScope level(kVstProcessLevelRealtime);
                // Warm-up: caches, lazily built tables, the first denormal flush.
                TimeBlocks(processor, signal, After(0.1));
                quiet = TimeBlocks(processor, signal, After(secondsPerPhase));
            });
        audio.join();
    }
    {
        const Clock::time_point end = After(secondsPerPhase);
        std::thread audio(
            [&]
            {
                ProcessLevelScope level(kVstProcessLevelRealtime);
                hammered = TimeBlocks(processor, signal, end);
            });
        calls = Hammer(*instance, end);
        audio.join();
    }
    instance->Close();

    figures.quietP99 = Percentile(quiet, 0.99);
    figures.quietP999 = Percentile(quiet, 0.999);
    figures.quietMax = Percentile(quiet, 1.0);
    figures.hammeredP99 = Percentile(hammered, 0.99);
    figures.hammeredP999 = Percentile(hammered, 0.999);
    figures.hammeredMax = Percentile(hammered, 1.0);
    figures.blocksPerPhase = static_cast<int64_t>(quiet.size());
    figures.hammeredBlocks = static_cast<int64_t>(hammered.size());
    figures.dispatcherCalls = calls;
    return true;
}

bool AudioThreadWaits(const RealtimeFigures& figures)
{
    // An audio thread that got through fewer than half the quiet phase's blocks was kept waiting,
    // whatever the times of the few it finished say.
    if (figures.hammeredBlocks * 2 < figures.blocksPerPhase)
        return true;
    return figures.hammeredP999 > 10.0 * figures.quietP999 && figures.hammeredP999 > 200.0;
}

std::string DescribeRealtime(const RealtimeFigures& figures)
{
    return "quiet p99 " + Micros(figures.quietP99) + " us, p99.9 " + Micros(figures.quietP999) + " us, max " +
           Micros(figures.quietMax) + " us; hammered p99 " + Micros(figures.hammeredP99) + " us, p99.9 " +
           Micros(figures.hammeredP999) + " us, max " + Micros(figures.hammeredMax) + " us (" +
           std::to_string(figures.blocksPerPhase) + " quiet and " + std::to_string(figures.hammeredBlocks) +
           " hammered blocks of 128, " + std::to_string(figures.dispatcherCalls) + " dispatcher calls)";
}

} // namespace host
