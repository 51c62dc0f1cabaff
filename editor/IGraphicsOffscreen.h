#pragma once
// An editor without a window, for platforms that have no window layer: the controls, the drawing
// surface and the caches work as everywhere, images come from the library's embedded PNG
// resources, and OpenWindow answers null so the host is offered no editor window.
#include "IGraphics.h"

class IGraphicsOffscreen : public IGraphics
{
public:
    using IGraphics::IGraphics;

    void* OpenWindow(void* parent) override;
    // Decodes the embedded PNG resource when name ends in ".png" (any case), else null.
    KitBitmap* LoadResourceBitmap(int32_t resourceId, const char* name) override;
    // The same resource's header size, under the same name rule.
    bool ReadResourceBitmapSize(int32_t resourceId, const char* name, int32_t& width,
                                int32_t& height) override;
};
