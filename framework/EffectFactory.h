#pragma once
// The one effect a plug-in module holds. The effect defines it; a format adapter calls it and
// wraps the result. Null when the effect cannot be built; never throws.
#include "IEffectBase.h"

IEffectBase* CreateEffect();
