// libpng is the system's, bound when the first image is decoded.
#include "KitPngLibrary.h"

#include <dlfcn.h>

namespace
{

const KitPngFunctions* BindAll()
{
    static KitPngFunctions functions;
    // RTLD_LOCAL: whatever libpng the host loaded for itself stays out of our lookups.
    void* const library = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    bool complete = true;
#define KIT_PNG_FUNCTION_BIND(name)                                                                          \
    {                                                                                                        \
        void* const address = dlsym(library, #name);                                                         \
        complete = complete && address != nullptr;                                                           \
        functions.name = reinterpret_cast<decltype(functions.name)>(address);                                \
    }
    KIT_PNG_FUNCTIONS(KIT_PNG_FUNCTION_BIND)
#undef KIT_PNG_FUNCTION_BIND
    return complete ? &functions : nullptr; // an incomplete set is never used
}

} // namespace

const KitPngFunctions* KitPngFunctionsBound()
{
    static const KitPngFunctions* const bound = BindAll();
    return bound;
}
