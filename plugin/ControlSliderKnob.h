#pragma once
// The horizontal Input and MakeUp sliders: drawn from a 101-frame strip, linked to the readout
// that shows their parameter. Greying keeps the standard quarter opacity.
#include "IKnobControl.h"

class ControlDigits;

class ControlSliderKnob : public IKnobMultiControl
{
public:
    // Horizontal drag, the full range over 2 control widths; alpha-over at weight 1.
    ControlSliderKnob(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex,
                      const BitmapStrip& strip);

    // Marks, and with pushToPlugin stores, as every control does, then brings the readout along.
    void MarkDirty(bool pushToPlugin) override;

    ControlDigits* Readout() const { return readout; }
    // Set once by the layout after both partners exist.
    void SetReadout(ControlDigits* partner) { readout = partner; }

protected:
    ControlDigits* readout = nullptr;
};
