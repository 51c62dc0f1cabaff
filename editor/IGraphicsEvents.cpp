// Mouse and key routing of the core (window thread). The control that took a press holds the
// capture until the next release, double click or press; the plug-in's edit gesture brackets
// press and release of a control that follows a parameter.
#include "IControl.h"
#include "IEffectBase.h"
#include "IGraphics.h"

void IGraphics::ReleaseCapture()
{
    captureIndex = -1;
    mouseX = -1;
    mouseY = -1;
}

int32_t IGraphics::ControlIndexAt(int32_t x, int32_t y)
{
    // Later controls are drawn on top, so they are offered the point first; a greyed control is
    // transparent to the mouse.
    for (int32_t i = controls.Count() - 1; i >= 0; --i)
    {
        IControl* control = controls.Get(i);
        if (!control->IsGrayed() && control->HitTest(x, y))
            return i;
    }
    return -1;
}

void IGraphics::HandleMouseDown(int32_t x, int32_t y, const MouseModifiers& mods)
{
    ReleaseCapture();
    const int32_t i = ControlIndexAt(x, y);
    if (i < 0)
        return;
    // A right click on the face itself (nothing else there) offers the editor's size.
    if (i == 0 && mods.right && !mods.left)
    {
        OfferScaleMenu(x, y);
        return;
    }
    captureIndex = i;
    mouseX = x;
    mouseY = y;
    IControl* control = controls.Get(i);
    if (control->ParamIndex() >= 0 && plugin)
        plugin->BeginParameterEdit(control->ParamIndex());
    control->MouseDown(x, y, mods);
}

void IGraphics::HandleMouseUp(int32_t x, int32_t y, const MouseModifiers& mods)
{
    int32_t i = captureIndex;
    if (i < 0)
        i = ControlIndexAt(x, y);
    ReleaseCapture();
    IControl* control = controls.Get(i);
    if (!control)
        return;
    control->MouseUp(x, y, mods);
    if (control->ParamIndex() >= 0 && plugin)
        plugin->EndParameterEdit(control->ParamIndex());
}

void IGraphics::HandleMouseDrag(int32_t x, int32_t y, const MouseModifiers& mods)
{
    IControl* control = controls.Get(captureIndex);
    if (!control)
        return;
    const int32_t dx = x - mouseX;
    const int32_t dy = y - mouseY;
    if (dx == 0 && dy == 0)
        return;
    mouseX = x;
    mouseY = y;
    control->MouseDrag(x, y, dx, dy, mods);
}

bool IGraphics::HandleMouseDoubleClick(int32_t x, int32_t y, const MouseModifiers& mods)
{
    ReleaseCapture();
    IControl* control = controls.Get(ControlIndexAt(x, y));
    if (control)
        control->MouseDoubleClick(x, y, mods);
    return false;
}

void IGraphics::HandleMouseWheel(int32_t x, int32_t y, const MouseModifiers& mods, int32_t delta)
{
    const int32_t i = captureIndex >= 0 ? captureIndex : ControlIndexAt(x, y);
    if (IControl* control = controls.Get(i))
        control->MouseWheel(x, y, mods, delta);
}

bool IGraphics::HandleMouseHover(int32_t, int32_t, const MouseModifiers&)
{
    return false;
}

bool IGraphics::HandleKeyDown(int32_t x, int32_t y, int32_t key)
{
    const int32_t i = captureIndex >= 0 ? captureIndex : ControlIndexAt(x, y);
    // The background (index 0) never takes keys.
    if (i <= 0)
        return false;
    IControl* control = controls.Get(i);
    return control ? control->KeyDown(x, y, key) : false;
}
