// Images are resources of type "PNG" in the plug-in's own module.
#include <windows.h>

#include "KitPng.h"
#include "KitResources.h"

namespace
{
// The bytes of the resource, which belong to the module and need no freeing.
bool FindPngResource(void* module, int resourceId, const void** data, size_t* size)
{
    HMODULE owner = static_cast<HMODULE>(module);
    HRSRC found = FindResourceA(owner, MAKEINTRESOURCEA(resourceId), "PNG");
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(owner, found);
    if (!loaded)
        return false;
    *data = LockResource(loaded);
    *size = SizeofResource(owner, found);
    return *data && *size > 0;
}
} // namespace

KitBitmap* KitLoadPngResource(void* module, int resourceId)
{
    const void* data = nullptr;
    size_t size = 0;
    if (!FindPngResource(module, resourceId, &data, &size))
        return nullptr;
    return KitLoadPngFromMemory(data, size);
}

bool KitReadPngResourceSize(void* module, int resourceId, int32_t* width, int32_t* height)
{
    const void* data = nullptr;
    size_t size = 0;
    return FindPngResource(module, resourceId, &data, &size) && KitReadPngSize(data, size, width, height);
}
