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
