#pragma once
// The two-way link between a value control (knob or slider) and its numeric readout.
#include "IControl.h"

// Offers `self`'s value to its partner after `self` changed. SetValueFromPlugin ignores an
// unchanged value, so the partner's own echo back to `self` ends the exchange after one round:
// a drag stores the parameter once, and the readout follows without storing it again.
// A partner bound to another parameter is stored too, since nothing else would tell the plug-in.
// Any thread that may change `self` (window thread, or a host thread under the plug-in lock).
inline void OfferValueToPartner(const IControl& self, IControl* partner)
{
    if (!partner)
        return;
    partner->SetValueFromPlugin(self.Value());
    if (partner->ParamIndex() != self.ParamIndex())
        partner->MarkDirty(true);
}
