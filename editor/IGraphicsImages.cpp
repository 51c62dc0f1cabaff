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
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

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

namespace
{
// The strip at the size `target` has, frame by frame: `strip` itself when it is that size.
KitBitmap* ToSize(KitBitmap* strip, int32_t frames, int32_t width, int32_t height)
{
    if (!strip || (strip->Width() == width && strip->Height() == height))
        return strip;
    KitBitmap* resized = KitResampleFrames(*strip, frames, width, height / frames);
    delete strip;
    return resized;
}
} // namespace

bool IGraphics::DecodeDoubleScalePart(const EditorImage& entry, int32_t part, KitBitmap& whole)
{
    const int32_t frameHeight2x = 2 * (entry.image->Height() / entry.frames);
    const int32_t frameHeight = whole.Height() / entry.frames;
    const int32_t firstFrame = (part - 1) * kFramesPerPart;
    const int32_t frames = std::min(kFramesPerPart, entry.frames - firstFrame);
    KitBitmap* stored = LoadResourceBitmap(DoubleScalePartResourceId(entry.resourceId, part),
                                           DoubleScalePartName(entry.name.c_str(), part).c_str());
    if (!stored || stored->Width() != 2 * entry.image->Width() || stored->Height() != frameHeight2x * frames ||
        !KitUndoFrameDeltas(*stored, frames))
    {
        delete stored;
        return false;
    }
    // Resized here, on this part's own thread, when the scale is not 2x.
    std::unique_ptr<KitBitmap> pixels(ToSize(stored, frames, whole.Width(), frameHeight * frames));
    if (!pixels)
        return false;
    for (int32_t y = 0; y < pixels->Height(); ++y)
        std::memcpy(whole.Row(firstFrame * frameHeight + y), pixels->Row(y),
                    static_cast<size_t>(whole.Width()) * sizeof(uint32_t));
    return true;
}

KitBitmap* IGraphics::LoadDoubleScaleBitmap(const EditorImage& entry)
{
    const int32_t width = entry.shown->Width();
    const int32_t height = entry.shown->Height();
    const int32_t parts = DoubleScalePartCount(entry.frames);
    if (parts == 1)
        return ToSize(LoadResourceBitmap(DoubleScaleResourceId(entry.resourceId),
                                         DoubleScaleImageName(entry.name.c_str()).c_str()),
                      entry.frames, width, height);

    // A value strip: its parts decoded side by side (the calling thread takes the first), each
    // turned back from differences into frames, brought to the scale's size and copied into its
    // place in the whole strip.
    std::unique_ptr<KitMemBitmap> whole(new KitMemBitmap(width, height));
    if (!whole->Pixels())
        return nullptr;
    std::atomic<bool> failed{false};
    auto decode = [this, &entry, &whole, &failed](int32_t part) noexcept
    {
        try
        {
            if (!DecodeDoubleScalePart(entry, part, *whole))
                failed = true;
        }
        catch (...)
        {
            failed = true; // nothing may escape a thread
        }
    };
    std::vector<std::thread> workers;
    for (int32_t part = 2; part <= parts; ++part)
    {
        try
        {
            workers.emplace_back(decode, part);
        }
        catch (...)
        {
            decode(part); // no thread to be had: decode it here
        }
    }
    decode(1);
    for (std::thread& worker : workers)
        worker.join();
    return failed ? nullptr : whole.release();
}

KitBitmap* IGraphics::LoadScaledBitmap(const EditorImage& entry)
{
    // The image drawn at twice the size, resized to the scale's frame size unless it is 2x
    // itself. Without one, the 1x image enlarged: softer, but the face stays whole.
    if (KitBitmap* scaled = LoadDoubleScaleBitmap(entry))
        return scaled;
    return ToSize(LoadResourceBitmap(entry.resourceId, entry.name.c_str()), entry.frames, entry.shown->Width(),
                  entry.shown->Height());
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
