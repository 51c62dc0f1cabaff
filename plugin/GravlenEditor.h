#pragma once
// Gravlen's editor: a fixed face of the manifest's images and the layout's controls in a fixed
// drawing and hit-testing order, two text styles, and the links between the value controls and
// their readouts. Built once by the effect's constructor; the window only shows it.
#include "ControlBitmapGraph.h"
#include "ControlDigits.h"
#include "ControlKnob.h"
#include "ControlPeakMeter.h"
#include "ControlReductionMeter.h"
#include "ControlSliderKnob.h"
#include "GravlenImages.h"
#include "GravlenLayout.h"
#include "GravlenParams.h"
#include "IGraphics.h"

// kEditorWidth, kEditorHeight and every control's place come from GravlenLayout.json
// (GravlenLayout.h).
constexpr int32_t kEditorFrameRate = 25;

// The images (kBackgroundImage, kKnobImage, ...) come from the image manifest, GravlenImages.h.

// The eleven controls the effect drives itself; they belong to the graphics object.
struct GravlenEditorControls
{
    ControlBitmapGraph* mascot = nullptr;
    ControlPeakMeter* peakMeter = nullptr;
    ControlReductionMeter* reductionMeter = nullptr;
    ControlKnob* compressKnob = nullptr;
    ControlKnob* mixKnob = nullptr;
    ControlDigits* compressReadout = nullptr;
    ControlDigits* mixReadout = nullptr;
    ControlSliderKnob* inputSlider = nullptr;
    ControlSliderKnob* makeupSlider = nullptr;
    ControlDigits* inputReadout = nullptr;
    ControlDigits* makeupReadout = nullptr;
    // The face they all belong to, for what holds for every control (the level controls grey while
    // bypassed).
    IGraphics* face = nullptr;
};

// The text style of the knob readouts (size 13) and of the slider readouts (size 11).
TextStyle ReadoutStyle(int32_t size);

// Creates the platform's graphics object (326 x 518 at 25 frames per second) for plugin, fills
// it with the layout and reports the eleven controls in `controls`. The caller attaches the
// result to the plug-in, which owns it. Runs inside the effect's constructor (the host's thread
// calling the entry point).
IGraphics* CreateGravlenEditor(IEffectBase* plugin, GravlenEditorControls& controls);

// Fills an empty graphics object with the background and every control, in drawing order.
// Split from CreateGravlenEditor so that any graphics object of the editor's size can hold it.
void BuildGravlenEditor(IGraphics& graphics, IEffectBase* plugin, GravlenEditorControls& controls);
