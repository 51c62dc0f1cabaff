// The editor object on platforms without a window layer. The Windows build defines
// CreatePlatformGraphics with its window class instead.
#include "IGraphicsOffscreen.h"
#include "PlatformGraphics.h"

IGraphics* CreatePlatformGraphics(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate)
{
    return new IGraphicsOffscreen(plugin, width, height, frameRate);
}
