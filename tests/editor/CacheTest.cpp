// The process-wide image and font caches: each image decoded once per process, each font made
// once per key, shared by every editor.
#include "BitmapCache.h"
#include "EditorTestSupport.h"
#include "FontCache.h"
#include "IBitmapControl.h"
#include "IGraphicsOffscreen.h"
#include "PixelSupport.h"
#include "PlatformGraphics.h"
#include "ProcessCache.h"
#include "kit/KitFont.h"
#include "kit/KitResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace
{
// Ignores both id and name, so every image it makes looks alike. Whether two strips share an image
// is therefore decided by the cache's key alone, never by what was loaded.
KitBitmap* Loader(int32_t, const char*)
{
    return MakeBitmap(4, 12, [](int32_t x, int32_t y) { return KitArgb(255, x, y, 0); });
}

// The two graphics objects act as two editors of one process. Each counts its own loads, so the
// counts show which editor decoded an image and which merely found it.
TEST(BitmapCache, EachImageIsLoadedOncePerProcessAndShared)
{
    // Without a readable header the size comes from a decode at once.
    TestPlugin plugin;
    RecordingGraphics first(&plugin);
    RecordingGraphics second(&plugin);
    first.loader = Loader;
    second.loader = Loader;
    // Counts are compared with a starting value because the cache outlives each test. For the same
    // reason each test takes ids of its own from kCacheIds upwards; reusing another test's id
    // would find that test's image and upset the load counts.
    const int32_t before = BitmapCacheCount();

    const BitmapStrip a = first.LoadBitmapStrip(kCacheIds, "strip.png", 3);
    // The frame count belongs to the strip, not to the cached image: this call asks for 6 frames
    // and gets 6, while sharing the image that the first call cut into 3.
    const BitmapStrip b = first.LoadBitmapStrip(kCacheIds, "another name.png", 6); // the name is no key
    const BitmapStrip c = second.LoadBitmapStrip(kCacheIds, "strip.png", 3);
    second.SetBackground(kCacheIds, "strip.png");
    // Four requests for one id, the background's included, cost a single load, made by whichever
    // editor asked first.
    EXPECT_EQ(first.loads, 1);
    EXPECT_EQ(second.loads, 0);
    EXPECT_EQ(BitmapCacheCount(), before + 1);
    ASSERT_NE(a.image, nullptr);
    EXPECT_NE(a.image->Pixels(), nullptr);
    EXPECT_EQ(b.image, a.image);
    EXPECT_EQ(c.image, a.image);
    EXPECT_EQ(a.width, 4);
    EXPECT_EQ(a.height, 12);
    EXPECT_EQ(a.frames, 3);
    EXPECT_EQ(b.frames, 6);

    // The background takes the whole image as one frame, at index 0, drawn by copy.
    ASSERT_EQ(second.ControlCount(), 1);
    const auto* background = static_cast<const IBitmapControl*>(second.ControlAt(0));
    EXPECT_EQ(background->Rect(), (ControlRect{0, 0, 4, 12}));
    EXPECT_EQ(background->Blend().method, kBlendCopy);
    EXPECT_EQ(background->ParamIndex(), -1);

    // A different id is a different image.
    const BitmapStrip d = second.LoadBitmapStrip(kCacheIds + 1, "strip.png", 1);
    // This is the second editor's first load of its own. The pixels equal those of the other
    // image, so only the id can have kept the two apart.
    EXPECT_EQ(second.loads, 1);
    EXPECT_NE(d.image, a.image);
}

TEST(BitmapCache, BackgroundGoesFirstWhateverWasAddedBefore)
{
    RecordingGraphics graphics(nullptr);
    graphics.loader = Loader;
    std::vector<std::string> log;
    // The 1 x 1 rectangle tells this control apart from the 4 x 12 background when the order is
    // checked below.
    graphics.AddControl(new RecordingControl(&log, "a", {0, 0, 1, 1}, -1));
    graphics.SetBackground(kCacheIds + 2, "bg.png");
    ASSERT_EQ(graphics.ControlCount(), 2);
    EXPECT_EQ(graphics.ControlAt(0)->Rect(), (ControlRect{0, 0, 4, 12}));
    EXPECT_EQ(graphics.ControlAt(1)->Rect(), (ControlRect{0, 0, 1, 1}));
    // A control put in at the front must be tied to its graphics object just as an appended one
    // is.
    EXPECT_EQ(graphics.ControlAt(0)->Graphics(), &graphics);
}

TEST(BitmapCache, AFailedLoadIsNotCachedAndIsTriedAgain)
{
    RecordingGraphics graphics(nullptr);
    const int32_t before = BitmapCacheCount();
    // No loader and no header size are set here, so the load fails and the strip comes back empty:
    // no image and a size of 0 x 0.
    const BitmapStrip missing = graphics.LoadBitmapStrip(kCacheIds + 3, "missing.png", 2);
    EXPECT_EQ(missing.image, nullptr);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.height, 0);
    graphics.LoadBitmapStrip(kCacheIds + 3, "missing.png", 2);
    // The counter counts attempts, not successes. A remembered failure would have left it at 1.
    EXPECT_EQ(graphics.loads, 2);
    EXPECT_EQ(BitmapCacheCount(), before);
}

