// The whole effect's audio loop (input gain, compressor, meter pushes) per stereo frame, in
// host-sized blocks of 512 and 64 frames, for a music-like program, digital silence, a
// full-scale square wave and a tone decaying into the subnormal range; and a host block of 512
// frames through the plug-in base with 32 parameter changes in it, as VST 3 and CLAP deliver
// automation (none, repeats of the values, a moving lane on each continuous parameter). The
// counter per_frame is the figure to compare.
#include "EffectFactory.h"
#include "Gravlen.h"
#include "GravlenParams.h"
#include "ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr int kRate = 44100;

// A host's view: an opened instance at 44100 Hz with the "Hard Compress" preset (heavy
// reduction on every frame of the program: the costliest path).
std::unique_ptr<Gravlen> OpenEffect(int32_t preset)
{
    std::unique_ptr<Gravlen> effect(static_cast<Gravlen*>(CreateEffect()));
    effect->SetSampleRate(kRate);
    effect->Reset();
    effect->NotifyAllParameters();
    effect->LoadPreset(preset);
    return effect;
}

enum Signal
{
    kProgram,
    kSilence,
    kSquare,
    kDenormalDecay
};

StereoSignal MakeSignal(int signal)
{
    switch (signal)
    {
    case kSilence:
        return StereoSignal{std::vector<double>(kRate), std::vector<double>(kRate)};
    case kSquare:
    {
        StereoSignal square;
        for (int i = 0; i < kRate; ++i)
        {
            const double s = (i / 50) % 2 == 0 ? 1.0 : -1.0; // 441 Hz at full scale
            square.left.push_back(s);
            square.right.push_back(-s);
        }
        return square;
    }
    case kDenormalDecay:
    {
        // Half a second of program, then a tone decaying by 6300 dB in 6 s into the subnormal
        // range, where it lies for the rest of the 12 s.
        StereoSignal decay = MakeProgramSignal(12 * kRate);
        const double floorLog = std::log(1e-315 / 0.5);
        for (int i = kRate / 2; i < 12 * kRate; ++i)
        {
            const double amplitude =
                0.5 * std::exp(std::max(floorLog * (i - kRate / 2) / (6.0 * kRate), floorLog));
            const double tone = amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * i / kRate);
            decay.left[static_cast<size_t>(i)] = tone;
            decay.right[static_cast<size_t>(i)] = 0.8 * tone;
        }
        return decay;
    }
    default:
        return MakeProgramSignal(10 * kRate);
    }
}

void BM_EffectProcessDoubleReplacing(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    std::unique_ptr<Gravlen> effect = OpenEffect(1);
    const StereoSignal program = MakeSignal(static_cast<int>(state.range(1)));
    std::vector<double> outLeft(static_cast<size_t>(block));
    std::vector<double> outRight(static_cast<size_t>(block));
    size_t position = 0;
    for (auto _ : state)
    {
        if (position + static_cast<size_t>(block) > program.left.size())
        {
            position = 0;
        }
        double* inputs[2] = {const_cast<double*>(&program.left[position]),
                             const_cast<double*>(&program.right[position])};
        double* outputs[2] = {outLeft.data(), outRight.data()};
        effect->ProcessDoubleReplacing(inputs, outputs, block);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
        position += static_cast<size_t>(block);
    }
    // Seconds per stereo frame, shown with an SI prefix (21.3n is 21.3 ns).
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
enum Automation
{
    kNoChanges,
    kRepeatedValues,
    kMovingValues
};

// 32 changes per block of 512 frames, the continuous parameters (Compress, Mix, Input, Make-Up)
// in turn; moving, each a new value of a lane ramping between 40 % and 60 % of its range.
void BM_EffectAutomation(benchmark::State& state)
{
    constexpr int32_t kBlock = 512;
    constexpr int32_t kPoints = 32;
    const auto automation = static_cast<Automation>(state.range(0));
    std::unique_ptr<Gravlen> effect(static_cast<Gravlen*>(CreateEffect()));
    effect->ConnectInputs(0, effect->InputCount(), true);
    effect->ConnectOutputs(0, effect->OutputCount(), true);
    effect->NotifyAllParameters();
    effect->SetSampleRate(48000.0);
    effect->SetBlockSize(kBlock);
    effect->Reset();
    effect->SetParameterValueFromHost(kParamCompress, 100.0);
    effect->ActivationChanged(true);
    const StereoSignal program = MakeProgramSignal(10 * kRate);
    std::vector<float> left(program.left.begin(), program.left.end());
    std::vector<float> right(program.right.begin(), program.right.end());
    std::vector<float> outLeft(kBlock), outRight(kBlock);
    {
        PluginLockGuard follow(effect->Lock()); // the set reaches the parameter
    }
    // The changes of 16 blocks, after which a lane's ramp comes round again.
    constexpr int32_t kCycle = 16;
    const int32_t lanes[] = {kParamCompress, kParamMix, kParamInput, kParamMakeUp};
    std::vector<ParameterChange> changes;
    for (int32_t k = 0; k < kCycle * kPoints; ++k)
    {
        const IEffectParam* param = effect->ParamAt(lanes[k % 4]);
        const int32_t phase = (k / 4) % 128;
        const double x = 0.4 + 0.2 * (phase < 64 ? phase : 128 - phase) / 64.0;
        const double value =
            automation == kMovingValues ? param->Min() + x * (param->Max() - param->Min()) : param->Value();
        changes.push_back({(k % kPoints) * kBlock / kPoints, lanes[k % 4], value});
    }
    size_t position = 0;
    int32_t block = 0;
    for (auto _ : state)
    {
        if (position + kBlock > left.size())
            position = 0;
        const ParameterChange* blockChanges = &changes[static_cast<size_t>(block % kCycle * kPoints)];
        ++block;
        float* inputs[2] = {&left[position], &right[position]};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        effect->ProcessFloatBlock(inputs, outputs, kBlock, false, blockChanges,
                                  automation == kNoChanges ? 0 : kPoints);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
        position += kBlock;
    }
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// automation: 0 none, 1 repeats of the values, 2 moving values.
BENCHMARK(BM_EffectAutomation)->ArgName("automation")->DenseRange(kNoChanges, kMovingValues);

// signal: 0 program, 1 silence, 2 full-scale square, 3 decay into the subnormal range.
BENCHMARK(BM_EffectProcessDoubleReplacing)
    ->ArgNames({"block", "signal"})
    ->ArgsProduct({{512, 64}, {kProgram, kSilence, kSquare, kDenormalDecay}});

BENCHMARK_MAIN();
