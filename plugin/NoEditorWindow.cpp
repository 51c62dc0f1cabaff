// The effect without an editor, for a binary that has no window to show one in (the LV2 DSP
// library: LV2 keeps its user interface in a binary of its own). The effect skips every control
// it does not have, and the binary links no window system.
#include "GravlenEditor.h"

IGraphics* CreateGravlenEditor(IEffectBase*, GravlenEditorControls&)
{
    return nullptr;
}
