#include "EmbeddedImages.h"

#include "EmbeddedImageTable.h"

#include "KitResources.h"

// Called where an editor is built (BuildGravlenEditor), not while the library loads: a host that
// loads the plug-in without opening its editor reads none of the image constants, which lie
// spread over megabytes of the library (each read a page fault, and pages to unmap again).
void RegisterEmbeddedImages()
{
    for (const EmbeddedImage& image : EmbeddedImageTable())
    {
        KitRegisterEmbeddedResource(image.resourceId, image.data, image.sizeBytes);
    }
}
