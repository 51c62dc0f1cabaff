// Images come from the embedded table; there is no module to search.
#include "KitPng.h"
#include "KitResources.h"

KitBitmap* KitLoadPngResource(void*, int resourceId)
{
    const void* data = nullptr;
    size_t size = 0;
    if (!KitFindEmbeddedResource(resourceId, &data, &size))
        return nullptr;
    return KitLoadPngFromMemory(data, size);
}

bool KitReadPngResourceSize(void*, int resourceId, int32_t* width, int32_t* height)
{
    const void* data = nullptr;
    size_t size = 0;
    return KitFindEmbeddedResource(resourceId, &data, &size) && KitReadPngSize(data, size, width, height);
}
