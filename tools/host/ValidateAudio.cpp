// Audio under conditions hosts create: every common sample rate from 8 kHz to 384 kHz, block sizes
// from 1 to 8192 frames and changing from block to block, silence, denormal-range input,
// full-scale square waves, NaN and infinity in the input (the output must be finite again within
// 100 ms), and the cost of denormal-range signals against normal ones. Both precisions the
// plug-in offers are run.
#include "Validation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace host
{
namespace
{

// The precisions the plug-in offers, asked of a throw-away instance.
bool OfferedPrecisions(Validation& validation, std::vector<Precision>& precisions, std::string& error)
{
    std::unique_ptr<PluginInstance> probe = validation.NewInstance(error);
    if (!probe)
        return false;
    precisions.clear();
    if (probe->Supports(Precision::Single))
        precisions.push_back(Precision::Single);
    if (probe->Supports(Precision::Double))
        precisions.push_back(Precision::Double);
    // Without any callback every audio check would pass on zero renders.
    if (precisions.empty())
        error = "the plug-in offers no processing callback (process, processReplacing or "
                "processDoubleReplacing)";
    return !precisions.empty();
}

const char* Bits(Precision precision)
{
    return precision == Precision::Double ? "64-bit" : "32-bit";
}

// An opened and resumed instance with its processor, or a failure reason.
struct Rig
{
    std::unique_ptr<PluginInstance> instance;
    BlockProcessor processor;
    std::string error;

    bool Start(Validation& validation, double sampleRate, int32_t maxFrames, Precision precision)
    {
        instance = validation.NewInstance(error, sampleRate, maxFrames);
        if (!instance || !processor.Prepare(*instance, 2, maxFrames, precision, error))
            return false;
        instance->Resume();
        return true;
    }
};

StereoSignal Constant(int64_t frames, double value)
{
    StereoSignal signal;
    signal.left.assign(static_cast<size_t>(frames), value);
    signal.right.assign(static_cast<size_t>(frames), value);
    return signal;
}

CheckOutcome SampleRates(Validation& validation)
{
    std::string error;
    std::vector<Precision> precisions;
    if (!OfferedPrecisions(validation, precisions, error))
        return CheckOutcome::Fail(error);
    const double rates[] = {8000,  11025, 16000,  22050,  32000,  44100, 48000,
                            88200, 96000, 176400, 192000, 352800, 384000};
    double largestPeak = 0.0;
    for (Precision precision : precisions)
        for (double rate : rates)
        {
            Rig rig;
            if (!rig.Start(validation, rate, 512, precision))
                return CheckOutcome::Fail(rig.error);
            const StereoSignal signal = GenerateDrumAndBass(
                static_cast<int32_t>(rate), static_cast<int64_t>(rate * (validation.Quick() ? 0.1 : 0.4)));
            const RenderResult result = Render(rig.processor, signal.left, signal.right, FixedBlocks(512));
            if (result.nonFinite > 0)
                return CheckOutcome::Fail(Format(
                    "%s at %.0f Hz: %lld non-finite frames, the first at frame %lld", Bits(precision), rate,
                    static_cast<long long>(result.nonFinite), static_cast<long long>(result.firstNonFinite)));
            largestPeak = std::max(largestPeak, result.peak);
        }
    return CheckOutcome::Pass(
        Format("%zu rates from 8000 to 384000 Hz, %zu precision(s): finite output, peak %.2f",
               sizeof(rates) / sizeof(rates[0]), precisions.size(), largestPeak));
}

CheckOutcome BlockSizes(Validation& validation)
{
    std::string error;
    std::vector<Precision> precisions;
    if (!OfferedPrecisions(validation, precisions, error))
        return CheckOutcome::Fail(error);
    const int32_t sizes[] = {1, 2, 3, 16, 63, 64, 100, 256, 511, 512, 1000, 1024, 2048, 4096, 8192};
    const StereoSignal signal = GenerateDrumAndBass(44100, validation.Quick() ? 16384 : 44100);
    double largestDifference = 0.0;
    for (Precision precision : precisions)
    {
        // The reference: blocks of 512. Other block sizes may differ (plug-ins that work in blocks
        // of their own); the largest difference is reported, not failed.
        Rig reference;
        if (!reference.Start(validation, 44100.0, 512, precision))
            return CheckOutcome::Fail(reference.error);
        const RenderResult expected =
            Render(reference.processor, signal.left, signal.right, FixedBlocks(512), true);
        for (int32_t size : sizes)
        {
            Rig rig;
            if (!rig.Start(validation, 44100.0, size, precision))
                return CheckOutcome::Fail(rig.error);
            const RenderResult result =
                Render(rig.processor, signal.left, signal.right, FixedBlocks(size), true);
            if (result.nonFinite > 0)
                return CheckOutcome::Fail(Format("%s, blocks of %d: %lld non-finite frames", Bits(precision),
                                                 size, static_cast<long long>(result.nonFinite)));
            for (size_t i = 0; i < result.left.size(); ++i)
                largestDifference = std::max({largestDifference, std::fabs(result.left[i] - expected.left[i]),
                                              std::fabs(result.right[i] - expected.right[i])});
        }
        // Varying sizes, announced maximum 8192: a fixed pseudo-random sequence.
        Rig varying;
        if (!varying.Start(validation, 44100.0, 8192, precision))
            return CheckOutcome::Fail(varying.error);
        uint32_t seed = 99u;
        const RenderResult result = Render(
            varying.processor, signal.left, signal.right,
            [&seed](int64_t)
            {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t r = seed >> 16;
                // Mostly small blocks, now and then a large one.
                return static_cast<int32_t>(r % 8 == 0 ? 1 + r % 8192 : 1 + r % 300);
            },
            true);
        if (result.nonFinite > 0)
            return CheckOutcome::Fail(Format("%s, varying block sizes: %lld non-finite frames",
                                             Bits(precision), static_cast<long long>(result.nonFinite)));
        for (size_t i = 0; i < result.left.size(); ++i)
            largestDifference = std::max({largestDifference, std::fabs(result.left[i] - expected.left[i]),
                                          std::fabs(result.right[i] - expected.right[i])});
    }
    return CheckOutcome::Pass(
        Format("blocks of 1 to 8192 frames and varying sizes: finite; largest difference from "
               "blocks of 512: %.3g",
               largestDifference));
}

// Feeds a fixed input (silence, denormals, squares) and checks the output stays finite and
// bounded.
CheckOutcome SpecialInputs(Validation& validation)
{
    std::string error;
    std::vector<Precision> precisions;
    if (!OfferedPrecisions(validation, precisions, error))
        return CheckOutcome::Fail(error);
    const int64_t frames = validation.Quick() ? 22050 : 88200;
    std::string summary;
    for (Precision precision : precisions)
    {
        // The smallest normal number of the precision, times a tenth: well inside the denormals.
        const double denormal = precision == Precision::Double
                                    ? std::numeric_limits<double>::min() / 10.0
                                    : static_cast<double>(std::numeric_limits<float>::min()) / 10.0;
        struct Input
        {
            const char* name;
            StereoSignal signal;
        };
        std::vector<Input> inputs;
        inputs.push_back({"silence", Constant(frames, 0.0)});
        StereoSignal tiny = Constant(frames, denormal);
        for (int64_t i = 0; i < frames; i += 2)
            tiny.left[i] = tiny.right[i] = -denormal;
        inputs.push_back({"denormal-range input", tiny});
        StereoSignal square = Constant(frames, 1.0);
        StereoSignal fast = Constant(frames, 1.0);
        for (int64_t i = 0; i < frames; ++i)
        {
            square.left[i] = square.right[i] = (i / 441) % 2 == 0 ? 1.0 : -1.0; // 50 Hz at 44.1 kHz
            fast.left[i] = (i / 2) % 2 == 0 ? 1.0 : -1.0;                       // a quarter of the rate
            fast.right[i] = -fast.left[i];
        }
        inputs.push_back({"full-scale 50 Hz square", square});
        inputs.push_back({"full-scale 11 kHz square, channels opposed", fast});
        for (const Input& input : inputs)
        {
            Rig rig;
            if (!rig.Start(validation, 44100.0, 512, precision))
                return CheckOutcome::Fail(rig.error);
            const RenderResult result =
                Render(rig.processor, input.signal.left, input.signal.right, FixedBlocks(512));
            if (result.nonFinite > 0)
                return CheckOutcome::Fail(Format("%s, %s: %lld non-finite frames", Bits(precision),
                                                 input.name, static_cast<long long>(result.nonFinite)));
            // A hundred times full scale (+40 dB) from a full-scale input is no longer audio.
            if (result.peak > 100.0)
                return CheckOutcome::Fail(
                    Format("%s, %s: output peak %.3g", Bits(precision), input.name, result.peak));
            if (precision == precisions.front())
                summary += Format("%s%s peak %.3g", summary.empty() ? "" : ", ", input.name, result.peak);
        }
    }
    return CheckOutcome::Pass("finite and bounded: " + summary);
}

CheckOutcome NonFiniteRecovery(Validation& validation)
{
    std::string error;
    std::vector<Precision> precisions;
    if (!OfferedPrecisions(validation, precisions, error))
        return CheckOutcome::Fail(error);
    const int32_t rate = 44100;
    const int64_t recoveryFrames = rate / 10; // 100 ms
    struct Poison
    {
        const char* name;
        double value;
    };
    const Poison poisons[] = {{"NaN", std::numeric_limits<double>::quiet_NaN()},
                              {"+infinity", std::numeric_limits<double>::infinity()},
                              {"-infinity", -std::numeric_limits<double>::infinity()}};
    int64_t slowest = 0;
    for (Precision precision : precisions)
        for (const Poison& poison : poisons)
        {
            Rig rig;
            if (!rig.Start(validation, rate, 512, precision))
                return CheckOutcome::Fail(rig.error);
            // Half a second of music with a burst of bad samples at 0.2 s: one alone, then 16 in a
            // row, in one channel and then both.
            StereoSignal signal = GenerateDrumAndBass(rate, rate / 2 + recoveryFrames * 3);
            const int64_t start = rate / 5;
            signal.left[start] = poison.value;
            for (int64_t i = start + 100; i < start + 116; ++i)
                signal.left[i] = signal.right[i] = poison.value;
            const int64_t lastBad = start + 115;
            const RenderResult result = Render(rig.processor, signal.left, signal.right, FixedBlocks(512));
            // Block-wise processing may smear a bad sample over its block, but no further back.
            if (result.firstNonFinite >= 0 && result.firstNonFinite < start - 512)
                return CheckOutcome::Fail(Format("%s: non-finite output at frame %lld, before any bad input",
                                                 Bits(precision),
                                                 static_cast<long long>(result.firstNonFinite)));
            if (result.lastNonFinite > lastBad + recoveryFrames)
                return CheckOutcome::Fail(
                    Format("%s, %s in the input: output still non-finite %.1f ms after the last "
                           "bad sample (%lld non-finite frames)",
                           Bits(precision), poison.name,
                           1000.0 * static_cast<double>(result.lastNonFinite - lastBad) / rate,
                           static_cast<long long>(result.nonFinite)));
            if (result.lastNonFinite > lastBad)
                slowest = std::max(slowest, result.lastNonFinite - lastBad);
        }
    return CheckOutcome::Pass(
        Format("NaN and infinities in the input: output finite again %.1f ms after the last bad "
               "sample at worst (limit 100 ms)",
               1000.0 * static_cast<double>(slowest) / rate));
}

// Median time per block of a render, in nanoseconds.
double MedianBlockNs(BlockProcessor& processor, const StereoSignal& signal, int32_t block)
{
    const double* channels[2] = {signal.left.data(), signal.right.data()};
    std::vector<double> times;
    for (int64_t offset = 0; offset + block <= signal.Frames(); offset += block)
    {
        processor.LoadPlanar(channels, offset, block);
        const auto start = std::chrono::steady_clock::now();
        processor.Run(block);
        times.push_back(
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    if (times.empty())
        return 0.0;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

CheckOutcome DenormalCost(Validation& validation)
{
    constexpr double kLimit = 5.0;
    // 5 µs per 512-frame block: under 0.05 % of the block's 11.6 ms of real time at 44.1 kHz.
    constexpr double kNoiseFloorNs = 5000.0;
    const int32_t rate = 44100;
    const int32_t block = 512;
    std::string error;
    std::vector<Precision> precisions;
    if (!OfferedPrecisions(validation, precisions, error))
        return CheckOutcome::Fail(error);
    const int64_t frames = validation.Quick() ? rate / 2 : rate * 2;
    double worstRatio = 0.0;
    std::string worstCase;
    for (Precision precision : precisions)
    {
        const double tiny = precision == Precision::Double
                                ? std::numeric_limits<double>::min() / 8.0
                                : static_cast<double>(std::numeric_limits<float>::min()) / 8.0;
        const StereoSignal music = GenerateDrumAndBass(rate, frames);
        StereoSignal denormal = Constant(frames, tiny);
        for (int64_t i = 0; i < frames; i += 3)
            denormal.left[i] = denormal.right[i] = -tiny;
        // Signal that stops: the plug-in's filters and followers decay through the denormal range.
        StereoSignal tail = Constant(frames, 0.0);
        for (int64_t i = 0; i < frames / 8; ++i)
        {
            tail.left[i] = music.left[i];
            tail.right[i] = music.right[i];
        }
        Rig normalRig;
        Rig denormalRig;
        Rig tailRig;
        if (!normalRig.Start(validation, rate, block, precision) ||
            !denormalRig.Start(validation, rate, block, precision) ||
            !tailRig.Start(validation, rate, block, precision))
            return CheckOutcome::Fail(normalRig.error + denormalRig.error + tailRig.error);
        // Rounds in turn, so that a change of clock speed or load hits all three alike.
        std::vector<double> normalTimes;
        std::vector<double> denormalTimes;
        std::vector<double> tailTimes;
        // One untimed pass each first: first calls pay for lazy set-up, page faults and cold
        // caches, which would count against whichever signal came first.
        MedianBlockNs(normalRig.processor, music, block);
        MedianBlockNs(denormalRig.processor, denormal, block);
        MedianBlockNs(tailRig.processor, tail, block);
        const int rounds = validation.Quick() ? 3 : 5;
        for (int round = 0; round < rounds; ++round)
        {
            normalTimes.push_back(MedianBlockNs(normalRig.processor, music, block));
            denormalTimes.push_back(MedianBlockNs(denormalRig.processor, denormal, block));
            // The decay happens once; later rounds replay the tail from its start.
            tailTimes.push_back(MedianBlockNs(tailRig.processor, tail, block));
        }
        auto median = [](std::vector<double> values)
        {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        // The ratio is judged only on a slowdown that matters: a few microseconds per block are
        // timer resolution and scheduling noise for a plug-in that does little work (under Wine
        // the clock ticks in 100 ns steps), not a denormal problem. Below the floor the extra
        // time is counted as none.
        const double normal = std::max(median(normalTimes), 1.0);
        auto ratioOf = [&](double slowNs) { return slowNs - normal < kNoiseFloorNs ? 1.0 : slowNs / normal; };
        const double denormalRatio = ratioOf(median(denormalTimes));
        const double tailRatio = ratioOf(median(tailTimes));
        if (denormalRatio > worstRatio)
        {
            worstRatio = denormalRatio;
            worstCase = Format("%s denormal-range input", Bits(precision));
        }
        if (tailRatio > worstRatio)
        {
            worstRatio = tailRatio;
            worstCase = Format("%s decay into silence", Bits(precision));
        }
    }
    if (worstRatio > kLimit)
        return CheckOutcome::Fail(Format("time per block %.1fx that of normal input (%s); limit %.0fx",
                                         worstRatio, worstCase.c_str(), kLimit));
    return CheckOutcome::Pass(Format("time per block at most %.2fx that of normal input (%s); limit %.0fx",
                                     worstRatio, worstCase.c_str(), kLimit));
}

} // namespace

void AddAudioChecks(std::vector<Check>& checks)
{
    checks.push_back({"audio/sample-rates", SampleRates});
    checks.push_back({"audio/block-sizes", BlockSizes});
    checks.push_back({"audio/special-inputs", SpecialInputs});
    checks.push_back({"audio/nan-and-infinity", NonFiniteRecovery});
    checks.push_back({"audio/denormal-cost", DenormalCost});
}

} // namespace host
