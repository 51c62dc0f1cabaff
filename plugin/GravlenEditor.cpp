#include "GravlenEditor.h"

#include "ControlUrl.h"
#include "EmbeddedImages.h"
#include "IBitmapControl.h"
#include "PlatformGraphics.h"

namespace
{
constexpr DrawBlend kAlphaOver = {kBlendAlphaOver, 1.0f};
constexpr RgbaColor kReadoutGold = {255, 230, 165, 18};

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
    controls.face = &g;
    // The images are part of this library; make sure the kit can find them before the first load.
    RegisterEmbeddedImages();
    g.SetBackground(kBackgroundImage);

    // The maker's mark on the background: the mascot, added later, covers part of both areas.
    for (const ControlRect& area : kLinkAreas)
        Add(g, new ControlUrl(plugin, area));

    const BitmapStrip mascot = g.LoadBitmapStrip(kMascotImage);
    controls.mascot =
        Add(g, new ControlBitmapGraph(plugin, StripFrameRect(kMascotPos.x, kMascotPos.y, mascot), mascot));

    const BitmapStrip volume = g.LoadBitmapStrip(kVolumeImage);
    controls.peakMeter = Add(
        g, new ControlPeakMeter(plugin, StripFrameRect(kPeakMeterPos.x, kPeakMeterPos.y, volume), volume));

    const BitmapStrip reduction = g.LoadBitmapStrip(kReductionImage);
    controls.reductionMeter =
        Add(g, new ControlReductionMeter(
                   plugin, StripFrameRect(kReductionMeterPos.x, kReductionMeterPos.y, reduction), reduction));

    const BitmapStrip bypass = g.LoadBitmapStrip(kBypassImage);
    Add(g, new ISwitchControl(plugin, kBypassPos.x, kBypassPos.y, kParamBypass, bypass, kAlphaOver));

    const TextStyle knobText = ReadoutStyle(kKnobReadoutTextSize);
    const BitmapStrip knob = g.LoadBitmapStrip(kKnobImage);
    controls.compressKnob =
        Add(g, new ControlKnob(plugin, kCompressKnobPos.x, kCompressKnobPos.y, kParamCompress, knob));
    controls.mixKnob = Add(g, new ControlKnob(plugin, kMixKnobPos.x, kMixKnobPos.y, kParamMix, knob));
    // Each readout sits in the display window in the knob's lower left corner and, being added
    // later, takes the clicks there.
    controls.compressReadout = Add(g, new ControlDigits(plugin, kCompressReadout, kParamCompress, knobText));
    controls.mixReadout = Add(g, new ControlDigits(plugin, kMixReadout, kParamMix, knobText));
    Link(controls.compressKnob, controls.compressReadout);
    Link(controls.mixKnob, controls.mixReadout);

    const TextStyle sliderText = ReadoutStyle(kSliderReadoutTextSize);
    const BitmapStrip slider = g.LoadBitmapStrip(kSliderImage);
    controls.inputSlider =
        Add(g, new ControlSliderKnob(plugin, kInputSliderPos.x, kInputSliderPos.y, kParamInput, slider));
    // Overlaps the Input slider in columns 160..163 and wins there.
    controls.makeupSlider =
        Add(g, new ControlSliderKnob(plugin, kMakeupSliderPos.x, kMakeupSliderPos.y, kParamMakeUp, slider));
    controls.inputReadout = Add(g, new ControlDigits(plugin, kInputReadout, kParamInput, sliderText));
    controls.makeupReadout = Add(g, new ControlDigits(plugin, kMakeupReadout, kParamMakeUp, sliderText));
    Link(controls.inputSlider, controls.inputReadout);
    Link(controls.makeupSlider, controls.makeupReadout);

    // Under the Mix knob, clear of every other control: Internal (frame 1) or External (frame 2).
    const BitmapStrip sideChain = g.LoadBitmapStrip(kSideChainImage);
    Add(g,
        new ISwitchControl(plugin, kSideChainPos.x, kSideChainPos.y, kParamSideChain, sideChain, kAlphaOver));
}
