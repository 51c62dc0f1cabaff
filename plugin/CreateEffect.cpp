// The effect the entry point creates.
#include "EffectFactory.h"
#include "Gravlen.h"

#include <new>

IEffectVST* CreateEffect(audioMasterCallback hostCallback)
{
    // Nothing may leave towards the host as an exception: a failed construction is a null effect.
    try
    {
        return new Gravlen(hostCallback);
    }
    catch (...)
    {
        return nullptr;
    }
}
