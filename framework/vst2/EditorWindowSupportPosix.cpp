#include "EditorWindowSupport.h"

// The X11 window layer opens the editor inside the host's window (the X11 window id the host
// passes to effEditOpen). Without a display to connect to, opening answers 0.
namespace
{
constexpr bool kHasEditorWindow = true;
}

bool PlatformHasEditorWindow()
{
    return kHasEditorWindow;
}
