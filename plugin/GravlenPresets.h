#pragma once
// Gravlen's six factory presets as data: the effect defines its presets from this table, and
// tests that need a realistic bank take it from here instead of keeping a copy that could drift.
#include "GravlenParams.h"

#include <cstdint>

struct GravlenFactoryPreset
{
    const char* name;
    int32_t bypass; // a two-state parameter: stored as an integer
    double compress;
    double mix;
    double input;
    double makeUp;
};

inline constexpr GravlenFactoryPreset kGravlenFactoryPresets[kGravlenPresetCount] = {
    {"Default", 0, 40.0, 70.0, 0.0, 0.0},     {"Hard Compress", 0, 72.0, 71.0, 0.0, 6.1},
    {"Click", 0, 60.0, 99.0, 0.0, 10.0},      {"Vocal Push", 0, 40.0, 85.0, 0.9, 9.0},
    {"Drums Punch", 0, 31.0, 94.0, 1.0, 9.1}, {"Compressed", 0, 100.0, 71.0, 0.0, 6.8},
};
