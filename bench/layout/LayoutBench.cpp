// Gravlen with its editor and the real images: creating an instance the first time in a process
// (every image read by its header only) against creating another, the editor's first open in the
// process (the first paint decodes every image; also at 2x and 1.5x) against a later one,
// repainting the whole editor (also scaled), the memory one more instance costs, and what the
// meters cost: the audio side's publication per block and the editor's tick running them.
//
// The first-time figures are one iteration each in a process of their own: scripts/bench runs
// them with --benchmark_filter in fresh processes and takes the median.
#include "EffectFactory.h"
#include "Gravlen.h"
#include "GravlenEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{

// One Gravlen instance as the entry point creates it: parameters, editor with all its controls
// attached, presets and engine.
struct Instance
{
    Instance() : effect(static_cast<Gravlen*>(CreateEffect()))
    {
        IGraphics* graphics = Graphics();
        meters.peakMeter = dynamic_cast<ControlPeakMeter*>(graphics->ControlAt(4));
        meters.reductionMeter = dynamic_cast<ControlReductionMeter*>(graphics->ControlAt(5));
    }
    IGraphics* Graphics() const { return dynamic_cast<IGraphics*>(effect->Editor()); }

    std::unique_ptr<Gravlen> effect;
    GravlenEditorControls meters;
};

