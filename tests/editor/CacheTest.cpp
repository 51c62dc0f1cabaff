// The process-wide image and font caches: each image decoded once per process, each font made
// once per key, shared by every editor.
#include "BitmapCache.h"
#include "EditorTestSupport.h"
#include "FontCache.h"
#include "IBitmapControl.h"
#include "IGraphicsOffscreen.h"
#include "PixelSupport.h"
#include "PlatformGraphics.h"
#include "kit/KitFont.h"
#include "kit/KitResources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
KitBitmap* Loader(int32_t, const char*)
{
    return MakeBitmap(4, 12, [](int32_t x, int32_t y) { return KitArgb(255, x, y, 0); });
}

TEST(BitmapCache, EachImageIsLoadedOncePerProcessAndShared)
{
    TestPlugin plugin;
    RecordingGraphics first(&plugin);
    RecordingGraphics second(&plugin);
    first.loader = Loader;
    second.loader = Loader;
    const int32_t before = BitmapCacheCount();

    const BitmapStrip a = first.LoadBitmapStrip(kCacheIds, "strip.png", 3);
    const BitmapStrip b = first.LoadBitmapStrip(kCacheIds, "another name.png", 6); // the name is no key
    const BitmapStrip c = second.LoadBitmapStrip(kCacheIds, "strip.png", 3);
    second.SetBackground(kCacheIds, "strip.png");
    EXPECT_EQ(first.loads, 1);
    EXPECT_EQ(second.loads, 0);
    EXPECT_EQ(BitmapCacheCount(), before + 1);
    ASSERT_NE(a.bitmap, nullptr);
    EXPECT_EQ(b.bitmap, a.bitmap);
    EXPECT_EQ(c.bitmap, a.bitmap);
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
    EXPECT_EQ(second.loads, 1);
    EXPECT_NE(d.bitmap, a.bitmap);
}

TEST(BitmapCache, BackgroundGoesFirstWhateverWasAddedBefore)
{
    RecordingGraphics graphics(nullptr);
    graphics.loader = Loader;
    std::vector<std::string> log;
    graphics.AddControl(new RecordingControl(&log, "a", {0, 0, 1, 1}, -1));
    graphics.SetBackground(kCacheIds + 2, "bg.png");
    ASSERT_EQ(graphics.ControlCount(), 2);
    EXPECT_EQ(graphics.ControlAt(0)->Rect(), (ControlRect{0, 0, 4, 12}));
    EXPECT_EQ(graphics.ControlAt(1)->Rect(), (ControlRect{0, 0, 1, 1}));
    EXPECT_EQ(graphics.ControlAt(0)->Graphics(), &graphics);
}

TEST(BitmapCache, AFailedLoadIsNotCachedAndIsTriedAgain)
{
    RecordingGraphics graphics(nullptr);
    const int32_t before = BitmapCacheCount();
    const BitmapStrip missing = graphics.LoadBitmapStrip(kCacheIds + 3, "missing.png", 2);
    EXPECT_EQ(missing.bitmap, nullptr);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.height, 0);
    graphics.LoadBitmapStrip(kCacheIds + 3, "missing.png", 2);
    EXPECT_EQ(graphics.loads, 2);
    EXPECT_EQ(BitmapCacheCount(), before);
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
    FillSurface(graphics, 0xFF000000u);
    TextStyle style;
    style.size = 14;
    style.color = {255, 255, 255, 255};
    ASSERT_TRUE(graphics.DrawStyledText(style, "888", {0, 0, 60, 20}));
    uint32_t brightest = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x)
            brightest = std::max(brightest, KitRedOf(SurfacePixel(graphics, x, y)));
    EXPECT_GT(brightest, 128u);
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

    const char* accepted[] = {"resources/img/tiny.png", "TINY.PNG", "a.b.Png"};
    for (const char* name : accepted)
    {
        KitBitmap* bitmap = graphics.LoadResourceBitmap(kOffscreenIds, name);
        ASSERT_NE(bitmap, nullptr) << name;
        EXPECT_EQ(bitmap->Width(), 2);
        EXPECT_EQ(bitmap->Row(0)[0], 0xFFFF0000u);
        EXPECT_EQ(bitmap->Row(0)[1], 0x800000FFu);
        delete bitmap;
    }
    const char* refused[] = {"tiny.bmp", "tiny", "tiny.pngx", "png", nullptr};
    for (const char* name : refused)
        EXPECT_EQ(graphics.LoadResourceBitmap(kOffscreenIds, name), nullptr) << (name ? name : "(null)");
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
