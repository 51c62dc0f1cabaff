// Cost of the compressor engine per stereo frame, in blocks of 512 and 64 frames, for several
// kinds of signal, with the fastest kernel set and with the baseline (SSE2) one, against a bare
// loop evaluating one sqrt, one log10 and one pow(10, x) per frame, and the engine's own exp and
// log against the C library's. The counter per_frame (time per stereo frame) is the figure to
// compare.
#include "CompressorEngine.h"
#include "EngineKernels.h"
#include "EngineMath.h"
#include "ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
constexpr int kBlock = 512; // the work buffers' size; a benchmark may use a shorter block
constexpr double kRate = 44100.0;

enum class Condition
{
    Music,
    Silence,
    DenormalDecay,
    FullScaleSquare
};

// Signals long enough that the engine's state keeps changing; the benchmark walks through them
// block by block and wraps around.
StereoSignal MakeCondition(Condition condition)
{
    switch (condition)
    {
    case Condition::Music:
        return MakeProgramSignal(10 * static_cast<int>(kRate));
    case Condition::Silence:
        return StereoSignal{std::vector<double>(kBlock * 64), std::vector<double>(kBlock * 64)};
    case Condition::DenormalDecay:
    {
        // Half a second of program, then a 1 kHz tone that decays by 6300 dB in 6 s (reaching the
        // subnormal range of doubles) and lies there for 5.5 s more: the detector, the release of
        // the reduction and the samples themselves all decay towards 0.
        const int total = 12 * static_cast<int>(kRate);
        const int loud = static_cast<int>(kRate) / 2;
        StereoSignal signal = MakeProgramSignal(total);
        const double perSample = std::log(1e-315 / 0.5) / (6.0 * kRate);
        for (int i = loud; i < total; ++i)
        {
            const double amplitude = 0.5 * std::exp(std::max(perSample * (i - loud), std::log(1e-315 / 0.5)));
            const double tone = amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * i / kRate);
            signal.left[static_cast<size_t>(i)] = tone;
            signal.right[static_cast<size_t>(i)] = 0.8 * tone;
        }
        return signal;
    }
    case Condition::FullScaleSquare:
    {
        StereoSignal signal;
        for (int i = 0; i < kBlock * 64; ++i)
        {
            const double s = (i / 50) % 2 == 0 ? 1.0 : -1.0; // 441 Hz
            signal.left.push_back(s);
            signal.right.push_back(-s);
        }
        return signal;
    }
    }
    return {};
}

CompressorEngine MakeEffectEngine()
{
    CompressorEngine engine;
    engine.envelope.SetRiseTime(15.0);
    engine.envelope.SetFallTime(50.0);
    engine.ratio = 8.0;
    engine.thresholdDb = -28.8;
    engine.mix = 0.7;
    engine.makeupGain = 1.4;
    return engine;
}

struct BlockFeeder
{
    explicit BlockFeeder(Condition condition, int blockFrames = kBlock)
        : signal(MakeCondition(condition)), frames(blockFrames)
    {
    }

    // Copies the next block of the signal into the work buffers.
    void Next()
    {
        const size_t count = static_cast<size_t>(frames);
        if (position + count > signal.left.size())
        {
            position = 0;
        }
        std::memcpy(left, &signal.left[position], count * sizeof(double));
        std::memcpy(right, &signal.right[position], count * sizeof(double));
        position += count;
    }

    StereoSignal signal;
    int frames;
    size_t position = 0;
    double left[kBlock];
    double right[kBlock];
};

// Seconds per stereo frame, shown with an SI prefix (21.3n is 21.3 ns).
void SetFrameCounter(benchmark::State& state, int blockFrames = kBlock)
{
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blockFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EngineProcessFrame(benchmark::State& state)
{
    BlockFeeder feeder(static_cast<Condition>(state.range(0)));
    CompressorEngine engine = MakeEffectEngine();
    for (auto _ : state)
    {
        feeder.Next();
        for (int i = 0; i < kBlock; ++i)
        {
            engine.ProcessFrame(feeder.left[i], feeder.right[i]);
        }
        benchmark::DoNotOptimize(feeder.left);
        benchmark::DoNotOptimize(feeder.right);
    }
    SetFrameCounter(state);
}

// range(0): condition, range(1): block frames, range(2): 1 for the baseline kernels.
void BM_EngineProcessBlock(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(1));
    const EngineKernels& kernels = state.range(2) != 0 ? BaselineEngineKernels() : BestEngineKernels();
    state.SetLabel(kernels.name);
    BlockFeeder feeder(static_cast<Condition>(state.range(0)), block);
    CompressorEngine engine = MakeEffectEngine();
    double reductions[kBlock];
    for (auto _ : state)
    {
        feeder.Next();
        engine.ProcessBlock(kernels, feeder.left, feeder.right, block, reductions);
        benchmark::DoNotOptimize(feeder.left);
        benchmark::DoNotOptimize(reductions);
    }
    SetFrameCounter(state, block);
}

