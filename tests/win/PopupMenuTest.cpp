// Value entry from a list: the modal popup menu, driven by keys posted from a thread timer
// inside the menu's own loop, and guarded by a watchdog so a stuck menu cannot hang the run.
#include "WinTestSupport.h"

#include "IControl.h"
#include "IEffectParam.h"

#include <gtest/gtest.h>

namespace
{
// The thread timer's script: keys to post to the menu's owner, or "close the menu".
HWND menuOwner = nullptr;
std::vector<WPARAM> menuKeys;
bool menuEnd = false;
bool menuSeen = false;
int menuHeight = 0;             // of the menu's window, as the user saw it
const char* menuShot = nullptr; // when set, the menu's picture is kept under this name

void CALLBACK DriveMenu(HWND, UINT, UINT_PTR timerId, DWORD)
{
    KillTimer(nullptr, timerId);
    // The timer only fires inside TrackPopupMenu's loop once the menu is up.
    HWND shown = FindWindowA("#32768", nullptr);
    menuSeen = shown != nullptr;
    RECT r = {};
    menuHeight = shown && GetWindowRect(shown, &r) ? r.bottom - r.top : 0;
    if (shown && menuShot)
        WriteScreenshotPng(CaptureWindow(shown, false), menuShot);
    if (menuEnd)
    {
        EndMenu();
        return;
    }
    for (WPARAM key : menuKeys)
    {
        PostMessageA(menuOwner, WM_KEYDOWN, key, 1);
        PostMessageA(menuOwner, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    }
}

class PopupMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = static_cast<HWND>(editor.graphics->OpenWindow(host.Handle()));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !editor.Control(kKnob)->IsDirty(); }, 2000));
        SetForegroundWindow(host.Handle());
        editor.plugin->calls.clear();
        menuOwner = window;
        menuSeen = false;
    }

    void Script(std::vector<WPARAM> keys, bool end)
    {
        menuKeys = std::move(keys);
        menuEnd = end;
        SetTimer(nullptr, 0, 150, DriveMenu);
    }

    static PopupMenu* MakeMenu(std::initializer_list<const char*> texts, int32_t checked)
    {
        auto* menu = new PopupMenu;
        int32_t i = 0;
        for (const char* text : texts)
        {
            auto* item = new PopupMenuItem;
            item->text.SetText(text, 32);
            if (i++ == checked)
                item->flags = kPopupItemChecked;
            menu->items.Add(item);
        }
        return menu;
    }

    HostWindow host;
    TestEditor editor;
    HWND window = nullptr;
};

TEST_F(PopupMenuTest, ChoosingTheThirdItemGivesIndexTwo)
{
    std::unique_ptr<PopupMenu> menu(MakeMenu({"off", "on", "auto"}, 0));
    Script({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, false);
    MenuWatchdog watchdog(window, 5000);
    PopupMenu* result = editor.graphics->ShowPopupMenu(menu.get(), {150, 120, 230, 140});
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_TRUE(menuSeen);
    ASSERT_EQ(result, menu.get());
    EXPECT_EQ(menu->chosenIndex, 2);
    MSG leftover;
    EXPECT_FALSE(PeekMessageA(&leftover, window, WM_COMMAND, WM_COMMAND, PM_NOREMOVE))
        << "the command was taken";
}

// The menu is part of the face: at 2x its items are twice as tall as at 1x (owner-drawn in the
// editor's font at its scale, not the system's size), and choosing works the same.
TEST_F(PopupMenuTest, AtTwiceTheSizeTheItemsAreTwiceAsTall)
{
    int heights[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
    {
        editor.graphics->SetUserScale(i == 0 ? 1.0 : 2.0);
        menuShot = i == 0 ? "popup-menu-1x.png" : "popup-menu-2x.png";
        std::unique_ptr<PopupMenu> menu(MakeMenu({"off", "on", "auto"}, 0));
        Script({VK_DOWN, VK_DOWN, VK_RETURN}, false);
        MenuWatchdog watchdog(window, 5000);
        EXPECT_EQ(editor.graphics->ShowPopupMenu(menu.get(), {150, 120, 230, 140}), menu.get());
        EXPECT_FALSE(watchdog.Fired());
        EXPECT_EQ(menu->chosenIndex, 1);
        heights[i] = menuHeight;
    }
    menuShot = nullptr;
    EXPECT_GE(heights[0], 3 * 20);
    EXPECT_LT(heights[0], 3 * 40);
    EXPECT_GE(heights[1], 3 * 40);
}

TEST_F(PopupMenuTest, ChoosingTheFirstItemIsAChoiceToo)
{
    std::unique_ptr<PopupMenu> menu(MakeMenu({"off", "on", "auto"}, 2));
    Script({VK_DOWN, VK_RETURN}, false);
    MenuWatchdog watchdog(window, 5000);
    EXPECT_EQ(editor.graphics->ShowPopupMenu(menu.get(), {150, 120, 230, 140}), menu.get());
    EXPECT_EQ(menu->chosenIndex, 0);
}

TEST_F(PopupMenuTest, DismissingGivesNoneAndRepaintsTheEditor)
{
    std::unique_ptr<PopupMenu> menu(MakeMenu({"off", "on", "auto"}, 1));
    ValidateRect(window, nullptr);
    Script({}, true);
    MenuWatchdog watchdog(window, 5000);
    EXPECT_EQ(editor.graphics->ShowPopupMenu(menu.get(), {150, 120, 230, 140}), nullptr);
    EXPECT_TRUE(menuSeen);
    EXPECT_EQ(menu->chosenIndex, -1);
    RECT update = {};
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.top, 0);
    EXPECT_EQ(update.right, kEditorWidth);
    EXPECT_EQ(update.bottom, kEditorHeight);
    // The repaint comes with the next paint message.
    PumpFor(100);
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
}

TEST_F(PopupMenuTest, WatchdogEndsAMenuNobodyCloses)
{
    std::unique_ptr<PopupMenu> menu(MakeMenu({"a", "b"}, -1));
    MenuWatchdog watchdog(window, 300);
    EXPECT_EQ(editor.graphics->ShowPopupMenu(menu.get(), {0, 0, 10, 10}), nullptr);
    EXPECT_TRUE(watchdog.Fired());
}

TEST_F(PopupMenuTest, DoubleClickOnAListParameterChoosesThroughTheMenu)
{
    Script({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, false);
    MenuWatchdog watchdog(window, 5000);
    // A press on the readout first: the menu releases the capture it took.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(190, 130));
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(190, 130));
    EXPECT_TRUE(menuSeen);
    EXPECT_EQ(editor.graphics->CaptureIndex(), -1);
    // "auto" is 2, beyond the two-state range: the value lands on its maximum.
    EXPECT_EQ(editor.Control(kModeText)->Value(), 1.0);
    EXPECT_EQ(editor.plugin->ParamAt(2)->Value(), 1.0);
    EXPECT_EQ(editor.plugin->calls.back(), "change 2");
}

TEST_F(PopupMenuTest, NullMenuOrNoWindowGivesNone)
{
    EXPECT_EQ(editor.graphics->ShowPopupMenu(nullptr, {0, 0, 10, 10}), nullptr);
    editor.graphics->CloseWindow();
    std::unique_ptr<PopupMenu> menu(MakeMenu({"a"}, -1));
    MenuWatchdog watchdog(host.Handle(), 2000);
    EXPECT_EQ(editor.graphics->ShowPopupMenu(menu.get(), {0, 0, 10, 10}), nullptr);
}
} // namespace