// Every id from kCacheIds + 10 on has a 4 x 12 header.
bool HeaderSize(int32_t resourceId, const char*, int32_t& width, int32_t& height)
{
    // Ids below this bound have no readable header, so their size can only come from decoding the
    // image.
    if (resourceId < kCacheIds + 10)
        return false;
    width = 4;
    height = 12;
    return true;
}

uint32_t Colour(int32_t resourceId, int32_t x, int32_t y)
{
    // The id's low byte goes into one channel and the coordinates into two others, so a single
    // pixel tells which image was drawn and from which position.
    return KitArgb(255, resourceId & 0xFF, x, y);
}

KitBitmap* ColourLoader(int32_t resourceId, const char*)
{
    // The size has to match what HeaderSize reports; a bitmap of any other size is refused when it
    // is decoded.
    return MakeBitmap(4, 12, [resourceId](int32_t x, int32_t y) { return Colour(resourceId, x, y); });
}

TEST(BitmapCache, ImagesWithAHeaderAreLaidOutAtOnceAndDecodedByTheFirstPaint)
{
    const int32_t ids[] = {kCacheIds + 10, kCacheIds + 11, kCacheIds + 12};
    // Two counts are needed because an image enters the cache when it is laid out but counts as
    // decoded only once it has pixels.
    const int32_t cachedBefore = BitmapCacheCount();
    const int32_t decodedBefore = BitmapCacheDecodedCount();

    RecordingGraphics first(nullptr);
    first.sizer = HeaderSize;
    first.loader = ColourLoader;
    first.CreateDrawSurface();
    std::vector<BitmapStrip> strips;
    for (int32_t id : ids)
        strips.push_back(first.LoadBitmapStrip(id, "strip.png", 2));
    strips.push_back(first.LoadBitmapStrip(ids[0], "strip.png", 4)); // a second strip of one image
    // Only the strip of ids[1] gets a control. The first paint is still expected to decode all
    // three images, not just the one it draws.
    first.AddControl(new IBitmapControl(nullptr, 0, 0, -1, strips[1], DrawBlend{kBlendCopy, 1.0f}));

    EXPECT_EQ(first.loads, 0) << "laying out decodes nothing";
    // Four strips but three entries, since ids[0] was asked for twice.
    EXPECT_EQ(BitmapCacheCount(), cachedBefore + 3);
    EXPECT_EQ(BitmapCacheDecodedCount(), decodedBefore);
    for (const BitmapStrip& strip : strips)
    {
        ASSERT_NE(strip.image, nullptr);
        // The image object exists before its pixels do, so code that draws a strip must cope with
        // null pixels.
        EXPECT_EQ(strip.image->Pixels(), nullptr);
        EXPECT_EQ(strip.width, 4);
        EXPECT_EQ(strip.height, 12);
    }
    // One frame is 12 rows / 2 frames = 6 rows high.
    EXPECT_EQ(first.ControlAt(0)->Rect(), (ControlRect{0, 0, 4, 6}));

    ASSERT_TRUE(first.Paint({0, 0, 10, 10}));
    EXPECT_EQ(first.loads, 3) << "each image once, the shared one too";
    EXPECT_EQ(BitmapCacheDecodedCount(), decodedBefore + 3);
    // (3, 5) is the last pixel of the 4 x 6 frame, so a frame cut too small would show here.
    EXPECT_EQ(SurfacePixel(first, 3, 5), Colour(ids[1], 3, 5)) << "the first paint shows the pixels";
    first.Paint({0, 0, 10, 10});
    EXPECT_EQ(first.loads, 3);

    // Another editor finds everything decoded.
    RecordingGraphics second(nullptr);
    second.sizer = HeaderSize;
    second.loader = ColourLoader;
    // No control ever drew ids[2]; its pixels come from the first editor's paint alone.
    const BitmapStrip again = second.LoadBitmapStrip(ids[2], "strip.png", 2);
    EXPECT_EQ(again.image, strips[2].image);
    second.CreateDrawSurface();
    second.Paint({0, 0, 10, 10});
    EXPECT_EQ(second.loads, 0);
}

