#pragma once
// The one effect a plug-in module holds. The effect defines it; a format adapter calls it and
// wraps the result. Null when the effect cannot be built; never throws.
#include "EffectDescription.h"
#include "IEffectBase.h"

IEffectBase* CreateEffect();

// The effect's description (names, ids per format, parameter table). The effect defines it; it
// lives for the whole process and is safe to read from any thread.
const EffectDescription& DescribeEffect();
