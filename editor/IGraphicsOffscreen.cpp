/*
 * Feeds the core embedded PNGs: header size first for layout, pixels later, both behind the same
 * name test.
 */
#include "IGraphicsOffscreen.h"

#include "ImageNames.h"
#include "kit/KitResources.h"

void* IGraphicsOffscreen::OpenWindow(void*)
{
    return nullptr;
}

KitBitmap* IGraphicsOffscreen::LoadResourceBitmap(int32_t resourceId, const char* name)
{
    if (!HasPngExtension(name))
        return nullptr;
    return KitLoadPngResource(nullptr, resourceId);
}

bool IGraphicsOffscreen::ReadResourceBitmapSize(int32_t resourceId, const char* name, int32_t& width,
                                                int32_t& height)
{
    // A rejected name makes CacheImage try LoadResourceBitmap, which rejects it too, so nothing is
    // cached.
    return HasPngExtension(name) && KitReadPngResourceSize(nullptr, resourceId, &width, &height);
}
