#pragma once
// What the effect may ask of its host, answered for an LV2 host. The plug-in side of LV2 has no
// channel back to the host for edits or automation (its input ports belong to the host, and only
// a UI writes them), so the notifications go nowhere. LV2 tells the plug-in no time, transport,
// MIDI wish or host identity here, so the adapter offers none of those parts.
#include "IEffectHost.h"

#include <cstdint>

class Lv2EffectHost : public IEffectHost
{
public:
    void BeginEdit(int32_t) override {}
    void EndEdit(int32_t) override {}
    void Automate(int32_t, double) override {}
    void UpdateDisplay() override {}
};
