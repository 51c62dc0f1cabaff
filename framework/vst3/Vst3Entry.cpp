// The module's exports. Built into the plug-in module only.
#include "Vst3Factory.h"

#if defined(_WIN32)
#define GRAVLEN_EXPORT
#else
#define GRAVLEN_EXPORT __attribute__((visibility("default")))
#endif

extern "C"
{
    GRAVLEN_EXPORT vst3::IPluginFactory* GetPluginFactory()
    {
        return ModuleFactory();
    }

#if defined(_WIN32)
    GRAVLEN_EXPORT bool InitDll()
    {
        return true;
    }
    GRAVLEN_EXPORT bool ExitDll()
    {
        return true;
    }
#else
    GRAVLEN_EXPORT bool ModuleEntry(void*)
    {
        return true;
    }
    GRAVLEN_EXPORT bool ModuleExit()
    {
        return true;
    }
#endif
}
