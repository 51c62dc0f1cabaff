// The real effect's editor drawn with the real images and fonts into its window-less surface, in
// three states a musician sees: just opened, bypassed, and compressing with moving meters. Each
// picture is kept as a PNG artifact; the checks look at the pixels that tell the states apart.
#include "EffectFactory.h"
#include "Gravlen.h"
#include "GravlenEditor.h"
#include "PngArtifact.h"
#include "kit/KitResample.h"
#include "kit/KitSysBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

struct Argb
{
    int a, r, g, b;
};

Argb PixelAt(const IGraphics& graphics, int32_t x, int32_t y)
{
    const uint32_t p = graphics.DrawSurface()->Row(y)[x];
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

// Pixels of rect whose colour leans clearly towards the readout gold (red and green high, blue low).
int32_t GoldPixels(const IGraphics& graphics, const ControlRect& rect, int minRed = 120)
{
    int32_t count = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x)
        {
            const Argb p = PixelAt(graphics, x, y);
            if (p.r >= minRed && p.g >= p.r * 55 / 100 && p.b < p.g / 2)
                ++count;
        }
    return count;
}

// Sum of the brightness of rect, to compare two states of the same area.
long Brightness(const IGraphics& graphics, const ControlRect& rect)
{
    long sum = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x)
        {
            const Argb p = PixelAt(graphics, x, y);
            sum += p.r + p.g + p.b;
        }
    return sum;
}

std::string ArtifactPath(const char* name)
{
    return std::string(LAYOUT_ARTIFACT_DIR) + "/" + name;
}

// A Gravlen instance as a host leaves it after opening it, with its editor's controls at hand.
struct EffectEditor
{
    EffectEditor() : effect(static_cast<Gravlen*>(CreateEffect()))
    {
        effect->SetSampleRate(44100.0);
        effect->Reset();
        effect->NotifyAllParameters();
        graphics = dynamic_cast<IGraphics*>(effect->Editor());
    }

    void SetParameter(int32_t index, float normalized) { effect->SetParameterFromHost(index, normalized); }

    // Paints what the window's timer would: the union of the dirty controls.
    void Tick()
    {
        ControlRect dirty;
        if (graphics->CollectDirtyRect(dirty))
            graphics->Paint(dirty);
    }
    void PaintAll() { graphics->Paint({0, 0, graphics->Width(), graphics->Height()}); }

    // A 220 Hz tone at -3 dB for `seconds`, in blocks of 441 frames, the editor ticking 25 times
    // a second.
    void PlayTone(double seconds)
    {
        const double amplitude = std::pow(10.0, -3.0 / 20.0);
        double left[441], right[441];
        double* inputs[] = {left, right};
        double* outputs[] = {left, right};
        const int32_t blocks = static_cast<int32_t>(seconds * 100.0);
        for (int32_t b = 0; b < blocks; ++b)
        {
            for (int32_t i = 0; i < 441; ++i)
                left[i] = right[i] =
                    amplitude * std::sin(2.0 * std::numbers::pi * 220.0 * (b * 441 + i) / 44100.0);
            effect->ProcessDoubleReplacing(inputs, outputs, 441);
            if (b % 4 == 3)
                Tick();
        }
    }

    std::unique_ptr<Gravlen> effect;
    IGraphics* graphics = nullptr;
};

IControl* At(const EffectEditor& e, int32_t index)
{
    return e.graphics->ControlAt(index);
}

const ControlRect kPeakColumn = {231, 157, 240, 396};
const ControlRect kReductionColumn = {257, 157, 266, 396};

TEST(EditorRender, DefaultStateShowsTheReadoutTextsInTheirWindows)
{
    EffectEditor e;
    ASSERT_NE(nullptr, e.graphics);
    e.PaintAll();
    KitSysBitmap& surface = *e.graphics->DrawSurface();
    ASSERT_TRUE(WritePngArtifact(surface, ArtifactPath("editor-default.png")));
    // The readouts and their display windows, enlarged.
    WriteZoomedPngArtifact(surface, 28, 218, 76, 244, 8, ArtifactPath("zoom-compress-readout.png"));
    WriteZoomedPngArtifact(surface, 104, 426, 206, 446, 6, ArtifactPath("zoom-slider-readouts.png"));

    // Every readout drew gold text inside its own rectangle.
    for (int32_t index : {9, 10, 13, 14})
        EXPECT_GT(GoldPixels(*e.graphics, At(e, index)->Rect()), 4) << "readout " << index;
    EXPECT_EQ(255, PixelAt(*e.graphics, 5, 5).a) << "the background is opaque";
}

TEST(EditorRender, APaintCuttingThroughTheReadoutsGivesTheFullRepaintsPixels)
{
    EffectEditor e;
    e.PaintAll();
    const KitSysBitmap& surface = *e.graphics->DrawSurface();
    std::vector<uint32_t> full;
    for (int32_t y = 0; y < kEditorHeight; ++y)
        full.insert(full.end(), surface.Row(y), surface.Row(y) + kEditorWidth);

    // The meters' paints end at row 396, inside the Mix readout; and for every readout a cut
    // through the middle of its line and one through the middle of its glyphs.
    std::vector<ControlRect> regions = {{40, 157, 266, 396}};
    for (int32_t index : {9, 10, 13, 14})
    {
        const ControlRect r = At(e, index)->Rect();
        regions.push_back({0, 0, kEditorWidth, (r.top + r.bottom) / 2});
        regions.push_back({(r.left + r.right) / 2, r.top - 2, kEditorWidth, r.bottom + 2});
    }
    for (const ControlRect& region : regions)
    {
        e.graphics->Paint(region);
        e.graphics->Paint(region);
        int32_t differing = 0;
        for (int32_t y = 0; y < kEditorHeight; ++y)
            for (int32_t x = 0; x < kEditorWidth; ++x)
                differing += surface.Row(y)[x] != full[static_cast<size_t>(y) * kEditorWidth + x];
        EXPECT_EQ(differing, 0) << "after painting (" << region.left << ", " << region.top << ", "
                                << region.right << ", " << region.bottom << ")";
    }
    WriteZoomedPngArtifact(surface, 28, 382, 76, 408, 8, ArtifactPath("zoom-mix-readout-repainted.png"));
}

