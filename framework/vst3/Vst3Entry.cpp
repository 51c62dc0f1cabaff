// The module's exports. Built into the plug-in module only.
#include "Vst3Factory.h"

#if defined(_WIN32)
#define MODULE_EXPORT
#else
#define MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C"
{
    MODULE_EXPORT vst3::IPluginFactory* GetPluginFactory()
    {
        return ModuleFactory();
    }

#if defined(_WIN32)
    MODULE_EXPORT bool InitDll()
    {
        return true;
    }
    MODULE_EXPORT bool ExitDll()
    {
        return true;
    }
#else
    MODULE_EXPORT bool ModuleEntry(void*)
    {
        return true;
    }
    MODULE_EXPORT bool ModuleExit()
    {
        return true;
    }
#endif
}
