// Repaint cost of a full editor face: the background, every control with strips of the real
// sizes, and four value captions; and of the smallest regular repaint, one level meter.
#include "GravlenDescription.h"
#include "IBitmapControl.h"
#include "IEffectBase.h"
#include "IEffectParam.h"
#include "IGraphics.h"
#include "IKnobControl.h"
#include "ITextControl.h"
#include "TestDescription.h"
#include "kit/KitBitmap.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
class BenchPlugin : public IEffectBase
{
public:
    BenchPlugin()
        : IEffectBase(TestDescription(kGravlenParameters, kGravlenParamCount, "1-1 2-2", 1, "Bench"))
    {
        ParamAt(kParamMix)->SetValue(100.0); // a fully wet face
    }
};

// A click area that draws nothing.
class Area : public IControl
{
public:
    Area(IEffectBase* plugin, const ControlRect& rect) : IControl(plugin, rect, -1, DrawBlend{}) {}
    bool Draw(IGraphics*) override { return true; }
};

// Strip pixels with varied colour and alpha, partly transparent like anti-aliased artwork.
std::unique_ptr<KitMemBitmap> SyntheticStrip(int32_t width, int32_t height, bool opaque)
{
    auto bitmap = std::make_unique<KitMemBitmap>(width, height);
    for (int32_t y = 0; y < height; ++y)
    {
        uint32_t* row = bitmap->Row(y);
        for (int32_t x = 0; x < width; ++x)
        {
            // The colours are not premultiplied, so a colour byte may exceed alpha: at x = 50, y =
            // 0 alpha is 350 % 256 = 94 while red is 250.
            const uint32_t alpha = opaque ? 255u : static_cast<uint32_t>((x * 7 + y * 3) % 256);
            row[x] = alpha << 24 | static_cast<uint32_t>((x * 5) & 0xFF) << 16 |
                     static_cast<uint32_t>((y * 3) & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
        }
    }
    return bitmap;
}

// The editor face in its real layout. The plug-in owns the attached editor; the strips are
// declared first so they outlive it.
class Face
{
public:
    Face()
    {
        graphics = new IGraphics(&plugin, 326, 518, 25);
        const DrawBlend over{kBlendAlphaOver, 1.0f};
        // This opaque strip covers the whole face and is copied, not blended, so a full repaint
        // starts from the same pixels and the partly transparent strips do not build up.
        graphics->AddControl(
            new IBitmapControl(&plugin, 0, 0, -1, Strip(326, 518, 1, true), DrawBlend{kBlendCopy, 1.0f}));
        graphics->AddControl(new Area(&plugin, {137, 34, 200, 61}));
        graphics->AddControl(new Area(&plugin, {170, 61, 200, 84}));
        graphics->AddControl(new IBitmapControl(&plugin, 183, 22, -1, Strip(125, 750, 6), over));
        // One frame is 24139 / 101 = 239 rows high. The pointer is kept so that BM_MeterRepaint
        // can move this meter alone.
        meter = new IBitmapControl(&plugin, 231, 157, -1, Strip(9, 24139, 101), over);
        graphics->AddControl(meter);
        graphics->AddControl(new IBitmapControl(&plugin, 257, 157, -1, Strip(9, 24139, 101), over));
        graphics->AddControl(new ISwitchControl(&plugin, 27, 29, 0, Strip(70, 82, 2), over));
        // Both knobs share one strip through its pointer, so its 152 x 15352 pixels, about 9.3 MB,
        // exist once.
        const BitmapStrip knob = Strip(152, 15352, 101);
        graphics->AddControl(new IKnobMultiControl(&plugin, 31, 85, 1, knob, kKnobVertical, 4.0));
        graphics->AddControl(new IKnobMultiControl(&plugin, 31, 249, 2, knob, kKnobVertical, 4.0));
        TextStyle large;
        large.size = 13;
        large.color = {255, 230, 165, 18};
        TextStyle small = large;
        small.size = 11;
        graphics->AddControl(new ICaptionControl(&plugin, {40, 225, 64, 237}, 1, large));
        graphics->AddControl(new ICaptionControl(&plugin, {40, 389, 64, 401}, 2, large));
        const BitmapStrip slider = Strip(137, 6969, 101);
        graphics->AddControl(new IKnobMultiControl(&plugin, 27, 433, 3, slider, kKnobHorizontal, 2.0));
        graphics->AddControl(new IKnobMultiControl(&plugin, 160, 433, 4, slider, kKnobHorizontal, 2.0));
        graphics->AddControl(new ICaptionControl(&plugin, {117, 432, 142, 441}, 3, small));
        graphics->AddControl(new ICaptionControl(&plugin, {169, 432, 194, 441}, 4, small));
        plugin.AttachEditor(graphics);
        meter->SetValueFromPlugin(0.6);
        graphics->Paint(kFull); // fonts are created at the first paint, outside the measurement
    }

    BitmapStrip Strip(int32_t width, int32_t height, int32_t frames, bool opaque = false)
    {
        // Growing the vector moves the unique_ptrs but not the bitmaps they own, so pointers
        // handed out earlier stay valid. Width and height describe the whole strip, not one frame.
        bitmaps.push_back(SyntheticStrip(width, height, opaque));
        return BitmapStrip{bitmaps.back().get(), width, height, frames};
    }

    static constexpr ControlRect kFull{0, 0, 326, 518};
    std::vector<std::unique_ptr<KitMemBitmap>> bitmaps;
    BenchPlugin plugin;
    IGraphics* graphics = nullptr;
    IBitmapControl* meter = nullptr;
};

Face& SharedFace()
{
    static Face face;
    return face;
}

void BM_FullRepaint(benchmark::State& state)
{
    Face& face = SharedFace();
    for (auto _ : state)
    {
        face.graphics->Paint(Face::kFull);
        benchmark::DoNotOptimize(face.graphics->DrawSurface());
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// What a timer tick costs while only the level meter moves: collect, then paint its rectangle.
void BM_MeterRepaint(benchmark::State& state)
{
    Face& face = SharedFace();
    face.graphics->Paint(Face::kFull);
    double level = 0.0;
    for (auto _ : state)
    {
        // Climbs in steps of 0.01 and restarts at 0 once it reaches about 0.99, so the value
        // differs from one pass to the next.
        level = level < 0.99 ? level + 0.01 : 0.0;
        face.meter->SetValueFromPlugin(level);
        ControlRect rect;
        face.graphics->CollectDirtyRect(rect);
        face.graphics->Paint(rect);
        benchmark::DoNotOptimize(face.graphics->DrawSurface());
    }
}
BENCHMARK(BM_MeterRepaint)->Unit(benchmark::kMicrosecond);
} // namespace

// Expands to main, so it must stay outside the unnamed namespace.
BENCHMARK_MAIN();
