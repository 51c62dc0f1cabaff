#pragma once
// The rotary Compress and Mix knobs: a vertical knob drawn from a 101-frame strip, linked to the
// readout that shows its parameter.
#include "IKnobControl.h"

class ControlDigits;

class ControlKnob : public IKnobMultiControl
{
public:
    // Vertical drag, the full range over 4 control heights; alpha-over at weight 1.
    ControlKnob(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex, const BitmapStrip& strip);

    // Half opacity while greyed (the slider's quarter would make the large knob vanish).
    // Host threads under the plug-in lock.
    void SetGrayed(bool isGrayed) override;
    // Marks, and with pushToPlugin stores, as every control does, then brings the readout along.
    void MarkDirty(bool pushToPlugin) override;

    ControlDigits* Readout() const { return readout; }
    // Set once by the layout after both partners exist.
    void SetReadout(ControlDigits* partner) { readout = partner; }

protected:
    ControlDigits* readout = nullptr;
};
