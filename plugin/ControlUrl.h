#pragma once
// An invisible click area that opens the maker's web page in the system's browser.
#include "IControl.h"

// The maker's web address, fixed when the plug-in is built.
extern const char* const makerPageUrl;

// Window thread. Opens makerPageUrl without title, confirmation or error text: nothing is shown
// when the system reports no internet connection. Does nothing without a graphics core.
void OpenMakerPage(IGraphics* graphics);

class ControlUrl : public IControl
{
public:
    // No parameter, alpha-over at weight 1.
    ControlUrl(IEffectBase* plugin, const ControlRect& rect);

    // Any mouse button opens the page.
    void MouseDown(int32_t x, int32_t y, const MouseModifiers& mods) override;
    // Nothing to draw: the background shows the maker's mark under the area.
    bool Draw(IGraphics* graphics) override;
};
