#include "PluginEntry.h"

#include "EffectFactory.h"
#include "IEffectVST.h"

#include <algorithm>

std::mutex& EntryLock()
{
    return EffectCreationLock();
}

AEffect* CreatePluginForHost(audioMasterCallback hostCallback)
{
    std::lock_guard<std::mutex> guard(EntryLock());
    IEffectVST* adapter = nullptr;
    IEffectBase* plugin = nullptr;
    try
    {
        plugin = CreateEffectForHost();
        if (!plugin)
            return nullptr;
        adapter = new IEffectVST(hostCallback, plugin);
    }
    catch (...)
    {
        // An allocation failure must not unwind into the host; the adapter owns the effect
        // only once it exists.
        if (!adapter)
            delete plugin;
        return nullptr;
    }
    AEffect* effect = adapter->Effect();
    effect->numPrograms = std::max(effect->numPrograms, 1);
    return effect;
}
