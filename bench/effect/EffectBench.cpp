// The whole effect's audio loop (input gain, compressor, meter pushes) per stereo frame, in
// host-sized blocks of 512 and 64 frames. The counter per_frame is the figure to compare.
#include "EffectFactory.h"
#include "Gravlen.h"
#include "ProgramSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 44100;

// A host's view: an opened instance at 44100 Hz with the "Hard Compress" preset (heavy
// reduction on every frame of the program: the costliest path).
std::unique_ptr<Gravlen> OpenEffect(int32_t preset)
{
    std::unique_ptr<Gravlen> effect(static_cast<Gravlen*>(CreateEffect(nullptr)));
    effect->SetSampleRate(kRate);
    effect->Reset();
    effect->NotifyAllParameters();
    effect->LoadPreset(preset);
    return effect;
}

void BM_EffectProcessDoubleReplacing(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    const bool silent = state.range(1) != 0;
    std::unique_ptr<Gravlen> effect = OpenEffect(1);
    const StereoSignal program = silent ? StereoSignal{std::vector<double>(kRate), std::vector<double>(kRate)}
                                        : MakeProgramSignal(10 * kRate);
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
} // namespace

BENCHMARK(BM_EffectProcessDoubleReplacing)
    ->ArgNames({"block", "silent"})
    ->Args({512, 0})
    ->Args({64, 0})
    ->Args({512, 1});

BENCHMARK_MAIN();
