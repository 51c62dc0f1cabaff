#pragma once
// Descriptions for the small effects of tests: a test's name and maker, codes of its own, no
// format ids, and either a parameter table or a number of blank parameters the test defines
// itself. A value: the base keeps a copy, so a test may build one on the spot.
#include "EffectDescription.h"

inline EffectDescription TestDescription(int32_t parameterCount, const char* channels = "1-1 2-2",
                                         int32_t presetCount = 1, const char* name = "Test effect")
{
    EffectDescription d{};
    d.name = name;
    d.vendor = "Test maker";
    d.productName = "";
    d.url = "";
    d.email = "";
    d.version = "1.0.0";
    d.versionPacked = PackVersion(1, 0, 0);
    d.category = "";
    d.summary = "";
    d.comment = "";
    d.channels = channels;
    d.presetCount = presetCount;
    d.vst2UniqueId = FourCharCode("Tst1");
    d.vst2MakerId = FourCharCode("TMkr");
    d.lv2Uri = "";
    d.lv2Class = "";
    d.vst3Subcategories = "";
    d.clapId = "";
    d.clapFeatures = nullptr;
    d.parameters = nullptr;
    d.parameterCount = parameterCount;
    d.bypassParameter = -1;
    // A test's states are of the first layout, one value per parameter it has.
    d.valuesInUncountedStates = parameterCount;
    return d;
}

// The same with a parameter table, one parameter per row.
inline EffectDescription TestDescription(const ParameterDescription* table, int32_t rows,
                                         const char* channels = "1-1 2-2", int32_t presetCount = 1,
                                         const char* name = "Test effect")
{
    EffectDescription d = TestDescription(rows, channels, presetCount, name);
    d.parameters = table;
    return d;
}