TEST(BitmapCache, AFailedDecodeDrawsNothingAndIsTriedAgainByTheNextWindow)
{
    // One image does not decode, the other decodes to a size its header did not promise; both
    // are refused until the loader mends.
    std::atomic<bool> broken = true;
    RecordingGraphics graphics(nullptr);
    graphics.sizer = HeaderSize;
    // Holds broken by reference, which works because broken is declared before graphics and so
    // outlives it.
    graphics.loader = [&broken](int32_t resourceId, const char* name) -> KitBitmap*
    {
        if (!broken)
            return ColourLoader(resourceId, name);
        if (resourceId == kCacheIds + 20)
            return nullptr;
        // One row more than the 12 the header promised. The strip was laid out from the header, so
        // a bitmap of another size cannot be used for it.
        return MakeBitmap(4, 13, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    };
    // Loading still succeeds here, because the header supplies the size; the failure shows only at
    // the first paint.
    const BitmapStrip failing = graphics.LoadBitmapStrip(kCacheIds + 20, "strip.png", 1);
    const BitmapStrip wrongSize = graphics.LoadBitmapStrip(kCacheIds + 21, "strip.png", 1);
    graphics.AddControl(new IBitmapControl(nullptr, 0, 0, -1, failing, DrawBlend{kBlendCopy, 1.0f}));
    graphics.AddControl(new IBitmapControl(nullptr, 4, 0, -1, wrongSize, DrawBlend{kBlendCopy, 1.0f}));
    graphics.CreateDrawSurface();
    // A known colour on the surface makes "nothing drawn" something the test can check.
    FillSurface(graphics, 0xFF102030u);

    graphics.Paint({0, 0, 10, 20});
    EXPECT_EQ(graphics.loads, 2);
    EXPECT_EQ(failing.image->Pixels(), nullptr);
    EXPECT_EQ(wrongSize.image->Pixels(), nullptr);
    EXPECT_EQ(SurfacePixel(graphics, 1, 1), 0xFF102030u) << "a failed image draws nothing";
    EXPECT_EQ(SurfacePixel(graphics, 5, 1), 0xFF102030u);

    // Painting the same window again does not retry.
    broken = false;
    graphics.Paint({0, 0, 10, 20});
    // The loader works by now, yet the count stays at 2: a failed image is tried once per window,
    // not on every paint, so a broken image does not cost a decode each time.
    EXPECT_EQ(graphics.loads, 2);

    int windowToken = 0;
    // Only the changed pointer matters; it is the address of an int, not a real window.
    graphics.window = &windowToken; // a new window
    graphics.Paint({0, 0, 10, 20});
    // Two failed attempts in the old window plus two good ones in the new.
    EXPECT_EQ(graphics.loads, 4);
    EXPECT_EQ(SurfacePixel(graphics, 1, 1), Colour(kCacheIds + 20, 1, 1));
    // The second control starts at x = 4, so surface column 5 shows image column 1.
    EXPECT_EQ(SurfacePixel(graphics, 5, 1), Colour(kCacheIds + 21, 1, 1));
}

// A value type that counts its destructions.
struct Counted
{
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() { ++*deaths; }
    int* deaths;
};

class CountedBitmap : public KitMemBitmap
{
public:
    CountedBitmap(int32_t w, int32_t h, int* deaths) : KitMemBitmap(w, h), deaths(deaths) {}
    // Overrides a virtual destructor, so a deletion through a base class pointer is counted too.
    ~CountedBitmap() override { ++*deaths; }
    int* deaths;
};

TEST(ProcessCache, TheFirstValueForAKeyWinsAndTheCacheDeletesEverythingAtTheEnd)
{
    int deaths = 0;
    {
        ProcessCache<int32_t, Counted> cache;
        EXPECT_EQ(cache.Find(1), nullptr);
        auto* first = new Counted(&deaths);
        EXPECT_EQ(cache.Add(1, first), first);
        // Add takes ownership even when it loses: the second object is deleted at once and the
        // caller gets the first. Callers must go on with the returned pointer, not the one they
        // passed in.
        EXPECT_EQ(cache.Add(1, new Counted(&deaths)), first) << "a racing second maker loses";
        EXPECT_EQ(deaths, 1);
        // Null is not stored, so a failed make leaves the key free and the next Add for 2 wins.
        EXPECT_EQ(cache.Add(2, nullptr), nullptr);
        auto* other = new Counted(&deaths);
        EXPECT_EQ(cache.Add(2, other), other);
        EXPECT_EQ(cache.Find(1), first);
        EXPECT_EQ(cache.Find(2), other);
        EXPECT_EQ(cache.Count(), 2);
        EXPECT_EQ(cache.CountIf([other](const Counted& value) { return &value == other; }), 1);
    }
    // One losing duplicate plus the two values the cache still held when it went out of scope.
    EXPECT_EQ(deaths, 3);

    // An image keeps the first decoded bitmap of its header's size and deletes the rest.
    deaths = 0;
    {
        CachedImage image(4, 12);
        EXPECT_FALSE(image.Publish(nullptr));
        EXPECT_FALSE(image.Publish(new CountedBitmap(4, 13, &deaths)));
        EXPECT_EQ(deaths, 1);
        auto* kept = new CountedBitmap(4, 12, &deaths);
        EXPECT_TRUE(image.Publish(kept));
        // True although this bitmap is deleted as a duplicate: the result says that the image has
        // pixels, not that these were kept.
        EXPECT_TRUE(image.Publish(new CountedBitmap(4, 12, &deaths)));
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(image.Pixels(), kept);
    }
    EXPECT_EQ(deaths, 3);
}

// Fonts come from the system; a system without any usable font cannot run these.
class FontCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextStyle probe;
        KitFont* font = CreateFontForStyle(probe);
        if (!font)
            GTEST_SKIP() << "no system font available";
        // A font from CreateFontForStyle belongs to the caller. Those from FontForStyle are shared
        // through the cache and must not be deleted here.
        delete font;
    }
};

