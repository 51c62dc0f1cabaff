#pragma once
// The editor object for the platform this library is built for: the Windows window class on
// Windows, a window-less editor elsewhere. Called by the effect's constructor.
#include "IGraphics.h"

#include <cstdint>

IGraphics* CreatePlatformGraphics(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate);
