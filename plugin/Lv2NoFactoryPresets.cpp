// The LV2 DSP library's instances define no factory preset. LV2 hosts read the presets from the
// bundle's Turtle, which the bundle's generator (linked with GravlenFactoryPresets.cpp) wrote
// from these same definitions, and they set a preset through the ports and the state, never
// through the instance's own presets: six preset states built for every instance would only be
// memory a host pays for when it starts the plug-in.
#include "Gravlen.h"

void Gravlen::CreateFactoryPresets() {}
