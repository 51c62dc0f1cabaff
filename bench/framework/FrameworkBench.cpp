// Value texts (asked for by hosts and editors many times a second) and the cost of the 32-bit
// block path around the effect: widening, routing and narrowing with the base pass-through.
#include "IEffectBase.h"
#include "TestDescription.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void BM_FormatValueDouble(benchmark::State& state)
{
    IEffectParam p;
    p.DefineDouble("Input", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
    double v = -3.5;
    for (auto _ : state)
    {
        ParamText text = p.FormatValue(v, false, true);
        benchmark::DoNotOptimize(text);
        v = v < 20.0 ? v + 0.1 : -20.0;
    }
}
BENCHMARK(BM_FormatValueDouble);

void BM_FormatValueBool(benchmark::State& state)
{
    IEffectParam p;
    p.DefineBool("Bypass", false, "");
    double v = 0.0;
    for (auto _ : state)
    {
        ParamText text = p.FormatValue(v, false, true);
        benchmark::DoNotOptimize(text);
        v = 1.0 - v;
    }
}
BENCHMARK(BM_FormatValueBool);

class PassThrough : public IEffectBase
{
public:
    PassThrough() : IEffectBase(TestDescription(5, "1-1 2-2", 6, "Bench"))
    {
        ConnectInputs(0, 2, true);
        ConnectOutputs(0, 2, true);
        SetBlockSize(1024);
    }
};

void BM_FloatBlockStereo(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    PassThrough effect;
    std::vector<float> inL(frames, 0.25f), inR(frames, -0.25f), outL(frames), outR(frames);
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    for (auto _ : state)
    {
        effect.ProcessFloatBlock(in, out, frames, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_FloatBlockStereo)->Arg(512)->Arg(4096); // 4096 > block size 1024: processed in pieces
} // namespace
