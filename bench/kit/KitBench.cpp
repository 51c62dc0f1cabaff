// The kit's work on every repaint: a control's RGBA frame composited over the surface, the
// background copied, a value text drawn.
#include "KitBlit.h"
#include "KitFont.h"
#include "KitSysBitmap.h"
#include "KitSystemFont.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// Times three drawing steps on a surface of the editor's size: blending a knob-like frame, copying
// a full background and drawing a short text. Each benchmark makes its own bitmaps and fills its
// sources before the loop, so only the drawing call is measured. The surface is not reset between
// passes.
constexpr int32_t kEditorWidth = 326;
constexpr int32_t kEditorHeight = 518;

// A knob-like frame: an opaque disc with an anti-aliased rim on a transparent square, so the
// blit meets all three cases (alpha 0, partial, 255) in realistic proportions.
void PaintKnobFrame(KitBitmap& frame)
{
    // Width gives both centre coordinates, so the frame must be square. For 152 pixels the centre
    // is 75.5 and the radius 68.4.
    const float centre = (frame.Width() - 1) / 2.0f;
    const float radius = frame.Width() * 0.45f;
    for (int32_t y = 0; y < frame.Height(); ++y)
        for (int32_t x = 0; x < frame.Width(); ++x)
        {
            const float d = std::hypot(x - centre, y - centre);
            // The rim fades over one pixel: coverage is 1 up to a distance of 67.9, about 0.5 at
            // 68.4 (alpha near 128) and 0 from 68.9.
            const float coverage = std::fmin(1.0f, std::fmax(0.0f, radius - d + 0.5f));
            const uint32_t a = uint32_t(std::lround(coverage * 255.0f));
            frame.Row(y)[x] = a << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40u;
        }
}

void FillOpaque(KitBitmap& bitmap)
{
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            bitmap.Row(y)[x] = 0xFF000000u | uint32_t(x * y);
}

void BM_AlphaOverKnobFrame(benchmark::State& state)
{
    KitSysBitmap surface(kEditorWidth, kEditorHeight);
    KitMemBitmap frame(152, 152);
    FillOpaque(surface);
    PaintKnobFrame(frame);
    // Benchmark arguments are integers, so the weight is passed in percent: 25 becomes 0.25.
    const float weight = static_cast<float>(state.range(0)) / 100.0f;
    for (auto _ : state)
    {
        KitBlit(surface, frame, 87, 120, KitRect{0, 0, 152, 152}, weight, kKitBlitSourceAlpha);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 152 * 152);
}
BENCHMARK(BM_AlphaOverKnobFrame)->Arg(100)->Arg(25);

void BM_CopyBackground(benchmark::State& state)
{
    // The surface needs no fill here, because the copy overwrites every pixel of it.
    KitSysBitmap surface(kEditorWidth, kEditorHeight);
    KitMemBitmap background(kEditorWidth, kEditorHeight);
    FillOpaque(background);
    for (auto _ : state)
    {
        KitBlit(surface, background, 0, 0, KitRect{0, 0, kEditorWidth, kEditorHeight}, 1.0f, kKitBlitCopy);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEditorWidth * kEditorHeight);
}
BENCHMARK(BM_CopyBackground);

void BM_DrawValueText(benchmark::State& state)
{
    KitSysBitmap surface(kEditorWidth, kEditorHeight);
    FillOpaque(surface);
    KitFontDesc fontDesc;
    fontDesc.height = 12;
    KitCachedFont font;
    // The flag hands the system font over to the cached font. Without a font the run must end
    // before the loop.
    if (!font.TakeSystemFont(KitCreateSystemFont(fontDesc), kKitFontOwnsSystemFont))
    {
        state.SkipWithError("no system font");
        return;
    }
    font.SetTextColor(0xFFE0E0E0u);
    for (auto _ : state)
    {
        font.DrawText(surface, "-12.5 dB", -1, KitRect{100, 300, 180, 316}, kKitTextCenter | kKitTextNoClip);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawValueText);

} // namespace
