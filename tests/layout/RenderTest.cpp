// The whole editor drawn with the real images and fonts into the window-less surface, in three
// states a musician sees: just opened, bypassed, and compressing with moving meters. Each picture
// is kept as a PNG artifact; the checks look at the pixels that tell the states apart.
#include "LayoutTestSupport.h"
#include "PngArtifact.h"
#include "kit/KitSysBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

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

// What the effect does on Bypass: grey the ten level controls and freeze the meters.
void Bypass(GravlenEditorControls& c, bool on)
{
    c.peakMeter->SetGrayed(on);
    c.peakMeter->SetBypassed(on);
    c.reductionMeter->SetGrayed(on);
    c.reductionMeter->SetBypassed(on);
    for (IControl* control : {static_cast<IControl*>(c.compressKnob), static_cast<IControl*>(c.mixKnob),
                              static_cast<IControl*>(c.compressReadout), static_cast<IControl*>(c.mixReadout),
                              static_cast<IControl*>(c.inputSlider), static_cast<IControl*>(c.makeupSlider),
                              static_cast<IControl*>(c.inputReadout), static_cast<IControl*>(c.makeupReadout)})
        control->SetGrayed(on);
}

// A second of a 220 Hz tone at -3 dB, drawn 25 times a second like the window does, the
// reduction swinging with it.
void PlayTone(LayoutRig& rig)
{
    const double amplitude = std::pow(10.0, -3.0 / 20.0);
    for (int32_t i = 0; i < 44100; ++i)
    {
        const double s = amplitude * std::sin(2.0 * std::numbers::pi * 220.0 * i / 44100.0);
        rig.controls.peakMeter->PushPeak(s);
        rig.controls.reductionMeter->PushReduction(-9.0 - 3.0 * std::sin(2.0 * std::numbers::pi * 2.0 * i / 44100.0));
        if (i % 1764 == 1763)
        {
            ControlRect dirty;
            if (rig.graphics->CollectDirtyRect(dirty))
                rig.graphics->Paint(dirty);
        }
    }
}

const ControlRect kPeakColumn = {231, 157, 240, 396};
const ControlRect kReductionColumn = {257, 157, 266, 396};

TEST(EditorRender, DefaultStateShowsTheReadoutTextsInTheirWindows)
{
    LayoutRig rig;
    rig.PaintAll();
    ASSERT_TRUE(WritePngArtifact(*rig.graphics->DrawSurface(), ArtifactPath("editor-default.png")));
    // The readouts and their display windows, enlarged.
    WriteZoomedPngArtifact(*rig.graphics->DrawSurface(), 28, 218, 76, 244, 8, ArtifactPath("zoom-compress-readout.png"));
    WriteZoomedPngArtifact(*rig.graphics->DrawSurface(), 104, 426, 206, 446, 6, ArtifactPath("zoom-slider-readouts.png"));

    // Every readout drew gold text inside its own rectangle.
    for (ControlDigits* r : {rig.controls.compressReadout, rig.controls.mixReadout, rig.controls.inputReadout,
                             rig.controls.makeupReadout})
        EXPECT_GT(GoldPixels(*rig.graphics, r->Rect()), 4) << r->Text();
    EXPECT_EQ(255, PixelAt(*rig.graphics, 5, 5).a) << "the background is opaque";
}

TEST(EditorRender, BypassFadesTheLevelControlsAndLeavesTheRestAlone)
{
    LayoutRig active;
    active.PaintAll();
    LayoutRig bypassed;
    bypassed.plugin.AutomateFromHost(kBypassParam, 1.0); // the switch lights up
    Bypass(bypassed.controls, true);
    bypassed.PaintAll();
    ASSERT_TRUE(WritePngArtifact(*bypassed.graphics->DrawSurface(), ArtifactPath("editor-bypassed.png")));

    const ControlRect knobFace = {60, 110, 150, 200};
    const ControlRect sliderTrack = {40, 450, 150, 495};
    EXPECT_NE(Brightness(*active.graphics, knobFace), Brightness(*bypassed.graphics, knobFace));
    EXPECT_NE(Brightness(*active.graphics, sliderTrack), Brightness(*bypassed.graphics, sliderTrack));
    EXPECT_LT(GoldPixels(*bypassed.graphics, bypassed.controls.compressReadout->Rect()),
              GoldPixels(*active.graphics, active.controls.compressReadout->Rect()))
        << "the faded text leaves less strong gold";
    const ControlRect mascot = bypassed.controls.mascot->Rect();
    EXPECT_EQ(Brightness(*active.graphics, mascot), Brightness(*bypassed.graphics, mascot));

    // Ungreying brings back exactly the active picture.
    bypassed.plugin.AutomateFromHost(kBypassParam, 0.0);
    Bypass(bypassed.controls, false);
    bypassed.PaintAll();
    const ControlRect all = {0, 0, kEditorWidth, kEditorHeight};
    EXPECT_EQ(Brightness(*active.graphics, all), Brightness(*bypassed.graphics, all));
}

TEST(EditorRender, CompressingMovesBothMeters)
{
    LayoutRig idle;
    idle.PaintAll();
    LayoutRig playing;
    playing.plugin.AutomateFromHost(kCompressParam, 0.72);
    playing.controls.mascot->SetAmount(0.72);
    playing.controls.mascot->MarkDirty(true);
    playing.PaintAll();
    PlayTone(playing);
    ASSERT_TRUE(WritePngArtifact(*playing.graphics->DrawSurface(), ArtifactPath("editor-compressing.png")));

    EXPECT_GT(playing.controls.peakMeter->DisplayDb(), -3.5);
    EXPECT_LT(playing.controls.reductionMeter->DisplayDb(), -5.0);
    EXPECT_NE(Brightness(*idle.graphics, kPeakColumn), Brightness(*playing.graphics, kPeakColumn));
    EXPECT_NE(Brightness(*idle.graphics, kReductionColumn), Brightness(*playing.graphics, kReductionColumn));
    EXPECT_EQ(5, playing.controls.mascot->CurrentFrame());
}

} // namespace
