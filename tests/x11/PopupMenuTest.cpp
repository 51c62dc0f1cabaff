// The X11 popup menu of value entry, on the layer itself: a parameter with three texts, the menu
// opened below a caption, and a second connection that plays the user (the menu is modal, so
// the input must come from another thread while the test's thread waits inside it).
#include "IEffectBase.h"
#include "IGraphicsX11.h"
#include "ITextControl.h"
#include "PngArtifact.h"
#include "TestDescription.h"
#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
// One parameter, "Mode": two states and a third text, so its menu has three items.
class MenuPlugin : public IEffectBase
{
public:
    MenuPlugin() : IEffectBase(TestDescription(1, "1-1 2-2", 1, "Menu test"))
    {
        ParamAt(0)->DefineBool("Mode", false, "");
        ParamAt(0)->AddDisplayText(2, "auto");
    }
};

// Plays the user on a connection of its own after the menu had time to appear.
class User
{
public:
    explicit User(std::function<void(Display*)> act)
        : thread(
              [act]
              {
                  std::this_thread::sleep_for(std::chrono::milliseconds(300));
                  Display* display = XOpenDisplay(nullptr);
                  if (!display)
                      return;
                  act(display);
                  XSync(display, False);
                  XCloseDisplay(display);
              })
    {
    }
    ~User() { thread.join(); }

private:
    std::thread thread;
};

void Key(Display* display, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

void ClickAt(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

class PopupMenuX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestXServerRunning()) << "Xvfb did not start";
        graphics = new IGraphicsX11(&plugin, 326, 518, 25);
        caption = new ICaptionControl(&plugin, kCaptionRect, 0, TextStyle{});
        graphics->AddControl(caption);
        plugin.AttachEditor(graphics); // the plug-in owns it from here
        ASSERT_NE(host.Connection(), nullptr);
        ASSERT_NE(graphics->OpenWindow(host.ParentPointer()), nullptr);
        for (int i = 0; i < 10; ++i)
        {
            graphics->IdleWindow();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void TearDown() override { graphics->CloseWindow(); }

    void Prompt() { graphics->PromptParameterInput(caption, plugin.ParamAt(0), &kCaptionRect); }

    // Where the menu's item `index` lies on the screen: below the rectangle, 20 pixels an item
    // (and a one-pixel border) at 1x, `scale` times that otherwise.
    void ItemOnScreen(int32_t index, int& x, int& y, double scale = 1.0,
                      ControlRect below = {150, 120, 230, 140})
    {
        Window child = 0;
        const auto editor = static_cast<Window>(reinterpret_cast<uintptr_t>(graphics->WindowHandle()));
        const int32_t itemHeight = static_cast<int32_t>(20 * scale);
        XTranslateCoordinates(
            host.Connection(), editor, DefaultRootWindow(host.Connection()), below.left + 30,
            below.bottom + static_cast<int32_t>(scale) + index * itemHeight + itemHeight / 2, &x, &y, &child);
    }

    // Three items, "off" (checked), "on" and "auto".
    static void AddItems(PopupMenu& menu)
    {
        for (const char* text : {"off", "on", "auto"})
        {
            auto* item = new PopupMenuItem;
            item->text.SetText(text, 32);
            if (menu.items.Count() == 0)
                item->flags = kPopupItemChecked;
            menu.items.Add(item);
        }
    }

    // The screen around the menu below `below`, kept as an artifact.
    void Shoot(Display* display, const ControlRect& below, int32_t w, int32_t h, const char* file)
    {
        int x = 0, y = 0;
        Window child = 0;
        const auto editor = static_cast<Window>(reinterpret_cast<uintptr_t>(graphics->WindowHandle()));
        XTranslateCoordinates(display, editor, DefaultRootWindow(display), below.left - 10, below.top, &x, &y,
                              &child);
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, w, h, AllPlanes, ZPixmap);
        if (!image)
            return;
        KitMemBitmap shot(w, h);
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                shot.Row(r)[c] = static_cast<uint32_t>(XGetPixel(image, c, r) & 0xFFFFFF) | 0xFF000000u;
        XDestroyImage(image);
        WritePngArtifact(shot, ArtifactPath(file));
    }

    const ControlRect kCaptionRect = {150, 120, 230, 140};
    MenuPlugin plugin;
    IGraphicsX11* graphics = nullptr;
    ICaptionControl* caption = nullptr;
    TestHost host;
};

TEST_F(PopupMenuX11, KeyboardChoosesTheThirdItem)
{
    PopupMenu menu;
    AddItems(menu);
    PopupMenu* result = nullptr;
    {
        User user(
            [&](Display* display)
            {
                Key(display, XK_Down); // highlights the first item
                Key(display, XK_Down);
                Key(display, XK_Down);
                // The menu as it shows, kept as an artifact.
                int x = 0, y = 0;
                ItemOnScreen(0, x, y);
                XImage* image = XGetImage(display, DefaultRootWindow(display), x - 40, y - 20, 160, 90,
                                          AllPlanes, ZPixmap);
                if (image)
                {
                    KitMemBitmap shot(160, 90);
                    for (int32_t r = 0; r < 90; ++r)
                        for (int32_t c = 0; c < 160; ++c)
                            shot.Row(r)[c] =
                                static_cast<uint32_t>(XGetPixel(image, c, r) & 0xFFFFFF) | 0xFF000000u;
                    XDestroyImage(image);
                    WritePngArtifact(shot, ArtifactPath("popup-menu.png"));
                }
                Key(display, XK_Return);
            });
        result = graphics->ShowPopupMenu(&menu, kCaptionRect);
    }
    EXPECT_EQ(result, &menu);
    EXPECT_EQ(menu.chosenIndex, 2);
}

// The menu is part of the face: at 2x its items are twice as tall (and its text twice as large),
// so a click where the second item lies at 2x chooses it. At 1x that point is below the menu.
TEST_F(PopupMenuX11, AtTwiceTheSizeTheMenuIsDrawnTwiceAsLarge)
{
    graphics->SetUserScale(2.0);
    for (int i = 0; i < 10; ++i)
    {
        graphics->IdleWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const ControlRect below = {300, 240, 460, 280}; // the caption's place at 2x
    PopupMenu menu;
    AddItems(menu);
    PopupMenu* result = nullptr;
    {
        User user(
            [&](Display* display)
            {
                Key(display, XK_Down);
                Shoot(display, below, 240, 170, "popup-menu-2x.png");
                int x = 0, y = 0;
                ItemOnScreen(1, x, y, 2.0, below);
                ClickAt(display, x, y);
            });
        result = graphics->ShowPopupMenu(&menu, below);
    }
    EXPECT_EQ(result, &menu);
    EXPECT_EQ(menu.chosenIndex, 1);
}

// Through the core's value entry, as a readout of a listed parameter opens it.
TEST_F(PopupMenuX11, ReleaseOverAnItemChoosesItAndEscapeOrAPressOutsideDismisses)
{
    {
        User user(
            [&](Display* display)
            {
                int x = 0, y = 0;
                ItemOnScreen(1, x, y);
                ClickAt(display, x, y);
            });
        Prompt();
    }
    EXPECT_EQ(plugin.ParamAt(0)->Value(), 1.0) << "on";

    {
        User user([&](Display* display) { Key(display, XK_Escape); });
        Prompt();
    }
    EXPECT_EQ(plugin.ParamAt(0)->Value(), 1.0);
    {
        User user([&](Display* display) { ClickAt(display, 5, 5); });
        Prompt();
    }
    EXPECT_EQ(plugin.ParamAt(0)->Value(), 1.0);
}
} // namespace
