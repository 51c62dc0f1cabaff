#include "EmbeddedImages.h"

#include "EmbeddedImageTable.h"

#include "KitResources.h"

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
