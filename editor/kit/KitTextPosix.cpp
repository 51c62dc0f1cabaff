// Text through FreeType, with the face chosen by fontconfig.
#include "KitSystemFont.h"
#include "KitSystemText.h"

void* KitCreateSystemFont(const KitFontSpec&)
{
    return nullptr;
}

void KitDestroySystemFont(void*) {}

bool KitSystemMeasureText(void*, const char*, int, int32_t&, int32_t&)
{
    return false;
}

bool KitSystemRenderCoverage(void*, const char*, int, const KitRect&, unsigned, const KitRect&, uint8_t*)
{
    return false;
}