// The side chain's cost: range(1) 0 listens to the engine's own input (no key passed), 1 to a
// key that carries the same signal (so the reductions, and with them the work after the
// detector, are the same as with 0), 2 to no key at all (silence: no reduction). The key is read
// from arrays of its own, as from a host's key bus.
void BM_EngineSideChain(benchmark::State& state)
{
    const int source = static_cast<int>(state.range(1));
    state.SetLabel(source == 0 ? "internal" : source == 1 ? "external, same signal" : "external, no key");
    BlockFeeder feeder(static_cast<Condition>(state.range(0)));
    CompressorEngine engine = MakeEffectEngine();
    engine.externalKey = source == 0 ? 0.0 : 1.0;
    engine.StartAtTargets();
    double reductions[kBlock];
    for (auto _ : state)
    {
        feeder.Next();
        // The key: the block the feeder just copied, read in place from the whole signal.
        const size_t at = feeder.position - kBlock;
        const double* keyLeft = source == 1 ? &feeder.signal.left[at] : nullptr;
        const double* keyRight = source == 1 ? &feeder.signal.right[at] : nullptr;
        if (source == 0)
        {
            engine.ProcessBlock(BestEngineKernels(), feeder.left, feeder.right, kBlock, reductions);
        }
        else
        {
            engine.ProcessBlock(BestEngineKernels(), feeder.left, feeder.right, keyLeft, keyRight, kBlock,
                                reductions);
        }
        benchmark::DoNotOptimize(feeder.left);
        benchmark::DoNotOptimize(reductions);
    }
    SetFrameCounter(state);
}

// The same while the threshold, mix and make-up targets swap at every block, as automation does:
// the four smoothers glide through every frame.
void BM_EngineProcessBlockGliding(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const EngineKernels& kernels = state.range(1) != 0 ? BaselineEngineKernels() : BestEngineKernels();
    state.SetLabel(kernels.name);
    BlockFeeder feeder(Condition::Music, block);
    CompressorEngine engine = MakeEffectEngine();
    double reductions[kBlock];
    bool flip = false;
    for (auto _ : state)
    {
        flip = !flip;
        engine.thresholdDb = flip ? -35.0 : -28.8;
        engine.mix = flip ? 0.6 : 0.7;
        engine.makeupGain = flip ? 1.2 : 1.4;
        engine.bypass = flip ? 0.1 : 0.0;
        feeder.Next();
        engine.ProcessBlock(kernels, feeder.left, feeder.right, block, reductions);
        benchmark::DoNotOptimize(feeder.left);
        benchmark::DoNotOptimize(reductions);
    }
    SetFrameCounter(state, block);
}

// The engine's own exp and log over a block of arguments from its own ranges (reductions in
// nepers, mean squares), against the C library's, per value. This file is built without the
// engine's vectorising flags, so these are the one-value-at-a-time costs that ProcessFrame pays;
// the block loop's cost is in BM_EngineProcessBlock.
template <bool own> void BM_ExpOverABlock(benchmark::State& state)
{
    double arguments[kBlock];
    double results[kBlock];
    for (int i = 0; i < kBlock; ++i)
    {
        arguments[i] = -0.0123 * i;
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(arguments);
        for (int i = 0; i < kBlock; ++i)
        {
            results[i] = own ? EngineExp(arguments[i]) : std::exp(arguments[i]);
        }
        benchmark::DoNotOptimize(results);
    }
    SetFrameCounter(state);
}