TEST_F(FontCacheTest, OneFontPerKeySharedByEditorsAndIgnoringColourAndQuality)
{
    RecordingGraphics first(nullptr);
    RecordingGraphics second(nullptr);
    const int32_t before = FontCacheCount();

    TextStyle knobs;
    knobs.size = 31; // a size no other test uses, so the key is new to this process
    // Copied before knobs is looked up, so it carries no cachedFont and has to find the font by
    // its key.
    TextStyle recoloured = knobs;
    recoloured.color = {100, 230, 165, 18};
    recoloured.quality = 3;
    recoloured.align = 2;
    TextStyle larger = knobs;
    larger.size = 32;
    TextStyle bold = knobs;
    bold.style = 1;

    KitFont* font = first.FontForStyle(knobs);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(knobs.cachedFont, font);
    EXPECT_EQ(second.FontForStyle(recoloured), font);
    EXPECT_EQ(FontCacheCount(), before + 1);

    KitFont* largerFont = second.FontForStyle(larger);
    KitFont* boldFont = first.FontForStyle(bold);
    EXPECT_NE(largerFont, font);
    EXPECT_NE(boldFont, font);
    EXPECT_NE(boldFont, largerFont);
    // Three keys in all: size 31, size 32, and size 31 in bold.
    EXPECT_EQ(FontCacheCount(), before + 3);

    // A fresh copy of the first style finds the cached font again.
    TextStyle again;
    again.size = 31;
    EXPECT_EQ(first.FontForStyle(again), font);
    EXPECT_EQ(FontCacheCount(), before + 3);
}

