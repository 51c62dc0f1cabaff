// Images are resources of type "PNG" in the plug-in's own module.
#include <windows.h>

#include "KitPng.h"
#include "KitResources.h"

KitBitmap* KitLoadPngResource(void* module, int resourceId)
{
    HMODULE owner = static_cast<HMODULE>(module);
    HRSRC found = FindResourceA(owner, MAKEINTRESOURCEA(resourceId), "PNG");
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource(owner, found);
    if (!loaded)
        return nullptr;
    // Resource memory belongs to the module and needs no freeing.
    const void* data = LockResource(loaded);
    const DWORD size = SizeofResource(owner, found);
    if (!data || size == 0)
        return nullptr;
    return KitLoadPngFromMemory(data, size);
}