TEST(EditorRender, BypassFadesTheLevelControlsAndLeavesTheRestAlone)
{
    EffectEditor active;
    active.PaintAll();
    EffectEditor bypassed;
    bypassed.PaintAll();
    bypassed.SetParameter(kParamBypass, 1.0f);
    bypassed.Tick();
    ASSERT_TRUE(WritePngArtifact(*bypassed.graphics->DrawSurface(), ArtifactPath("editor-bypassed.png")));

    const ControlRect knobFace = {60, 110, 150, 200};
    const ControlRect sliderTrack = {40, 450, 150, 495};
    const ControlRect bypassSwitch = At(bypassed, 6)->Rect();
    const ControlRect mascot = At(bypassed, 3)->Rect();
    EXPECT_NE(Brightness(*active.graphics, knobFace), Brightness(*bypassed.graphics, knobFace));
    EXPECT_NE(Brightness(*active.graphics, sliderTrack), Brightness(*bypassed.graphics, sliderTrack));
    EXPECT_NE(Brightness(*active.graphics, bypassSwitch), Brightness(*bypassed.graphics, bypassSwitch));
    EXPECT_LT(GoldPixels(*bypassed.graphics, At(bypassed, 9)->Rect()),
              GoldPixels(*active.graphics, At(active, 9)->Rect()))
        << "the faded text leaves less strong gold";
    EXPECT_EQ(Brightness(*active.graphics, mascot), Brightness(*bypassed.graphics, mascot));

    // Releasing Bypass brings back exactly the active picture.
    bypassed.SetParameter(kParamBypass, 0.0f);
    bypassed.Tick();
    const ControlRect all = {0, 0, kEditorWidth, kEditorHeight};
    EXPECT_EQ(Brightness(*active.graphics, all), Brightness(*bypassed.graphics, all));
}

TEST(EditorRender, CompressingMovesBothMetersAndTheFace)
{
    EffectEditor idle;
    idle.PaintAll();
    EffectEditor playing;
    playing.PaintAll();
    playing.SetParameter(kParamCompress, 0.72f); // preset "Hard Compress" strength
    playing.PlayTone(1.0);
    ASSERT_TRUE(WritePngArtifact(*playing.graphics->DrawSurface(), ArtifactPath("editor-compressing.png")));

    const ControlRect mascot = At(playing, 3)->Rect();
    EXPECT_NE(Brightness(*idle.graphics, kPeakColumn), Brightness(*playing.graphics, kPeakColumn));
    EXPECT_NE(Brightness(*idle.graphics, kReductionColumn), Brightness(*playing.graphics, kReductionColumn));
    EXPECT_NE(Brightness(*idle.graphics, mascot), Brightness(*playing.graphics, mascot));
}

// Root mean square difference over every colour channel of two pictures of the same size.
double Rmse(const KitBitmap& a, const KitBitmap& b)
{
    double sum = 0.0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            for (int shift : {0, 8, 16})
            {
                const double d = static_cast<double>((a.Row(y)[x] >> shift) & 0xFF) -
                                 static_cast<double>((b.Row(y)[x] >> shift) & 0xFF);
                sum += d * d;
            }
    return std::sqrt(sum / (3.0 * a.Width() * a.Height()));
}

std::unique_ptr<KitMemBitmap> Copy(const KitBitmap& source)
{
    auto copy = std::make_unique<KitMemBitmap>(source.Width(), source.Height());
    for (int32_t y = 0; y < source.Height(); ++y)
        std::copy(source.Row(y), source.Row(y) + source.Width(), copy->Row(y));
    return copy;
}

TEST(EditorRender, TheFaceAtTwiceTheSizeIsTheSameFaceDrawnSharper)
{
    EffectEditor e;
    e.PaintAll();
    const std::unique_ptr<KitMemBitmap> single = Copy(*e.graphics->DrawSurface());
    ASSERT_TRUE(WritePngArtifact(*single, ArtifactPath("editor-1x.png")));

    // Measured: 4.6 at 2x, 7.7 at 1.5x (which is resized twice on the way, from 2x and back).
    const struct
    {
        double scale, rmseBound;
    } cases[] = {{2.0, 6.0}, {1.5, 10.0}};
    for (const auto& [scale, rmseBound] : cases)
    {
        SCOPED_TRACE(scale);
        e.graphics->SetContentScale(scale);
        e.PaintAll();
        const KitSysBitmap& scaled = *e.graphics->DrawSurface();
        ASSERT_EQ(ScaleLength(kEditorWidth, scale), scaled.Width());
        ASSERT_TRUE(WritePngArtifact(scaled, ArtifactPath(scale == 2.0 ? "editor-2x.png" : "editor-1.5x.png")));
        // Brought back to 1x with an area filter, the face matches the 1x one but for the
        // grain of the panel (drawn anew at each size), antialiasing and the hinting of text.
        const std::unique_ptr<KitMemBitmap> reduced(KitResampleFrames(scaled, 1, kEditorWidth, kEditorHeight));
        ASSERT_NE(nullptr, reduced);
        const double rmse = Rmse(*reduced, *single);
        std::printf("RMSE against 1x at %.1fx: %.2f\n", scale, rmse);
        EXPECT_LT(rmse, rmseBound);
    }
}

} // namespace
