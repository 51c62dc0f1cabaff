// The plug-in library's entry point. The system calls it when the library is loaded into a
// process, when threads start and end, and when it is unloaded; every call stores the module
// handle, which owns the window class and the image resources.
//
// libraryInstance is defined here so that every module that uses the window layer (which reads
// it to create the editor) also links this entry point; the C runtime's start-up code of a DLL
// then calls it instead of its own empty default.
#include "IGraphicsWin.h"

HINSTANCE libraryInstance = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reason;
    (void)reserved;
    libraryInstance = instance;
    return TRUE;
}
