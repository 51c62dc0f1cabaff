// The effect without an editor, for a binary that has no window to show one in (the LV2 DSP
// library: LV2 keeps its user interface in a binary of its own). There are no controls, so the
// control side of the effect (GravlenControls.cpp, linked with the editor layout) is replaced by
// one that does nothing: the binary then holds no editor code, no image and no font library.
#include "Gravlen.h"
#include "GravlenEditor.h"

IGraphics* CreateGravlenEditor(IEffectBase*, GravlenEditorControls&)
{
    return nullptr;
}

void Gravlen::ApplyBypassToControls(bool, bool) {}

void Gravlen::ApplyCompressToMascot(double) {}

// No meters to run: the LV2 host reads the meter outputs from the ports.
void Gravlen::EditorTick() {}