TEST_F(FontCacheTest, StyledTextDrawsIntoTheSurface)
{
    RecordingGraphics graphics(nullptr, 60, 20);
    graphics.CreateDrawSurface();
    graphics.Paint({0, 0, 60, 20}); // text, like bitmaps, goes into the paint's rectangle
    FillSurface(graphics, 0xFF000000u);
    TextStyle style;
    style.size = 14;
    style.color = {255, 255, 255, 255};
    ASSERT_TRUE(graphics.DrawStyledText(style, "888", {0, 0, 60, 20}));
    uint32_t brightest = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x)
            brightest = std::max(brightest, KitRedOf(SurfacePixel(graphics, x, y)));
    // Half of full brightness leaves room for smoothed glyph edges that never reach pure white.
    EXPECT_GT(brightest, 128u);
    // Empty and null text count as success with nothing to draw, not as an error.
    EXPECT_TRUE(graphics.DrawStyledText(style, "", {0, 0, 60, 20}));
    EXPECT_TRUE(graphics.DrawStyledText(style, nullptr, {0, 0, 60, 20}));
}

// A 2 x 1 RGBA image: an opaque red pixel and a half-transparent blue one.
const unsigned char kTinyPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                  0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                                  0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
                                  0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                                  0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00,
                                  0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(OffscreenGraphics, LoadsEmbeddedPngsByExtensionAndOpensNoWindow)
{
#ifndef _WIN32
    KitRegisterEmbeddedResource(kOffscreenIds, kTinyPng, sizeof kTinyPng);
    IGraphicsOffscreen graphics(nullptr, 10, 10, 25);
    EXPECT_EQ(graphics.OpenWindow(nullptr), nullptr);

    // The extension is compared without regard to case, and only the part after the last dot
    // counts.
    const char* accepted[] = {"resources/img/tiny.png", "TINY.PNG", "a.b.Png"};
    for (const char* name : accepted)
    {
        KitBitmap* bitmap = graphics.LoadResourceBitmap(kOffscreenIds, name);
        ASSERT_NE(bitmap, nullptr) << name;
        EXPECT_EQ(bitmap->Width(), 2);
        EXPECT_EQ(bitmap->Row(0)[0], 0xFFFF0000u);
        // The blue stays at 0xFF under an alpha of 0x80, so the loader returns colours that are
        // not multiplied by alpha; multiplied, it would be about 0x80.
        EXPECT_EQ(bitmap->Row(0)[1], 0x800000FFu);
        delete bitmap;
    }
    // The id is registered, so each refusal is due to the name alone: another extension, none, a
    // longer one, no dot, or no name at all.
    const char* refused[] = {"tiny.bmp", "tiny", "tiny.pngx", "png", nullptr};
    for (const char* name : refused)
        EXPECT_EQ(graphics.LoadResourceBitmap(kOffscreenIds, name), nullptr) << (name ? name : "(null)");
    // The reverse case: an acceptable name with an id that nothing was registered under.
    EXPECT_EQ(graphics.LoadResourceBitmap(kOffscreenIds + 1, "absent.png"), nullptr);

    IGraphics* platform = CreatePlatformGraphics(nullptr, 326, 518, 25);
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->EditorWidth(), 326);
    EXPECT_EQ(platform->EditorHeight(), 518);
    EXPECT_EQ(platform->FrameRate(), 25);
    EXPECT_EQ(platform->OpenWindow(nullptr), nullptr);
    delete platform;
#else
    GTEST_SKIP() << "Windows builds use the window layer's editor";
#endif
}
} // namespace
