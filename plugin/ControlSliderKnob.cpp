/*
 * Sets up a horizontal-drag control whose changes go through the base class first and then on to
 * the linked readout.
 */
#include "ControlSliderKnob.h"

#include "ControlDigits.h"
#include "ControlLink.h"

namespace
{
// A slider 100 pixels wide needs a 200-pixel drag for its full range.
constexpr double kSliderGearing = 2.0;
} // namespace

ControlSliderKnob::ControlSliderKnob(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex,
                                     const BitmapStrip& strip)
    : IKnobMultiControl(plugin, x, y, paramIndex, strip, kKnobHorizontal, kSliderGearing)
{
}

void ControlSliderKnob::MarkDirty(bool pushToPlugin)
{
    IKnobMultiControl::MarkDirty(pushToPlugin);
    // Does nothing while readout is still null.
    OfferValueToPartner(*this, readout);
}
