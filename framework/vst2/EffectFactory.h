#pragma once
// The one plug-in class the entry point creates. The effect defines it; it constructs the effect
// with the host's callback and returns it, or null when it cannot.
#include "IEffectVST.h"

IEffectVST* CreateEffect(audioMasterCallback hostCallback);
