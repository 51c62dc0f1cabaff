#include "EditorWindowSupport.h"

// No editor window layer exists outside Windows yet: the editor object still runs (it feeds the
// meters), but there is nothing to show it in.
namespace
{
constexpr bool kHasEditorWindow = false;
}

bool PlatformHasEditorWindow()
{
    return kHasEditorWindow;
}
