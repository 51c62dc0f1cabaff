// Image loading of the core: strips laid out at construction from the sizes the image table gives
// (else from the images' headers), pixels decoded by the first paint of a window.
#include "BitmapCache.h"
#include "IControl.h"
#include "IGraphics.h"
#include "ITextControl.h"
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

BitmapStrip IGraphics::LoadBitmapStrip(const ImageSet& set)
{
    return LoadStrip(set, nullptr);
}

BitmapStrip IGraphics::LoadBitmapStrip(int32_t resourceId, const char* name, int32_t frames)
{
    const ImagePart part{resourceId, name ? name : "", frames};
    ImageSet set;
    set.frames = frames;
    set.single = {&part, 1, false};
    // The entry keeps its own copy of the part and the name; `set` points into this frame only.
    return LoadStrip(set, part.name);
}

BitmapStrip IGraphics::LoadStrip(const ImageSet& set, const char* ownName)
{
    BitmapStrip strip;
    strip.frames = set.frames;
    if (set.single.partCount <= 0 || !set.single.parts)
        return strip;
    // Find and add are separate steps, each under the cache's lock only: two editors caching the
    // same image at once both read its size, and the first to add it wins.
    const int32_t key = set.single.parts[0].resourceId;
    CachedImage* image = BitmapCacheFind(key);
    if (!image)
        image = CacheImage(set);
    if (image)
        RememberImage(image, set, ownName);
    strip.image = image;
    strip.width = image ? image->Width() : 0;
    strip.height = image ? image->Height() : 0;
    return strip;
}

CachedImage* IGraphics::CacheImage(const ImageSet& set)
{
    // The strip's size from the image table, else from its first part's header: frames of that
    // part's size, as many as the whole strip has. Known sizes keep an editor's construction
    // (which every instance a host makes pays, window or not) from touching the stored files.
    const ImagePart& first = set.single.parts[0];
    const int32_t frames = std::max(set.frames, 1);
    if (set.frameWidth > 0 && set.frameHeight > 0)
        return BitmapCacheAdd(new CachedImage(set.frameWidth, set.frameHeight * frames), first.resourceId);
    int32_t width = 0;
    int32_t height = 0;
    if (ReadResourceBitmapSize(first.resourceId, first.name, width, height))
    {
        const int32_t partFrames = std::max(first.frames, 1);
        return BitmapCacheAdd(new CachedImage(width, height / partFrames * frames), first.resourceId);
    }

    // Without a header to read, the size comes from the pixels. An image that does not load
    // is not cached, so the next editor tries again.
    if (set.single.partCount != 1 || set.single.frameDeltas)
        return nullptr;
    KitBitmap* bitmap = LoadResourceBitmap(first.resourceId, first.name);
    if (!bitmap)
        return nullptr;
    auto* image = new CachedImage(bitmap->Width(), bitmap->Height());
    image->Publish(bitmap);
    return BitmapCacheAdd(image, first.resourceId);
}

void IGraphics::RememberImage(CachedImage* image, const ImageSet& set, const char* ownName)
{
    for (int32_t i = 0; i < images.Count(); ++i)
        if (images.Get(i)->image == image)
            return;
    auto* entry = new EditorImage{image, set, image, ImagePart{}, std::string()};
    entry->set.frames = std::max(set.frames, 1);
    if (ownName)
    {
        entry->ownName = ownName;
        entry->ownPart = set.single.parts[0];
        entry->ownPart.name = entry->ownName.c_str();
        entry->set.single = {&entry->ownPart, 1, false};
        entry->set.twice = {};
    }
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
        const int32_t frames = entry->set.frames;
        const int32_t frameWidth = ScaleLength(entry->image->Width(), scale);
        const int32_t frameHeight = ScaleLength(entry->image->Height() / frames, scale);
        const int32_t key = ScaledImageKey(entry->set.single.parts[0].resourceId, scale);
        CachedImage* shown = BitmapCacheFind(key);
        if (!shown)
            shown = BitmapCacheAdd(new CachedImage(frameWidth, frameHeight * frames), key);
        entry->shown = shown;
    }
}

namespace
{
// Runs job(0) .. job(count - 1) side by side, job(0) on the calling thread; true when every job
// returned true. A job that throws counts as failed: nothing may escape a thread.
template <class Job> bool RunSideBySide(int32_t count, const Job& job)
{
    std::atomic<bool> failed{false};
    auto run = [&job, &failed](int32_t index) noexcept
    {
        try
        {
            if (!job(index))
                failed = true;
        }
        catch (...)
        {
            failed = true;
        }
    };
    std::vector<std::thread> workers;
    for (int32_t index = 1; index < count; ++index)
    {
        try
        {
            workers.emplace_back(run, index);
        }
        catch (...)
        {
            run(index); // no thread to be had: run it here
        }
    }
    run(0);
    for (std::thread& worker : workers)
        worker.join();
    return !failed;
}

} // namespace

