#pragma once
// Gravlen's six factory presets as data: the effect defines its presets from this table, and
// tests that need a realistic bank take it from here instead of keeping a copy that could drift.
// Each preset gives exactly one value per parameter, in index order (a shorter or longer list
// does not compile: FactoryPreset).
#include "GravlenParams.h"

#include <cstdint>
#include <iterator>

struct GravlenFactoryPreset
{
    const char* name;
    double values[kGravlenParamCount]; // real values, in the parameters' units
};

// A preset row, refused at compile time unless it has one value per parameter.
template <class... Values>
requires(sizeof...(Values) == kGravlenParamCount) constexpr GravlenFactoryPreset
    FactoryPreset(const char* name, Values... values)
{
    return {name, {static_cast<double>(values)...}};
}

// clang-format off
inline constexpr GravlenFactoryPreset kGravlenFactoryPresets[] = {
    //             name             Bypass Compress  Mix  Input MakeUp SideChain
    FactoryPreset("Default",        0,      40.0,   70.0, 0.0,   0.0,  0),
    FactoryPreset("Hard Compress",  0,      72.0,   71.0, 0.0,   6.1,  0),
    FactoryPreset("Click",          0,      60.0,   99.0, 0.0,  10.0,  0),
    FactoryPreset("Vocal Push",     0,      40.0,   85.0, 0.9,   9.0,  0),
    FactoryPreset("Drums Punch",    0,      31.0,   94.0, 1.0,   9.1,  0),
    FactoryPreset("Compressed",     0,     100.0,   71.0, 0.0,   6.8,  0),
};
// clang-format on
static_assert(std::size(kGravlenFactoryPresets) == kGravlenPresetCount, "one row per factory preset");
