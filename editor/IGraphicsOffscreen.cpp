#include "IGraphicsOffscreen.h"

#include "kit/KitResources.h"

#include <cctype>
#include <cstring>

namespace
{
bool HasPngExtension(const char* name)
{
    if (!name)
        return false;
    const char* dot = std::strrchr(name, '.');
    if (!dot || std::strlen(dot) != 4)
        return false;
    static const char kPng[] = "png";
    for (int i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(dot[1 + i])) != kPng[i])
            return false;
    return true;
}
} // namespace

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
