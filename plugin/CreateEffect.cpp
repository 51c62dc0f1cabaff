// The effect a plug-in module holds, whatever format wraps it.
#include "EffectFactory.h"
#include "Gravlen.h"

IEffectBase* CreateEffect()
{
    // Nothing may leave towards the host as an exception: a failed construction is a null effect.
    try
    {
        return new Gravlen();
    }
    catch (...)
    {
        return nullptr;
    }
}