KitBitmap* IGraphics::LoadForm(const EditorImage& entry, const ImageForm& form, int32_t storedScale,
                               int32_t width, int32_t height)
{
    if (form.partCount <= 0 || !form.parts)
        return nullptr;
    const int32_t frames = entry.set.frames;
    const int32_t storedWidth = storedScale * entry.image->Width();
    const int32_t storedFrameHeight = storedScale * (entry.image->Height() / frames);
    const bool resize = width != storedWidth || height != storedFrameHeight * frames;

    // A picture in one resource is used as it is loaded, or resized as a whole.
    if (form.partCount == 1 && !form.frameDeltas)
    {
        KitBitmap* loaded = LoadResourceBitmap(form.parts[0].resourceId, form.parts[0].name);
        if (!loaded || !resize)
            return loaded;
        KitBitmap* resized = KitResampleFrames(*loaded, frames, width, height / frames);
        delete loaded;
        return resized;
    }

    // Parts decoded side by side, each kept as it is decoded.
    std::vector<int32_t> firstFrames;
    std::vector<int32_t> partFrames;
    int32_t frameCount = 0;
    for (int32_t part = 0; part < form.partCount; ++part)
    {
        firstFrames.push_back(frameCount);
        partFrames.push_back(form.parts[part].frames);
        frameCount += form.parts[part].frames;
    }
    if (frameCount != frames)
        return nullptr;
    std::vector<std::unique_ptr<KitBitmap>> decoded(static_cast<size_t>(form.partCount));
    const auto decodePart = [&](int32_t part)
    {
        const ImagePart& p = form.parts[part];
        decoded[part].reset(LoadResourceBitmap(p.resourceId, p.name));
        return decoded[part] && decoded[part]->Width() == storedWidth &&
               decoded[part]->Height() == storedFrameHeight * p.frames;
    };
    if (!RunSideBySide(form.partCount, decodePart))
        return nullptr;

    // The differences added up across the parts, each thread taking a band of rows through every
    // frame (a row depends on the same row of the frame above alone).
    if (form.frameDeltas)
    {
        std::vector<KitBitmap*> parts;
        for (const auto& part : decoded)
            parts.push_back(part.get());
        const int32_t bands = form.partCount;
        const auto undoBand = [&](int32_t band)
        {
            return KitUndoFrameDeltas(parts.data(), partFrames.data(), form.partCount,
                                      storedFrameHeight * band / bands,
                                      storedFrameHeight * (band + 1) / bands);
        };
        if (!RunSideBySide(bands, undoBand))
            return nullptr;
    }

    // Each part brought to the scale's frame size (no frame borrows a row of its neighbour) and
    // put in its place in the whole strip, side by side.
    std::unique_ptr<KitMemBitmap> whole(new KitMemBitmap(width, height));
    if (!whole->Pixels())
        return nullptr;
    const int32_t frameHeight = height / frames;
    const auto placePart = [&](int32_t part)
    {
        std::unique_ptr<KitBitmap> resized;
        const KitBitmap* pixels = decoded[part].get();
        if (resize)
        {
            resized.reset(KitResampleFrames(*pixels, partFrames[part], width, frameHeight));
            if (!resized)
                return false;
            pixels = resized.get();
        }
        for (int32_t y = 0; y < pixels->Height(); ++y)
            std::memcpy(whole->Row(firstFrames[part] * frameHeight + y), pixels->Row(y),
                        static_cast<size_t>(width) * sizeof(uint32_t));
        return true;
    };
    return RunSideBySide(form.partCount, placePart) ? whole.release() : nullptr;
}

void IGraphics::DecodeImage(const EditorImage& entry)
{
    // Runs on a thread of its own: nothing may escape it. A failure leaves the image without
    // pixels, to be tried again by the next window.
    try
    {
        CachedImage* target = entry.shown;
        const int32_t width = target->Width();
        const int32_t height = target->Height();
        if (target == entry.image)
        {
            target->Publish(LoadForm(entry, entry.set.single, 1, width, height));
            return;
        }
        // The image drawn at twice the size, resized to the scale's frame size unless it is 2x
        // itself. Without one, the 1x image enlarged: softer, but the face stays whole.
        KitBitmap* scaled = LoadForm(entry, entry.set.twice, 2, width, height);
        if (!scaled)
            scaled = LoadForm(entry, entry.set.single, 1, width, height);
        target->Publish(scaled);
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
