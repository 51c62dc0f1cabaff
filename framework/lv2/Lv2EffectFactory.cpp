// The effect behind the LV2 plug-in, made by the effect's own factory, the same one the VST 2
// entry point calls: the adapter drives it only through the plug-in base.
#include "EffectFactory.h"
#include "Lv2Plugin.h"

std::unique_ptr<IEffectBase> CreateLv2Effect()
{
    return std::unique_ptr<IEffectBase>(CreateEffect());
}
