// The editor object of the Windows build: the window class, owning its window class and images
// through the plug-in library's module handle.
#include "IGraphicsWin.h"
#include "PlatformGraphics.h"

IGraphics* CreatePlatformGraphics(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate)
{
    auto* graphics = new IGraphicsWin(plugin, width, height, frameRate);
    graphics->SetModuleInstance(libraryInstance);
    return graphics;
}
