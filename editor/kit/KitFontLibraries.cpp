#include "KitFontLibraries.h"

#include <dlfcn.h>

namespace
{

// RTLD_LOCAL: the host may have loaded other builds of the same libraries for itself; our
// lookups go through the handles and never reach them.
void* Open(const char* soname)
{
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

bool Bind(void* library, const char* name, void*& function)
{
    function = library ? dlsym(library, name) : nullptr;
    return function != nullptr;
}

const KitFontFunctions* BindAll()
{
    static KitFontFunctions functions;
    void* const fontconfig = Open("libfontconfig.so.1");
    void* const freetype = Open("libfreetype.so.6");
    bool complete = true;
#define KIT_FONT_FUNCTION_BIND(library, name)                                                                \
    {                                                                                                        \
        void* address = nullptr;                                                                             \
        complete = Bind(library, #name, address) && complete;                                                \
        functions.name = reinterpret_cast<decltype(functions.name)>(address);                                \
    }
    KIT_FONT_FUNCTIONS(KIT_FONT_FUNCTION_BIND)
#undef KIT_FONT_FUNCTION_BIND
    // An incomplete set is never used.
    return complete ? &functions : nullptr;
}

} // namespace

const KitFontFunctions* KitFontFunctionsBound()
{
    static const KitFontFunctions* const bound = BindAll();
    return bound;
}
