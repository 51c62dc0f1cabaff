// Image loading of the core: strips laid out from the images' header sizes at construction,
// pixels decoded by the first paint of a window.
#include "BitmapCache.h"
#include "IControl.h"
#include "IGraphics.h"
#include "ITextControl.h"
#include "kit/KitBitmap.h"

#include <string>
#include <thread>
#include <vector>

BitmapStrip IGraphics::LoadBitmapStrip(int32_t resourceId, const char* name, int32_t frames)
{
    // Find and add are separate steps, each under the cache's lock only: two editors caching the
    // same image at once both read its size, and the first to add it wins.
    CachedImage* image = BitmapCacheFind(resourceId);
    if (!image)
        image = CacheImage(resourceId, name);
    if (image)
        RememberImage(image, resourceId, name);
    BitmapStrip strip;
    strip.image = image;
    strip.width = image ? image->Width() : 0;
    strip.height = image ? image->Height() : 0;
    strip.frames = frames;
    return strip;
}

CachedImage* IGraphics::CacheImage(int32_t resourceId, const char* name)
{
    int32_t width = 0;
    int32_t height = 0;
    if (ReadResourceBitmapSize(resourceId, name, width, height))
        return BitmapCacheAdd(new CachedImage(width, height), resourceId);

    // Without a header to read, the size comes from the pixels. An image that does not load
    // is not cached, so the next editor tries again.
    KitBitmap* bitmap = LoadResourceBitmap(resourceId, name);
    if (!bitmap)
        return nullptr;
    auto* image = new CachedImage(bitmap->Width(), bitmap->Height());
    image->Publish(bitmap);
    return BitmapCacheAdd(image, resourceId);
}

void IGraphics::RememberImage(CachedImage* image, int32_t resourceId, const char* name)
{
    for (int32_t i = 0; i < images.Count(); ++i)
        if (images.Get(i)->image == image)
            return;
    auto* entry = new EditorImage{image, resourceId, name ? name : ""};
    if (!images.Add(entry))
        delete entry; // this editor will not decode it; another editor's window may
}

void IGraphics::DecodeImage(const EditorImage& entry)
{
    // Runs on a thread of its own: nothing may escape it. A failure leaves the image without
    // pixels, to be tried again by the next window.
    try
    {
        entry.image->Publish(LoadResourceBitmap(entry.resourceId, entry.name.c_str()));
    }
    catch (...)
    {
    }
}

int32_t IGraphics::DecodeImages()
{
    std::vector<const EditorImage*> missing;
    try
    {
        for (int32_t i = 0; i < images.Count(); ++i)
            if (!images.Get(i)->image->Pixels())
                missing.push_back(images.Get(i));
    }
    catch (...)
    {
        return images.Count(); // no memory for the list: nothing decoded this time
    }
    if (missing.empty())
        return 0;

    // Decoding is inflating and unfiltering, one image per thread at best; the largest image
    // (the knob strip takes longer than all the others together) decides when all are done.
    // Meanwhile this thread makes the fonts of the text controls, which the first paint would
    // otherwise make only after the decoding (the first font of a process is slow: the system
    // reads its font configuration then).
    std::vector<std::thread> workers;
    for (const EditorImage* entry : missing)
    {
        try
        {
            workers.emplace_back([this, entry] { DecodeImage(*entry); });
        }
        catch (...)
        {
            DecodeImage(*entry); // no thread to be had: decode it here
        }
    }
    for (int32_t i = 0; i < controls.Count(); ++i)
    {
        IControl* control = controls.Get(i);
        if (dynamic_cast<ITextControl*>(control) && !control->Style().cachedFont)
            FontForStyle(control->Style());
    }
    for (std::thread& worker : workers)
        worker.join();

    int32_t stillMissing = 0;
    for (const EditorImage* entry : missing)
        if (!entry->image->Pixels())
            ++stillMissing;
    return stillMissing;
}