template <bool own> void BM_LogOverABlock(benchmark::State& state)
{
    double arguments[kBlock];
    double results[kBlock];
    for (int i = 0; i < kBlock; ++i)
    {
        arguments[i] = 1e-9 * std::exp(0.04 * i);
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(arguments);
        for (int i = 0; i < kBlock; ++i)
        {
            results[i] = own ? EngineLog(arguments[i]) : std::log(arguments[i]);
        }
        benchmark::DoNotOptimize(results);
    }
    SetFrameCounter(state);
}

// The yardstick: per frame one square root, one base-10 logarithm and one power of ten, each on
// a value that depends on the frame, with the same block copy as the engine benchmarks.
void BM_ReferenceSqrtLog10Pow(benchmark::State& state)
{
    BlockFeeder feeder(Condition::Music);
    for (auto _ : state)
    {
        feeder.Next();
        for (int i = 0; i < kBlock; ++i)
        {
            const double magnitude = std::fabs(feeder.left[i]) + std::fabs(feeder.right[i]) + 1e-3;
            const double level = std::log10(std::sqrt(magnitude));
            const double gain = std::pow(10.0, level * 0.05);
            feeder.left[i] *= gain;
            feeder.right[i] *= gain;
        }
        benchmark::DoNotOptimize(feeder.left);
        benchmark::DoNotOptimize(feeder.right);
    }
    SetFrameCounter(state);
}

// Why the follower lands on its target: the plain release formula, run on a value that has
// already sunk into the subnormal range, against the follower, per step.
void BM_ReleaseFromSubnormal(benchmark::State& state)
{
    const bool snapping = state.range(0) != 0;
    EnvelopeFollower follower(kRate, 15.0, 50.0, 0.0, -5.0);
    follower.SetSampleRate(kRate);
    for (auto _ : state)
    {
        double value = 1e-310;
        if (snapping)
        {
            follower.value = value;
            for (int i = 0; i < kBlock; ++i)
            {
                benchmark::DoNotOptimize(follower.Step(0.0));
            }
        }
        else
        {
            for (int i = 0; i < kBlock; ++i)
            {
                value = 0.0 + (value - 0.0) * follower.fallCoefficient;
                benchmark::DoNotOptimize(value);
            }
        }
    }
    SetFrameCounter(state);
}

constexpr Condition kConditions[] = {Condition::Music, Condition::Silence, Condition::DenormalDecay,
                                     Condition::FullScaleSquare};

void Conditions(benchmark::internal::Benchmark* b)
{
    b->ArgName("condition");
    for (Condition c : kConditions)
    {
        b->Arg(static_cast<int>(c));
    }
}

void BlockConditions(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"condition", "block", "baseline"});
    for (int baseline : {0, 1})
    {
        for (int block : {512, 64})
        {
            for (Condition c : kConditions)
            {
                b->Args({static_cast<int>(c), block, baseline});
            }
        }
    }
}
void SideChainSources(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"condition", "source"});
    for (Condition c : {Condition::Music, Condition::FullScaleSquare})
    {
        for (int source : {0, 1, 2})
        {
            b->Args({static_cast<int>(c), source});
        }
    }
}
} // namespace

// condition: 0 music-like program, 1 digital silence, 2 decay into the subnormal range,
// 3 full-scale square wave.
BENCHMARK(BM_EngineProcessFrame)->Apply(Conditions);
BENCHMARK(BM_EngineProcessBlock)->Apply(BlockConditions);
BENCHMARK(BM_EngineSideChain)->Apply(SideChainSources);
BENCHMARK(BM_EngineProcessBlockGliding)
    ->ArgNames({"block", "baseline"})
    ->Args({512, 0})
    ->Args({64, 0})
    ->Args({512, 1});
BENCHMARK(BM_ExpOverABlock<true>)->Name("BM_EngineExpOverABlock");
BENCHMARK(BM_ExpOverABlock<false>)->Name("BM_LibraryExpOverABlock");
BENCHMARK(BM_LogOverABlock<true>)->Name("BM_EngineLogOverABlock");
BENCHMARK(BM_LogOverABlock<false>)->Name("BM_LibraryLogOverABlock");
BENCHMARK(BM_ReferenceSqrtLog10Pow);
BENCHMARK(BM_ReleaseFromSubnormal)->ArgName("snapping")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
