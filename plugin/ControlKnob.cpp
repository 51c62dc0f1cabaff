/*
 * Couples a vertical-drag knob to its readout: MarkDirty lets the base class handle the change
 * first, then offers the value to the readout.
 */
#include "ControlKnob.h"

#include "ControlDigits.h"
#include "ControlLink.h"

namespace
{
constexpr double kKnobGearing = 4.0;
constexpr float kGrayedKnobWeight = 0.5f;
constexpr float kNormalWeight = 1.0f;
} // namespace

ControlKnob::ControlKnob(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex,
                         const BitmapStrip& strip)
    : IKnobMultiControl(plugin, x, y, paramIndex, strip, kKnobVertical, kKnobGearing)
{
}

void ControlKnob::SetGrayed(bool isGrayed)
{
    grayed.store(isGrayed, std::memory_order_relaxed);
    blend.weight.store(isGrayed ? kGrayedKnobWeight : kNormalWeight, std::memory_order_relaxed);
    // False marks the knob for redraw without storing its parameter, since greying leaves the
    // value alone.
    MarkDirty(false);
}

void ControlKnob::MarkDirty(bool pushToPlugin)
{
    IKnobMultiControl::MarkDirty(pushToPlugin);
    OfferValueToPartner(*this, readout);
}
