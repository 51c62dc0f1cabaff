#include "PluginEntry.h"

#include "EffectFactory.h"

#include <algorithm>

std::mutex& EntryLock()
{
    // A function-local static is constructed once, thread-safely, on the first call.
    static std::mutex entryLock;
    return entryLock;
}

AEffect* CreatePluginForHost(audioMasterCallback hostCallback)
{
    std::lock_guard<std::mutex> guard(EntryLock());
    IEffectVST* plugin = nullptr;
    try
    {
        plugin = CreateEffect(hostCallback);
    }
    catch (...)
    {
        plugin = nullptr; // an allocation failure must not unwind into the host
    }
    if (!plugin)
        return nullptr;
    plugin->FillUndefinedPresets(plugin->PresetCount());
    AEffect* effect = plugin->Effect();
    effect->numPrograms = std::max(effect->numPrograms, 1);
    return effect;
}
