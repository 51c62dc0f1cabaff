/*
 * Walks the preset names once, remembering whether a non-empty one has passed, so leading empty
 * names are accepted.
 */
#include "BankNames.h"

#include "IEffectBase.h"

bool BankNamesRoundTrip(const IEffectBase& plugin)
{
    bool sawName = false;
    for (int32_t i = 0; i < plugin.PresetCount(); ++i)
    {
        const bool empty = plugin.PresetName(i)[0] == 0;
        if (empty && sawName)
            return false;
        sawName = sawName || !empty;
    }
    return true;
}
