// Two editors of two plug-in instances painting on two threads at once, as two hosts' windows (or
// one host idling its editors from several threads) do. Their text styles differ only in colour,
// so the process-wide font cache hands both the same font: each must still draw in its own
// colour, and under ThreadSanitizer (preset linux-tsan) the run must stay silent.
#include "IEffectBase.h"
#include "IGraphicsOffscreen.h"
#include "ITextControl.h"
#include "TestDescription.h"
#include "kit/KitSysBitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace
{
class TextPlugin : public IEffectBase
{
public:
    TextPlugin() : IEffectBase(TestDescription(1, "1-1 2-2", 1, "Text test"))
    {
        ParamAt(0)->DefineDouble("Level", 0.0, 0.0, 1.0, 0.01, "", 1.0);
    }
};

constexpr ControlRect kTextRect = {0, 0, 240, 40};

// One instance with an editor whose only control is a line of text in colour.
struct TextEditor
{
    explicit TextEditor(RgbaColor color)
    {
        graphics = new IGraphicsOffscreen(&plugin, kTextRect.right, kTextRect.bottom, 25);
        TextStyle style;
        style.size = 20;
        style.color = color;
        style.align = 0;
        text = new ITextControl(&plugin, kTextRect, style, "Gravlen 0123456789");
        graphics->AddControl(text);
        plugin.AttachEditor(graphics); // the plug-in owns it from here
    }

    TextPlugin plugin;
    IGraphicsOffscreen* graphics = nullptr;
    ITextControl* text = nullptr;
};

struct Ink
{
    int64_t own = 0;     // pixels with some of the editor's own colour
    int64_t foreign = 0; // pixels with a channel the editor's colour does not have
};

// The surface starts transparent black and only text is drawn on it: every pixel's red, green and
// blue come from text colours alone.
Ink InkOf(const KitBitmap& surface, bool red)
{
    Ink ink;
    for (int32_t y = 0; y < surface.Height(); ++y)
        for (int32_t x = 0; x < surface.Width(); ++x)
        {
            const uint32_t p = surface.Row(y)[x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ink.own += red ? r > 0 : b > 0;
            ink.foreign += g > 0 || (red ? b > 0 : r > 0);
        }
    return ink;
}

TEST(SharedFont, TwoEditorsOnTwoThreadsEachDrawTheirTextInTheirOwnColour)
{
    TextEditor redEditor(RgbaColor{255, 255, 0, 0});
    TextEditor blueEditor(RgbaColor{255, 0, 0, 255});
    ASSERT_NE(redEditor.graphics->FontForStyle(redEditor.text->Style()), nullptr) << "no font";
    ASSERT_EQ(redEditor.graphics->FontForStyle(redEditor.text->Style()),
              blueEditor.graphics->FontForStyle(blueEditor.text->Style()))
        << "the two styles share one font";

    std::atomic<bool> go{false};
    const auto paintFor = [&go](TextEditor& editor, bool red, int64_t& paints, Ink& ink)
    {
        while (!go.load())
            std::this_thread::yield();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (std::chrono::steady_clock::now() < until || paints < 20)
        {
            editor.text->MarkDirty(false);
            editor.graphics->Paint(kTextRect);
            ++paints;
            const Ink now = InkOf(*editor.graphics->DrawSurface(), red);
            ink.own = now.own;
            ink.foreign += now.foreign;
        }
    };
    int64_t redPaints = 0, bluePaints = 0;
    Ink redInk, blueInk;
    std::thread redThread(paintFor, std::ref(redEditor), true, std::ref(redPaints), std::ref(redInk));
    std::thread blueThread(paintFor, std::ref(blueEditor), false, std::ref(bluePaints), std::ref(blueInk));
    go.store(true);
    redThread.join();
    blueThread.join();
    std::printf("%lld and %lld paints\n", static_cast<long long>(redPaints),
                static_cast<long long>(bluePaints));

    EXPECT_GT(redInk.own, 50) << "red text drawn";
    EXPECT_GT(blueInk.own, 50) << "blue text drawn";
    EXPECT_EQ(redInk.foreign, 0) << "pixels of another colour in the red editor, over " << redPaints
                                 << " paints";
    EXPECT_EQ(blueInk.foreign, 0) << "pixels of another colour in the blue editor, over " << bluePaints
                                  << " paints";
}
} // namespace
