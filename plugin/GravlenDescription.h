#pragma once
// Gravlen as every format adapter sees it: its names, its ids per format and its parameter table.
// The table's row order is the parameters' index order (GravlenParams.h).
#include "EffectDescription.h"
#include "GravlenParams.h"

extern const ParameterDescription kGravlenParameters[kGravlenParamCount];
const EffectDescription& GravlenDescription();
