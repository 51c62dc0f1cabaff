// libpng is linked into the binary: the table holds its functions' own addresses.
#include "KitPngLibrary.h"

const KitPngFunctions* KitPngFunctionsBound()
{
    static const KitPngFunctions functions = []
    {
        KitPngFunctions linked;
#define KIT_PNG_FUNCTION_LINK(name) linked.name = &::name;
        KIT_PNG_FUNCTIONS(KIT_PNG_FUNCTION_LINK)
#undef KIT_PNG_FUNCTION_LINK
        return linked;
    }();
    return &functions;
}
