#pragma once
// The module's factory: the maker's facts and one audio-effect class, both from the effect's
// description; createInstance makes the effect (CreateEffect) and wraps it in a Vst3Plugin.
// One factory per process, made on first use; any thread.
#include "Vst3Base.h"

vst3::IPluginFactory* ModuleFactory();
