#include "EditorWindowSupport.h"

// The Win32 window layer opens the editor inside the host's window.
namespace
{
constexpr bool kHasEditorWindow = true;
}

bool PlatformHasEditorWindow()
{
    return kHasEditorWindow;
}
