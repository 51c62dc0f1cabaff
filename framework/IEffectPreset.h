#pragma once
#include "StateChunk.h"

constexpr int32_t kPresetNameSize = 256;

// One preset: a name and the parameter state, one double per parameter, without header.
struct IEffectPreset
{
    IEffectPreset();
    void SetName(const char* text); // cut to 255 characters

    bool initialized = false;
    char name[kPresetNameSize] = {};
    StateChunk state;
};

// One value of a factory preset: an integer for an integer-kind parameter, a real otherwise.
struct PresetValue
{
    PresetValue(int v) : isInteger(true), integer(v), real(v) {}
    PresetValue(double v) : isInteger(false), integer(0), real(v) {}
    bool isInteger;
    int integer;
    double real;
};
