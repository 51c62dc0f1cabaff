#include "EmbeddedImages.h"

#include "EmbeddedImageTable.h"

#if GRAVLEN_HAVE_KIT_RESOURCES
#include "KitResources.h"
#else
#include <cstddef>
// Provided by the drawing kit.
void KitRegisterEmbeddedResource(int resourceId, const void* data, size_t size);
#endif

void RegisterEmbeddedImages()
{
    for (const EmbeddedImage& image : EmbeddedImageTable())
    {
        KitRegisterEmbeddedResource(image.resourceId, image.data, image.sizeBytes);
    }
}

namespace
{
// Registers the images while the library is loaded, before any editor can ask for them. The kit
// allows registration from static initialisers of other files.
struct RegisterAtLoad
{
    RegisterAtLoad() { RegisterEmbeddedImages(); }
};
const RegisterAtLoad registerAtLoad;
} // namespace
