// The module's two exports. Built into the plug-in module only: a test program has its own main.
#include "PluginEntry.h"

#if defined(_WIN32)
#define MODULE_EXPORT
#else
#define MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" MODULE_EXPORT AEffect* VSTPluginMain(audioMasterCallback hostCallback)
{
    return CreatePluginForHost(hostCallback);
}

// Older hosts look for "main" with the same signature. C++ reserves that name for the program's
// entry, so the export is an alias of VSTPluginMain: the same code under a second symbol name.
// Windows takes the alias from the module's .def file (main=VSTPluginMain); elsewhere the alias
// is declared here under the assembler name "main".
#if !defined(_WIN32)
extern "C" MODULE_EXPORT AEffect* VSTPluginMainAlias(audioMasterCallback hostCallback) __asm__("main")
    __attribute__((alias("VSTPluginMain")));
#endif
