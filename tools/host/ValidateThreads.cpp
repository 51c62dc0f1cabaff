// Parameter automation from the user-interface thread while an audio thread processes, as every
// host does: setParameter, getParameter and the display texts arrive in the middle of blocks.
#include "HostCallback.h"
#include "RealtimeLoad.h"
#include "Validation.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace host
{

namespace
{

CheckOutcome AutomationDuringProcessing(Validation& validation, std::unique_ptr<PluginInstance> instance)
{
    std::string error;
    Precision precision = Precision::Single;
    if (instance->NumParams() <= 0)
        return CheckOutcome::Skip("no parameters to automate");
    BlockProcessor processor;
    if (!processor.Prepare(*instance, 2, 256, precision, error))
        return CheckOutcome::Fail(error);
    instance->Resume();

    const StereoSignal signal = GenerateDrumAndBass(44100, 44100);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::atomic<int64_t> nonFinite{0};
    std::thread audio(
        [&]
        {
            ProcessLevelScope level(kVstProcessLevelRealtime);
            const double* channels[2] = {signal.left.data(), signal.right.data()};
            int64_t offset = 0;
            while (!stop.load(std::memory_order_relaxed))
            {
                if (offset + 256 > signal.Frames())
                    offset = 0;
                processor.LoadPlanar(channels, offset, 256);
                processor.Run(256);
                for (int32_t c = 0; c < processor.PluginOutputs(); ++c)
                    for (int32_t i = 0; i < 256; ++i)
                        if (!std::isfinite(processor.Output(c, i)))
                            nonFinite.fetch_add(1, std::memory_order_relaxed);
                offset += 256;
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });

    // Automation goes on for the given time and until the audio thread has processed a few
    // blocks. A plug-in lock is rarely fair: on a loaded machine with two cores the automation
    // loop can hold it for the whole of a short window while the audio thread waits, which
    // proves nothing about the plug-in. Only an audio thread that gets no block through in
    // half a minute is a failure.
    constexpr int64_t kMinBlocks = 16;
    const auto started = std::chrono::steady_clock::now();
    const auto until = started + std::chrono::milliseconds(validation.Quick() ? 150 : 600);
    const auto deadline = started + std::chrono::seconds(30);
    const int32_t count = instance->NumParams();
    uint32_t seed = 4242u;
    int64_t changes = 0;
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (now >= until && blocks.load(std::memory_order_relaxed) >= kMinBlocks))
            break;
        if (now >= until)
            std::this_thread::yield();
        seed = seed * 1664525u + 1013904223u;
        const int32_t index = static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(count));
        seed = seed * 1664525u + 1013904223u;
        instance->SetParameter(index, static_cast<float>(seed >> 8) / 16777216.0f);
        instance->GetParameter(index);
        if (changes % 16 == 0)
            instance->ParameterDisplay(index);
        ++changes;
    }
    stop.store(true);
    audio.join();
    instance->Close();
    if (blocks.load() == 0)
        return CheckOutcome::Fail("the audio thread processed no block in 30 s while parameters changed");
    if (nonFinite.load() > 0)
        return CheckOutcome::Fail(Format("%lld non-finite samples while parameters changed",
                                         static_cast<long long>(nonFinite.load())));
    return CheckOutcome::Pass(
        Format("%lld parameter changes on one thread during %lld blocks on another, output finite",
               static_cast<long long>(changes), static_cast<long long>(blocks.load())));
}

// The audio thread must never wait for a thread that calls the dispatcher. One slow block can be
// the machine's doing (another program, an interrupt); a plug-in that waits does so again, so a
// failing run is repeated once before the verdict.
CheckOutcome AudioNeverWaits(Validation& validation)
{
    const double seconds = validation.Quick() ? 1.0 : 3.0;
    RealtimeFigures figures;
    std::string error;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (!MeasureRealtime(validation.SharedModule(), seconds, figures, error))
            return CheckOutcome::Fail(error);
        if (!AudioThreadWaits(figures))
            return CheckOutcome::Pass(DescribeRealtime(figures));
    }
    return CheckOutcome::Fail("the audio thread waits while the dispatcher is busy (a tenth of its blocks or "
                              "more, twice): " +
                              DescribeRealtime(figures));
}

} // namespace

void AddThreadChecks(std::vector<Check>& checks)
{
    checks.push_back(
        WithInstance("threads/automation-while-processing", AutomationDuringProcessing, 44100.0, 256));
    checks.push_back({"threads/audio-never-waits", AudioNeverWaits});
}

} // namespace host
