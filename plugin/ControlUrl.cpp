/*
 * Turns a press on an undrawn rectangle into a request to open the address compiled in through a
 * macro.
 */
#include "ControlUrl.h"

#include "IGraphics.h"

#ifndef GRAVLEN_MAKER_PAGE_URL
#error "GRAVLEN_MAKER_PAGE_URL must name the maker's web address (the makerPageUrl build setting)"
#endif

// The header's extern declaration gives this const pointer external linkage; without it the name
// would be local to this file.
const char* const makerPageUrl = GRAVLEN_MAKER_PAGE_URL;

void OpenMakerPage(IGraphics* graphics)
{
    if (graphics)
        graphics->OpenUrl(makerPageUrl, nullptr, nullptr, nullptr);
}

ControlUrl::ControlUrl(IEffectBase* plugin, const ControlRect& rect)
    : IControl(plugin, rect, -1, DrawBlend{kBlendAlphaOver, 1.0f})
{
}

void ControlUrl::MouseDown(int32_t, int32_t, const MouseModifiers&)
{
    OpenMakerPage(graphics);
}

bool ControlUrl::Draw(IGraphics*)
{
    return true;
}
