// The editor object of the Linux build: the X11 window class, with the library's embedded
// images.
#include "IGraphicsX11.h"
#include "PlatformGraphics.h"

IGraphics* CreatePlatformGraphics(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate)
{
    return new IGraphicsX11(plugin, width, height, frameRate);
}
