// Cost of the adapter's audio and parameter callbacks around a trivial effect: what the host
// pays for the routing and the 32-bit conversion before the effect does any work.
#include "IEffectVST.h"
#include "TestDescription.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
class PassThroughEffect : public IEffectBase
{
public:
    PassThroughEffect() : IEffectBase(TestDescription(5, "1-1 2-2", 1, "Bench"))
    {
        for (int32_t i = 0; i < 5; ++i)
            ParamAt(i)->DefineDouble("P", 0.0, 0.0, 100.0, 1.0, "%", 1.0);
    }
};

class PassThrough : public IEffectVST
{
public:
    PassThrough() : IEffectVST(nullptr, new PassThroughEffect) {}
};

void BM_ProcessReplacing32(benchmark::State& state)
{
    PassThrough plugin;
    AEffect* e = plugin.Effect();
    const int32_t frames = static_cast<int32_t>(state.range(0));
    e->dispatcher(e, effSetBlockSize, 0, frames, nullptr, 0.0f);
    std::vector<float> l(frames, 0.25f), r(frames, -0.25f), ol(frames), orr(frames);
    float* in[4] = {l.data(), r.data(), nullptr, nullptr};
    float* out[2] = {ol.data(), orr.data()};
    for (auto _ : state)
    {
        e->processReplacing(e, in, out, frames);
        benchmark::DoNotOptimize(ol.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ProcessReplacing32)->Arg(64)->Arg(512)->Arg(1024);

void BM_ProcessDoubleReplacing(benchmark::State& state)
{
    PassThrough plugin;
    AEffect* e = plugin.Effect();
    const int32_t frames = static_cast<int32_t>(state.range(0));
    e->dispatcher(e, effSetBlockSize, 0, frames, nullptr, 0.0f);
    std::vector<double> l(frames, 0.25), r(frames, -0.25), ol(frames), orr(frames);
    double* in[4] = {l.data(), r.data(), nullptr, nullptr};
    double* out[2] = {ol.data(), orr.data()};
    for (auto _ : state)
    {
        e->processDoubleReplacing(e, in, out, frames);
        benchmark::DoNotOptimize(ol.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ProcessDoubleReplacing)->Arg(64)->Arg(512)->Arg(1024);

void BM_SetAndGetParameter(benchmark::State& state)
{
    PassThrough plugin;
    AEffect* e = plugin.Effect();
    float v = 0.0f;
    for (auto _ : state)
    {
        // Moves the value on every pass, so no call repeats the one before it, and restarts at 0
        // above 0.99, which keeps it within 0..1.
        v = v > 0.99f ? 0.0f : v + 0.01f;
        e->setParameter(e, 2, v);
        benchmark::DoNotOptimize(e->getParameter(e, 2));
    }
}
BENCHMARK(BM_SetAndGetParameter);
} // namespace

BENCHMARK_MAIN();
