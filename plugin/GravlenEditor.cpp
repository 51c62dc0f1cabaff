#include "GravlenEditor.h"

#include "ControlUrl.h"
#include "EmbeddedImages.h"
#include "IBitmapControl.h"
#include "PlatformGraphics.h"

namespace
{
constexpr DrawBlend kAlphaOver = {kBlendAlphaOver, 1.0f};
constexpr int32_t kStripFrames = 101;
constexpr int32_t kMascotFrames = 6;
constexpr int32_t kBypassFrames = 2;
constexpr RgbaColor kReadoutGold = {255, 230, 165, 18};
constexpr int32_t kKnobReadoutSize = 13;
constexpr int32_t kSliderReadoutSize = 11;

// The control once the graphics object owns it. When its list cannot grow, AddControl deletes
// the control at once: the result is then null, so the effect never holds a freed control.
template <class Control> Control* Add(IGraphics& graphics, Control* control)
{
    const int32_t countBefore = graphics.ControlCount();
    graphics.AddControl(control);
    return graphics.ControlCount() > countBefore ? control : nullptr;
}

// Links a pair only when both partners were kept.
template <class ValueControl> void Link(ValueControl* control, ControlDigits* readout)
{
    if (!control || !readout)
        return;
    control->SetReadout(readout);
    readout->SetKnob(control);
}
} // namespace

TextStyle ReadoutStyle(int32_t size)
{
    TextStyle style; // "Verdana", normal, centred, no rotation, default quality
    style.size = size;
    style.color = kReadoutGold;
    style.entryBackground = {255, 255, 255, 255};
    style.entryForeground = {255, 0, 0, 0};
    return style;
}

IGraphics* CreateGravlenEditor(IEffectBase* plugin, GravlenEditorControls& controls)
{
    controls = {};
    IGraphics* graphics = CreatePlatformGraphics(plugin, kEditorWidth, kEditorHeight, kEditorFrameRate);
    if (graphics)
        BuildGravlenEditor(*graphics, plugin, controls);
    return graphics;
}

void BuildGravlenEditor(IGraphics& g, IEffectBase* plugin, GravlenEditorControls& controls)
{
    controls = {};
    // The images are part of this library; make sure the kit can find them before the first load.
    RegisterEmbeddedImages();
    g.SetBackground(kBackgroundImage, "resources/img/background.png");

    // The maker's mark on the background: the mascot, added later, covers part of both areas.
    Add(g, new ControlUrl(plugin, {137, 34, 200, 61}));
    Add(g, new ControlUrl(plugin, {170, 61, 200, 84}));

    const BitmapStrip mascot = g.LoadBitmapStrip(kMascotImage, "resources/img/gruffo.png", kMascotFrames);
    controls.mascot = Add(g, new ControlBitmapGraph(plugin, StripFrameRect(183, 22, mascot), mascot));

    const BitmapStrip volume = g.LoadBitmapStrip(kVolumeImage, "resources/img/volume.png", kStripFrames);
    controls.peakMeter = Add(g, new ControlPeakMeter(plugin, StripFrameRect(231, 157, volume), volume));

    const BitmapStrip reduction =
        g.LoadBitmapStrip(kReductionImage, "resources/img/reduction.png", kStripFrames);
    controls.reductionMeter =
        Add(g, new ControlReductionMeter(plugin, StripFrameRect(257, 157, reduction), reduction));

    const BitmapStrip bypass = g.LoadBitmapStrip(kBypassImage, "resources/img/bypass.png", kBypassFrames);
    Add(g, new ISwitchControl(plugin, 27, 29, kParamBypass, bypass, kAlphaOver));

    const TextStyle knobText = ReadoutStyle(kKnobReadoutSize);
    const BitmapStrip knob = g.LoadBitmapStrip(kKnobImage, "resources/img/knob.png", kStripFrames);
    controls.compressKnob = Add(g, new ControlKnob(plugin, 31, 85, kParamCompress, knob));
    controls.mixKnob = Add(g, new ControlKnob(plugin, 31, 249, kParamMix, knob));
    // Each readout sits in the display window in the knob's lower left corner and, being added
    // later, takes the clicks there.
    controls.compressReadout =
        Add(g, new ControlDigits(plugin, {40, 225, 64, 237}, kParamCompress, knobText));
    controls.mixReadout = Add(g, new ControlDigits(plugin, {40, 389, 64, 401}, kParamMix, knobText));
    Link(controls.compressKnob, controls.compressReadout);
    Link(controls.mixKnob, controls.mixReadout);

    const TextStyle sliderText = ReadoutStyle(kSliderReadoutSize);
    const BitmapStrip slider = g.LoadBitmapStrip(kSliderImage, "resources/img/slider.png", kStripFrames);
    controls.inputSlider = Add(g, new ControlSliderKnob(plugin, 27, 433, kParamInput, slider));
    // Overlaps the Input slider in columns 160..163 and wins there.
    controls.makeupSlider = Add(g, new ControlSliderKnob(plugin, 160, 433, kParamMakeUp, slider));
    controls.inputReadout = Add(g, new ControlDigits(plugin, {117, 432, 142, 441}, kParamInput, sliderText));
    controls.makeupReadout =
        Add(g, new ControlDigits(plugin, {169, 432, 194, 441}, kParamMakeUp, sliderText));
    Link(controls.inputSlider, controls.inputReadout);
    Link(controls.makeupSlider, controls.makeupReadout);
}
