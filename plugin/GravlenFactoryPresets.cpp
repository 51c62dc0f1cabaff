// The factory presets, defined in every instance of a binary whose host takes its presets from
// the plug-in (VST 2 programs, VST 3 and CLAP preset lists). In a file of its own so that a binary
// whose host reads them from elsewhere can do without it (Lv2NoFactoryPresets.cpp).
#include "Gravlen.h"
#include "GravlenPresets.h"

void Gravlen::CreateFactoryPresets()
{
    for (const GravlenFactoryPreset& preset : kGravlenFactoryPresets)
        DefinePreset(preset.name, preset.values, kGravlenParamCount);
}
