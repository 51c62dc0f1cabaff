#include "ControlBitmapGraph.h"

#include "ControlUrl.h"
#include "IBitmapControl.h"
#include "IGraphics.h"

ControlBitmapGraph::ControlBitmapGraph(IEffectBase* plugin, const ControlRect& rect, const BitmapStrip& strip)
    : IControl(plugin, rect, -1, DrawBlend{kBlendAlphaOver, 1.0f}), bitmap(strip)
{
}

void ControlBitmapGraph::MouseDown(int32_t, int32_t, const MouseModifiers&)
{
    OpenMakerPage(graphics);
}

int32_t ControlBitmapGraph::CurrentFrame() const
{
    // The same rounding as a value control: each 1 / (frames - 1) of the amount is one face.
    return FrameForValue(amount.load(std::memory_order_relaxed), bitmap.frames);
}

bool ControlBitmapGraph::Draw(IGraphics* graphics)
{
    const DrawBlend current = Blend();
    return graphics->DrawBitmapFrame(bitmap, rect, CurrentFrame(), &current);
}
