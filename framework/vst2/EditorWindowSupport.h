#pragma once
// Whether this platform has a window layer for the editor. Without one the adapter does not
// announce an editor to the host and refuses to open one, so hosts offer no empty window.
bool PlatformHasEditorWindow();