size_t HeapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// Must run first: the image cache lives for the whole process, so only the very first instance
// reads the seven headers. One iteration, timed by hand; repetitions after the first measure
// cache hits.
void BM_FirstInstance(benchmark::State& state)
{
    for (auto _ : state)
    {
        const size_t before = HeapInUse();
        const auto start = std::chrono::steady_clock::now();
        auto instance = std::make_unique<Instance>();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        state.counters["heap_bytes_incl_cache"] = static_cast<double>(HeapInUse() - before);
        benchmark::DoNotOptimize(instance.get());
    }
}
BENCHMARK(BM_FirstInstance)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The editor's first open in the process, window-less: the first full paint decodes the seven
// images and draws them. Meaningful only as the first open of the process (see above).
void BM_FirstEditorOpen(benchmark::State& state)
{
    for (auto _ : state)
    {
        Instance instance;
        IGraphics* graphics = instance.Graphics();
        const size_t before = HeapInUse();
        const auto start = std::chrono::steady_clock::now();
        graphics->DecodeImages(); // what the paint would do first (the fonts too), timed on its own
        const auto decoded = std::chrono::steady_clock::now();
        graphics->Paint({0, 0, kEditorWidth, kEditorHeight});
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        state.counters["decode_ms"] = std::chrono::duration<double, std::milli>(decoded - start).count();
        state.counters["heap_bytes_decoded"] = static_cast<double>(HeapInUse() - before);
    }
}
BENCHMARK(BM_FirstEditorOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same first open with the editor shown at a scale the host asked for: the images drawn at
// twice the size decoded (and at 1.5x resized from them), then the whole face painted at that
// size. heap_bytes_decoded is the memory of that decoded set (and the larger surface).
void FirstEditorOpenAt(benchmark::State& state, double scale)
{
    for (auto _ : state)
    {
        Instance instance;
        IGraphics* graphics = instance.Graphics();
        const size_t before = HeapInUse();
        const auto start = std::chrono::steady_clock::now();
        graphics->SetContentScale(scale);
        graphics->DecodeImages();
        const auto decoded = std::chrono::steady_clock::now();
        graphics->Paint({0, 0, graphics->Width(), graphics->Height()});
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        state.counters["decode_ms"] = std::chrono::duration<double, std::milli>(decoded - start).count();
        state.counters["heap_bytes_decoded"] = static_cast<double>(HeapInUse() - before);
    }
}
void BM_FirstEditorOpenAt2x(benchmark::State& state)
{
    FirstEditorOpenAt(state, 2.0);
}
BENCHMARK(BM_FirstEditorOpenAt2x)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_FirstEditorOpenAt1_5x(benchmark::State& state)
{
    FirstEditorOpenAt(state, 1.5);
}
BENCHMARK(BM_FirstEditorOpenAt1_5x)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A later open: a new window's first paint finds every image decoded and repaints everything.
void BM_LaterEditorOpen(benchmark::State& state)
{
    Instance().Graphics()->Paint({0, 0, kEditorWidth, kEditorHeight}); // the process's first open
    for (auto _ : state)
    {
        state.PauseTiming();
        Instance another;
        state.ResumeTiming();
        benchmark::DoNotOptimize(another.Graphics()->Paint({0, 0, kEditorWidth, kEditorHeight}));
        state.PauseTiming();
        another.effect.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaterEditorOpen)->Unit(benchmark::kMillisecond);

void BM_LaterInstanceHitsTheImageCache(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto instance = std::make_unique<Instance>();
        benchmark::DoNotOptimize(instance.get());
    }
}
BENCHMARK(BM_LaterInstanceHitsTheImageCache)->Unit(benchmark::kMicrosecond);

// What one more plug-in instance keeps on the heap once the images are cached: the editor's
// drawing surface and controls, parameters, presets and the engine.
void BM_HeapOfOneInstance(benchmark::State& state)
{
    std::unique_ptr<Instance> warm = std::make_unique<Instance>();
    size_t bytes = 0;
    for (auto _ : state)
    {
        const size_t before = HeapInUse();
        auto instance = std::make_unique<Instance>();
        bytes = HeapInUse() - before;
        benchmark::DoNotOptimize(instance.get());
    }
    state.counters["heap_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HeapOfOneInstance)->Iterations(10)->Unit(benchmark::kMicrosecond);

// The first tick after the window opens: background, every control and the value captions.
void BM_FullRepaint(benchmark::State& state)
{
    Instance instance;
    IGraphics* graphics = instance.Graphics();
    const ControlRect all = {0, 0, kEditorWidth, kEditorHeight};
    for (auto _ : state)
        benchmark::DoNotOptimize(graphics->Paint(all));
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// The same at a scale, in percent: 150 and 200.
void BM_FullRepaintScaled(benchmark::State& state)
{
    Instance instance;
    IGraphics* graphics = instance.Graphics();
    graphics->SetContentScale(static_cast<double>(state.range(0)) / 100.0);
    const ControlRect all = {0, 0, graphics->Width(), graphics->Height()};
    graphics->Paint(all); // decodes the set of this scale
    for (auto _ : state)
        benchmark::DoNotOptimize(graphics->Paint(all));
}
BENCHMARK(BM_FullRepaintScaled)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

// A regular tick while audio plays: only the two meters are dirty.
void BM_MeterTick(benchmark::State& state)
{
    Instance instance;
    IGraphics* graphics = instance.Graphics();
    graphics->Paint({0, 0, kEditorWidth, kEditorHeight});
    double phase = 0.0;
    for (auto _ : state)
    {
        phase += 0.37;
        // One tick's worth of audio (40 ms at 44.1 kHz) in one block.
        instance.meters.peakMeter->Advance(0.5 + 0.4 * std::sin(phase), 1764);
        instance.meters.reductionMeter->Advance(-6.0 + 5.0 * std::sin(phase), 1764);
        ControlRect dirty;
        graphics->CollectDirtyRect(dirty);
        benchmark::DoNotOptimize(graphics->Paint(dirty));
    }
}
BENCHMARK(BM_MeterTick)->Unit(benchmark::kMicrosecond);

// The audio thread's share of the meters: one block's values into the feed, and the editor's
// tick taking 28 blocks of 64 frames (40 ms at 44.1 kHz) and running both meters over them.
void BM_MeterFeedPerBlock(benchmark::State& state)
{
    const MeterKind kinds[] = {MeterKind::Peak, MeterKind::Peak, MeterKind::GainReduction};
    MeterFeed feed(kinds, 3);
    feed.Attach(MeterFeed::kEditorSlots);
    double values[3] = {0.5, 0.4, -6.0};
    for (auto _ : state)
    {
        values[0] = values[0] > 0.9 ? 0.1 : values[0] + 0.01;
        feed.Publish(values, 64);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MeterFeedPerBlock);

void BM_MeterTickOverBlocks(benchmark::State& state)
{
    Instance instance;
    ControlPeakMeter* peak = instance.meters.peakMeter;
    ControlReductionMeter* reduction = instance.meters.reductionMeter;
    const MeterKind kinds[] = {MeterKind::Peak, MeterKind::Peak, MeterKind::GainReduction};
    MeterFeed feed(kinds, 3);
    feed.Attach(MeterFeed::kEditorSlots);
    int block = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 28; ++i, ++block)
        {
            const double values[3] = {std::fabs(std::sin(block * 0.05)), 0.3,
                                      -12.0 * std::exp(-(block % 500) / 50.0)};
            feed.Publish(values, 64);
        }
        feed.Visit(
            [&](const double* v, int64_t frames)
            {
                peak->Advance(std::max(v[0], v[1]), frames);
                reduction->Advance(v[2], frames);
            });
        benchmark::DoNotOptimize(peak->NeedsDraw());
        benchmark::DoNotOptimize(reduction->NeedsDraw());
    }
}
BENCHMARK(BM_MeterTickOverBlocks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

namespace
{
// One second of audio at 48 kHz in blocks of 128 frames, in silence or with a tone, with the
// editor closed (range 0) or open (range 1: the window's 25 ticks, each collecting the dirty
// controls and painting them). The time per iteration is the share of one core this costs:
// 10 ms per iteration is 1 % of a core. Open minus closed, in silence, is what an open editor
// costs while nothing moves.
void BM_OneSecondWithEditor(benchmark::State& state)
{
    const bool open = state.range(0) != 0;
    const bool tone = state.range(1) != 0;
    Instance instance;
    Gravlen& effect = *instance.effect;
    effect.ConnectInputs(0, 2, true);
    effect.ConnectOutputs(0, 2, true);
    effect.SetSampleRate(48000.0);
    effect.SetBlockSize(128);
    effect.NotifyAllParameters();
    effect.ActivationChanged(true);
    IGraphics* graphics = instance.Graphics();
    graphics->Paint({0, 0, kEditorWidth, kEditorHeight});
    std::vector<double> left(128), right(128), outLeft(128), outRight(128);
    double* in[2] = {left.data(), right.data()};
    double* out[2] = {outLeft.data(), outRight.data()};
    int64_t frame = 0;
    constexpr int32_t kBlocksPerSecond = 48000 / 128;
    constexpr int32_t kBlocksPerTick = kBlocksPerSecond / 25;
    for (auto _ : state)
    {
        for (int32_t block = 0; block < kBlocksPerSecond; ++block)
        {
            for (int32_t i = 0; i < 128; ++i, ++frame)
                left[i] = right[i] = tone ? 0.6 * std::sin(0.05 * static_cast<double>(frame)) : 0.0;
            effect.ProcessDoubleBlock(in, out, 128);
            if (open && block % kBlocksPerTick == kBlocksPerTick - 1)
            {
                ControlRect dirty;
                if (graphics->CollectDirtyRect(dirty))
                    benchmark::DoNotOptimize(graphics->Paint(dirty));
            }
        }
    }
}
BENCHMARK(BM_OneSecondWithEditor)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"open", "tone"})
    ->Unit(benchmark::kMillisecond);
} // namespace
