// Image loading of the core: strips laid out from the images' header sizes at construction,
// pixels decoded by the first paint of a window.
#include "BitmapCache.h"
#include "IControl.h"
#include "IGraphics.h"
#include "ITextControl.h"
#include "ImageNames.h"
#include "kit/KitBitmap.h"
#include "kit/KitFrameDeltas.h"
#include "kit/KitResample.h"

#include <algorithm>
#include <cmath>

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
        RememberImage(image, resourceId, name, frames);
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

void IGraphics::RememberImage(CachedImage* image, int32_t resourceId, const char* name, int32_t frames)
{
    for (int32_t i = 0; i < images.Count(); ++i)
        if (images.Get(i)->image == image)
            return;
    auto* entry = new EditorImage{image, resourceId, name ? name : "", std::max(frames, 1), image};
    if (!images.Add(entry))
    {
        delete entry; // this editor will not decode it; another editor's window may
        return;
    }
    if (scale != 1.0)
        FindShownImages();
}

namespace
{
// Cache keys of the images made for a scale: negative, so they never meet a resource id.
int32_t ScaledImageKey(int32_t resourceId, double scale)
{
    return -(resourceId * 1000 + static_cast<int32_t>(std::lround(scale * 100.0)));
}
} // namespace

void IGraphics::FindShownImages()
{
    for (int32_t i = 0; i < images.Count(); ++i)
    {
        EditorImage* entry = images.Get(i);
        if (scale == 1.0)
        {
            entry->shown = entry->image;
            continue;
        }
        // Frames keep their own size at the scale, the size every control of the strip has.
        const int32_t frameWidth = ScaleLength(entry->image->Width(), scale);
        const int32_t frameHeight = ScaleLength(entry->image->Height() / entry->frames, scale);
        const int32_t key = ScaledImageKey(entry->resourceId, scale);
        CachedImage* shown = BitmapCacheFind(key);
        if (!shown)
            shown = BitmapCacheAdd(new CachedImage(frameWidth, frameHeight * entry->frames), key);
        entry->shown = shown;
    }
}

KitBitmap* IGraphics::LoadScaledBitmap(const EditorImage& entry)
{
    // The image drawn at twice the size, resized to the scale's frame size unless it is 2x
    // itself. Without one, the 1x image enlarged: softer, but the face stays whole.
    KitBitmap* source =
        LoadResourceBitmap(DoubleScaleResourceId(entry.resourceId), DoubleScaleImageName(entry.name.c_str()).c_str());
    if (source && entry.frames >= kFrameDeltaMinFrames && !KitUndoFrameDeltas(*source, entry.frames))
    {
        delete source; // not a strip of these frames: not the image this strip needs
        source = nullptr;
    }
    if (!source)
        source = LoadResourceBitmap(entry.resourceId, entry.name.c_str());
    if (!source)
        return nullptr;
    if (source->Width() == entry.shown->Width() && source->Height() == entry.shown->Height())
        return source;
    KitBitmap* resized =
        KitResampleFrames(*source, entry.frames, entry.shown->Width(), entry.shown->Height() / entry.frames);
    delete source;
    return resized;
}

void IGraphics::DecodeImage(const EditorImage& entry)
{
    // Runs on a thread of its own: nothing may escape it. A failure leaves the image without
    // pixels, to be tried again by the next window.
    try
    {
        if (entry.shown == entry.image)
            entry.image->Publish(LoadResourceBitmap(entry.resourceId, entry.name.c_str()));
        else
            entry.shown->Publish(LoadScaledBitmap(entry));
    }
    catch (...)
    {
    }
}

BitmapStrip IGraphics::ShownStrip(const BitmapStrip& strip) const
{
    if (scale == 1.0 || !strip.image)
        return strip;
    for (int32_t i = 0; i < images.Count(); ++i)
    {
        const EditorImage* entry = images.Get(i);
        if (entry->image == strip.image && entry->shown)
        {
            BitmapStrip shown = strip;
            shown.image = entry->shown;
            shown.width = entry->shown->Width();
            shown.height = entry->shown->Height();
            return shown;
        }
    }
    return strip;
}

int32_t IGraphics::DecodeImages()
{
    std::vector<const EditorImage*> missing;
    try
    {
        for (int32_t i = 0; i < images.Count(); ++i)
            if (images.Get(i)->shown && !images.Get(i)->shown->Pixels())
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
        if (!entry->shown->Pixels())
            ++stillMissing;
    return stillMissing;
}
