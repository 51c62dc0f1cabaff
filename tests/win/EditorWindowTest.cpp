// The editor window in a real host window under Wine: opening, closing and reopening, the
// shared window class, mouse drags (sent and injected), wheel notches, keys passed to the host,
// and what the screen shows.
#include "WinTestSupport.h"

#include "IControl.h"
#include "PlatformGraphics.h"
#include "kit/KitSysBitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace
{
// Asks Windows by class name and module, so the answer does not depend on the editor's own count
// in windowClassUsers.
bool ClassRegistered(HINSTANCE instance)
{
    WNDCLASSA info = {};
    return GetClassInfoA(instance, kEditorWindowClass, &info) != 0;
}

ControlRect ChildRectInParent(HWND child)
{
    RECT r = {};
    GetWindowRect(child, &r);
    // GetWindowRect answers in screen coordinates. A null source window means the screen, and the
    // count of 2 maps the RECT as its two corner points, which gives the child's place in its
    // parent's client area.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

class EditorWindow : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests may use window without
    // checking it again.
    void SetUp() override
    {
        ASSERT_NE(host.Handle(), nullptr);
        window = static_cast<HWND>(editor.graphics->OpenWindow(host.Handle()));
        ASSERT_NE(window, nullptr);
        // The first ticks paint everything.
        ASSERT_TRUE(PumpUntil([&] { return !editor.Control(kKnob)->IsDirty(); }, 2000));
        // Drops whatever opening and the first paints recorded, so each test compares just the
        // calls it caused itself.
        editor.plugin->calls.clear();
    }

    // Takes client coordinates. SendMessage returns after the window procedure has handled the
    // message, so a test can check the result on the next line without pumping. The real cursor
    // stays where it is.
    void SendMouse(UINT message, WPARAM keys, int32_t x, int32_t y)
    {
        SendMessageA(window, message, keys, PointParam(x, y));
    }

    // Members are destroyed in reverse order, so the editor goes before the host window that holds
    // its child window.
    HostWindow host;
    TestEditor editor;
    // The handle SetUp got from OpenWindow. It goes stale once a test closes or reopens the
    // editor, which is why those tests keep the newer handle in a variable of their own.
    HWND window = nullptr;
};

TEST_F(EditorWindow, OpensAsVisibleChildOfTheEditorsSizeWithItsClass)
{
    EXPECT_EQ(GetParent(window), host.Handle());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(editor.graphics->WindowHandle(), window);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    EXPECT_STREQ(className, kEditorWindowClass);
    const ControlRect r = ChildRectInParent(window);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.Width(), kEditorWidth);
    EXPECT_EQ(r.Height(), kEditorHeight);

    WNDCLASSA info = {};
    ASSERT_TRUE(GetClassInfoA(editor.graphics->ModuleInstance(), kEditorWindowClass, &info));
    // The style must be exactly CS_DBLCLKS: without it Windows sends no double-click messages. The
    // null brush below means that Windows does not erase the background itself, which leaves all
    // painting to the editor.
    EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(info.hbrBackground, nullptr);
    EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    EXPECT_EQ(windowClassUsers, 1);
    EXPECT_EQ(timerFrameRate, 25.0);
}

TEST_F(EditorWindow, ReopeningKeepsThePlaceAndSizeAndClosingUnregisters)
{
    // Picks a place and size that differ from the defaults (0, 0 and the full editor size), so
    // that keeping them can be told apart from starting over.
    MoveWindow(window, 20, 30, 300, 400, TRUE);
    // Opens again without a CloseWindow in between: OpenWindow itself has to get rid of the old
    // window.
    HWND reopened = static_cast<HWND>(editor.graphics->OpenWindow(host.Handle()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(IsWindow(window)) << "the old window is destroyed";
    const ControlRect r = ChildRectInParent(reopened);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.Width(), 300);
    EXPECT_EQ(r.Height(), 400);
    // Still one user: the old window gave up its use of the class and the new one took its own, so
    // the count does not creep up with each reopening.
    EXPECT_EQ(windowClassUsers, 1);
    // Reopening marks everything for the next tick.
    EXPECT_TRUE(editor.Control(kBackground)->IsDirty());
    EXPECT_TRUE(editor.Control(kKnob)->IsDirty());

    editor.graphics->CloseWindow();
    EXPECT_FALSE(IsWindow(reopened));
    EXPECT_EQ(editor.graphics->WindowHandle(), nullptr);
    EXPECT_EQ(windowClassUsers, 0);
    EXPECT_FALSE(ClassRegistered(editor.graphics->ModuleInstance()));
    editor.graphics->CloseWindow(); // closing again does nothing
    EXPECT_EQ(windowClassUsers, 0);

    // A fresh open starts at the origin again, and WM_CLOSE closes as CloseWindow does.
    HWND fresh = static_cast<HWND>(editor.graphics->OpenWindow(host.Handle()));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(ChildRectInParent(fresh).left, 0);
    SendMessageA(fresh, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(fresh));
    EXPECT_EQ(windowClassUsers, 0);
}

TEST_F(EditorWindow, TwoEditorsShareOneClassRegistration)
{
    HostWindow secondHost(620, 60);
    TestEditor second;
    HWND other = static_cast<HWND>(second.graphics->OpenWindow(secondHost.Handle()));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(windowClassUsers, 2);
    // The atom identifies a class registration, so equal atoms show that the second window uses
    // the first one's class and did not register another.
    EXPECT_EQ(GetClassLongPtrA(window, GCW_ATOM), GetClassLongPtrA(other, GCW_ATOM));

    // The editor that opened first, and so registered the class, closes first. The class has to
    // outlive it while the other window still uses it, and go when the count falls from 1 to 0.
    editor.graphics->CloseWindow();
    EXPECT_EQ(windowClassUsers, 1);
    EXPECT_TRUE(ClassRegistered(editor.graphics->ModuleInstance()));
    EXPECT_TRUE(IsWindow(other));
    second.graphics->CloseWindow();
    EXPECT_EQ(windowClassUsers, 0);
    EXPECT_FALSE(ClassRegistered(editor.graphics->ModuleInstance()));

    // After the count has reached 0, the next open has to register the class afresh.
    ASSERT_NE(editor.graphics->OpenWindow(host.Handle()), nullptr);
    EXPECT_TRUE(ClassRegistered(editor.graphics->ModuleInstance()));
    EXPECT_EQ(windowClassUsers, 1);
}

TEST_F(EditorWindow, HostDestroyingItsWindowFirstLeavesNoStaleWindow)
{
    // Windows destroys child windows together with their parent, so the editor's window ends here
    // without a CloseWindow call. The editor has to clear its handle and give back its class use
    // from the destruction itself.
    host.Destroy();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(editor.graphics->WindowHandle(), nullptr);
    EXPECT_EQ(windowClassUsers, 0);
    editor.graphics->CloseWindow(); // the adapter's close after the fact: nothing left to do
    EXPECT_EQ(windowClassUsers, 0);
    HostWindow again;
    EXPECT_NE(editor.graphics->OpenWindow(again.Handle()), nullptr);
    EXPECT_EQ(windowClassUsers, 1);
}

TEST_F(EditorWindow, SentDragMovesTheKnobInsideOneEditGesture)
{
    IControl* knob = editor.Control(kKnob);
    const double before = knob->Value(); // 0.5: Gain 0 dB of -24..24
    SendMouse(WM_LBUTTONDOWN, MK_LBUTTON, 70, 70);
    // With the mouse captured, a drag goes on getting moves when the pointer leaves the window.
    // The button release has to give the capture back.
    EXPECT_EQ(GetCapture(), window);
    SendMouse(WM_MOUSEMOVE, MK_LBUTTON, 70, 60);
    SendMouse(WM_MOUSEMOVE, MK_LBUTTON, 70, 60); // no movement: no step
    SendMouse(WM_MOUSEMOVE, MK_LBUTTON, 70, 50);
    SendMouse(WM_LBUTTONUP, 0, 70, 50);
    EXPECT_EQ(GetCapture(), nullptr);
    // 20 pixels up on a 60-pixel knob with gearing 4: 20 / 240 of the range.
    EXPECT_NEAR(knob->Value() - before, 20.0 / 240.0, 1e-12);
    // In numbers: 0.5 + 20 / 240 is 0.5833, times 48 is 28, minus 24 is 4 dB.
    EXPECT_NEAR(editor.plugin->ParamAt(0)->Value(), (before + 20.0 / 240.0) * 48.0 - 24.0, 1e-9);
    const std::vector<std::string> expected = {"begin 0", "change 0", "end 0"};
    // FoldedCalls joins repeated calls into one, so this checks the order of the gesture. The raw
    // list counted below holds two changes, one for each move that really moved; the repeated
    // position added none.
    EXPECT_EQ(editor.plugin->FoldedCalls(), expected);
    EXPECT_EQ(std::count(editor.plugin->calls.begin(), editor.plugin->calls.end(), "change 0"), 2);

    // Shift makes it ten times finer; moves without a button held are hover only.
    const double mid = knob->Value();
    // The drag goes from y 50 to y 26, so 24 pixels at ten times 240 pixels for the full range
    // give 24 / 2400 = 0.01. The following move to y 0 carries no button and must add nothing,
    // although the release has not come yet.
    SendMouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 70, 50);
    SendMouse(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, 70, 26);
    SendMouse(WM_MOUSEMOVE, 0, 70, 0);
    SendMouse(WM_LBUTTONUP, MK_SHIFT, 70, 0);
    EXPECT_NEAR(knob->Value() - mid, 24.0 / 2400.0, 1e-12);
}

TEST_F(EditorWindow, MiddleAndRightButtonsPressAndReleaseLikeTheLeft)
{
    SendMouse(WM_MBUTTONDOWN, MK_MBUTTON, 70, 70);
    SendMouse(WM_MBUTTONUP, 0, 70, 70);
    SendMouse(WM_RBUTTONDOWN, MK_RBUTTON, 70, 70);
    SendMouse(WM_MOUSEMOVE, MK_RBUTTON, 70, 58);
    SendMouse(WM_RBUTTONUP, 0, 70, 58);
    // The middle button is pressed and released in place, so its gesture has no change in it. The
    // right button moves 12 pixels in a single step, which gives exactly one change; the raw list
    // is compared, not the folded one.
    const std::vector<std::string> expected = {"begin 0", "end 0", "begin 0", "change 0", "end 0"};
    EXPECT_EQ(editor.plugin->calls, expected);
    // -1 means that no control holds the mouse any more.
    EXPECT_EQ(editor.graphics->CaptureIndex(), -1);
}

// A control whose press handler throws, standing in for any fault below the window procedure.
class ThrowingControl : public IControl
{
public:
    explicit ThrowingControl(const ControlRect& rect) : IControl(nullptr, rect, -1, DrawBlend{}) {}
    void MouseDown(int32_t, int32_t, const MouseModifiers&) override { throw std::runtime_error("press"); }
    bool Draw(IGraphics*) override { return true; }
};

TEST_F(EditorWindow, AnExceptionBelowTheWindowProcedureStaysInsideIt)
{
    // The press at 260, 210 falls inside this rectangle, well clear of the knob that is pressed
    // afterwards.
    editor.graphics->AddControl(new ThrowingControl({250, 200, 300, 250}));
    bool escaped = false;
    try
    {
        // The message is handled on this thread before SendMessage returns, so an exception that
        // got out of the window procedure would have to pass through Windows' own frames to reach
        // the catch below.
        SendMouse(WM_LBUTTONDOWN, MK_LBUTTON, 260, 210);
        SendMouse(WM_LBUTTONUP, 0, 260, 210);
    }
    catch (...)
    {
        escaped = true;
    }
    EXPECT_FALSE(escaped);
    // The editor goes on working.
    SendMouse(WM_LBUTTONDOWN, MK_LBUTTON, 70, 70);
    SendMouse(WM_LBUTTONUP, 0, 70, 70);
    // The list holds the knob's gesture alone, so the failed press left neither an open edit nor a
    // captured control that would have swallowed the next press.
    EXPECT_EQ(editor.plugin->calls, (std::vector<std::string>{"begin 0", "end 0"}));
}

// Injected events enter the system's input stream and reach the window through the real cursor
// position and the message queue, a path that the sent messages of the other tests skip.
TEST_F(EditorWindow, InjectedInputDragsTheKnob)
{
    SetForegroundWindow(host.Handle());
    IControl* knob = editor.Control(kKnob);
    const double before = knob->Value();
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    auto moveTo = [&](POINT p, DWORD extra)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        // Absolute positions run from 0 to 65535 across the screen, whatever its size. On a screen
        // 1024 pixels wide, x 0 gives 512 / 1023 = 0 and x 1023 gives 65535. The LL suffix makes
        // the product 64 bits wide.
        input.mi.dx = static_cast<LONG>((p.x * 65535LL + screenW / 2) / (screenW - 1));
        input.mi.dy = static_cast<LONG>((p.y * 65535LL + screenH / 2) / (screenH - 1));
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | extra;
        SendInput(1, &input, sizeof input);
        // SendInput just queues the event. Pumping after each one lets the window handle it before
        // the next arrives, so that moves are not merged.
        PumpFor(60);
    };
    const POINT start = ScreenPoint(window, 70, 70);
    // Puts the cursor on the knob first, so that the press itself brings no movement and the drag
    // starts from a known point.
    SetCursorPos(start.x, start.y);
    PumpFor(60);
    moveTo(start, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(editor.graphics->CaptureIndex(), kKnob);
    // Five moves of 6 pixels take the pointer from y 70 to y 40. The release happens at y 40 too
    // and adds nothing, so the knob moves by 30 / 240 = 0.125.
    for (int32_t dy = 6; dy <= 30; dy += 6)
        moveTo(ScreenPoint(window, 70, 70 - dy), 0);
    moveTo(ScreenPoint(window, 70, 40), MOUSEEVENTF_LEFTUP);
    // The release may arrive late. The result is not checked here: if the release never came, the
    // "end 0" expected below would be missing.
    PumpUntil([&] { return editor.graphics->CaptureIndex() < 0; }, 1000);

    EXPECT_NEAR(knob->Value() - before, 30.0 / 240.0, 1e-9);
    const std::vector<std::string> expected = {"begin 0", "change 0", "end 0"};
    EXPECT_EQ(editor.plugin->FoldedCalls(), expected);
}

TEST_F(EditorWindow, WheelNotchesAreWholeAndNeedNoGesture)
{
    IControl* knob = editor.Control(kKnob);
    // Wheel messages carry screen coordinates, unlike the button and move messages that SendMouse
    // sends.
    const POINT onKnob = ScreenPoint(window, 70, 70);
    struct Step
    {
        int16_t delta;
        double change;
    };
    // A notch is 120 and is worth 0.01. The half notch of 60 changes nothing and is not saved up
    // either: the -120 after it still gives a full -0.01, where a carried remainder would have
    // left -60. Two notches in one message give 0.02.
    for (const Step step : {Step{120, 0.01}, Step{60, 0.0}, Step{-120, -0.01}, Step{240, 0.02}})
    {
        const double before = knob->Value();
        // The delta sits in the upper half of the low 32 bits. Going through uint16_t keeps a
        // negative delta from spreading its sign into the bits above: -120 becomes 0xFF88 and then
        // 0xFF880000. The zero low word says that no button or modifier key is down.
        const WPARAM wParam = static_cast<WPARAM>(static_cast<uint16_t>(step.delta)) << 16;
        SendMessageA(window, WM_MOUSEWHEEL, wParam, PointParam(onKnob.x, onKnob.y));
        EXPECT_NEAR(knob->Value() - before, step.change, 1e-12) << "delta " << step.delta;
    }
    // A "begin" or "end" in the list would fail here: wheel steps are reported without a gesture
    // around them.
    for (const std::string& call : editor.plugin->calls)
        EXPECT_EQ(call, "change 0");
    // Over the background the wheel changes nothing.
    const double before = knob->Value();
    const POINT outside = ScreenPoint(window, 300, 500);
    SendMessageA(window, WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, PointParam(outside.x, outside.y));
    EXPECT_EQ(knob->Value(), before);
}

TEST_F(EditorWindow, KeysTheEditorDoesNotHandleReachTheHostWindow)
{
    const WPARAM keys[] = {VK_F1, VK_NUMPAD5, 'A', VK_SPACE, VK_UP, '7'};
    for (WPARAM key : keys)
    {
        // Cleared for each key, so that the two messages counted below belong to this key.
        host.keyMessages.clear();
        host.keyCodes.clear();
        SendMessageA(window, WM_KEYDOWN, key, 1);
        // The low bits hold a repeat count of 1, as for the key-down. The two top bits mark a key
        // that was down and is now being released, as Windows sets them for WM_KEYUP.
        SendMessageA(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        ASSERT_EQ(host.keyMessages.size(), 2u) << "key " << key;
        EXPECT_EQ(host.keyMessages[0], static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(host.keyMessages[1], static_cast<UINT>(WM_KEYUP));
        EXPECT_EQ(host.keyCodes[0], key);
    }
    EXPECT_TRUE(editor.plugin->calls.empty());
}

TEST_F(EditorWindow, ScreenShowsTheSurfaceAndIsWrittenAsPng)
{
    // Move the knob and the switch so that the picture shows more than the first frames.
    editor.graphics->SetParameterFromPlugin(0, 0.75, true);
    editor.graphics->SetParameterFromPlugin(1, 1.0, true);
    ASSERT_TRUE(PumpUntil(
        [&] { return !editor.Control(kKnob)->IsDirty() && !editor.Control(kSwitch)->IsDirty(); }, 2000));
    // A full repaint, so that the whole surface has just been drawn and copied (partial paints
    // leave text that reaches beyond their rectangle in the surface only).
    InvalidateRect(window, nullptr, FALSE);
    // Paints at once instead of waiting for the message loop, so the capture below sees the
    // finished repaint.
    UpdateWindow(window);

    const Screenshot shot = CaptureWindow(window, false);
    ASSERT_EQ(shot.width, kEditorWidth);
    ASSERT_EQ(shot.height, kEditorHeight);
    const std::string path = WriteScreenshotPng(shot, "editor-window.png");
    EXPECT_FALSE(path.empty());
    std::printf("screenshot: %s\n", path.c_str());

    KitSysBitmap* surface = editor.graphics->DrawSurface();
    ASSERT_NE(surface, nullptr);
    struct Probe
    {
        int32_t x, y;
        uint32_t expected;
    };
    // Frames count from 1, so 101 frames make 100 steps and 0.75 lands on 1 + 75 = 76. The points
    // 40, 99 and 100 test the knob's edges: it covers 40 to 99, and 100 already belongs to the
    // background.
    const Probe probes[] = {
        {0, 0, BackgroundColor(0, 0)},
        {325, 517, BackgroundColor(325, 517)},
        {10, 300, BackgroundColor(10, 300)},
        {70, 70, StripColor(76)}, // value 0.75 of 101 frames is frame 76
        {40, 40, StripColor(76)},
        {99, 99, StripColor(76)},
        {100, 100, BackgroundColor(100, 100)},
        {170, 60, StripColor(2)}, // switch on
    };
    for (const Probe& p : probes)
    {
        // The mask drops the top byte, which is not part of the colour read from the screen.
        EXPECT_EQ(shot.At(p.x, p.y), p.expected & 0xFFFFFF) << p.x << "," << p.y;
        EXPECT_EQ(surface->Row(p.y)[p.x] & 0xFFFFFF, shot.At(p.x, p.y)) << p.x << "," << p.y;
    }
    // Every pixel of the screen equals the surface (the caption texts included).
    int32_t differing = 0;
    // The counter rises for each differing pixel, but just the first five are reported one by one,
    // so a picture that is wrong all over does not flood the log.
    for (int32_t y = 0; y < shot.height; ++y)
        for (int32_t x = 0; x < shot.width; ++x)
            if ((surface->Row(y)[x] & 0xFFFFFF) != shot.At(x, y) && differing++ < 5)
                ADD_FAILURE() << "at " << x << "," << y << " surface " << std::hex << surface->Row(y)[x]
                              << " screen " << shot.At(x, y);
    EXPECT_EQ(differing, 0);

    // PrintWindow goes through WM_PRINTCLIENT and gives the same picture.
    const Screenshot printed = CaptureWindow(window, true);
    // Has to hold before the loop, which indexes both pixel lists with one counter.
    ASSERT_EQ(printed.pixels.size(), shot.pixels.size());
    int32_t printedDiffering = 0;
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        printedDiffering += (printed.pixels[i] & 0xFFFFFF) != (shot.pixels[i] & 0xFFFFFF);
    EXPECT_EQ(printedDiffering, 0);
}

TEST_F(EditorWindow, OnlyTheDirtyRectangleIsRepaintedAtATick)
{
    // Paint a marker over the whole window, then dirty only the switch: after the tick the
    // switch is back and the marker survives elsewhere.
    HDC dc = GetDC(window);
    RECT all = {0, 0, kEditorWidth, kEditorHeight};
    HBRUSH marker = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &all, marker);
    DeleteObject(marker);
    ReleaseDC(window, dc);
    // Clears any paint request still pending, which would otherwise draw over the marker and make
    // the test fail for the wrong reason.
    ValidateRect(window, nullptr);

    editor.Control(kSwitch)->SetGrayed(false); // marks it dirty
    ASSERT_TRUE(PumpUntil([&] { return !editor.Control(kSwitch)->IsDirty(); }, 2000));
    // A cleared dirty flag does not yet prove that the pixels have reached the window, so messages
    // run a little longer before the capture.
    PumpFor(50);
    const Screenshot shot = CaptureWindow(window, false);
    EXPECT_EQ(shot.At(170, 60), StripColor(1) & 0xFFFFFF);
    // Screenshot colours have red in the highest of the three bytes, so RGB(1, 2, 3) reads back as
    // 0x010203.
    EXPECT_EQ(shot.At(70, 70), 0x010203u);
    EXPECT_EQ(shot.At(300, 500), 0x010203u);
}
} // namespace

TEST(PlatformGraphics, CreatesTheWindowClassWithTheLibraryInstance)
{
    // Set before the factory runs, because the graphics object is expected to report this instance
    // as its module.
    libraryInstance = GetModuleHandleA(nullptr);
    IGraphics* graphics = CreatePlatformGraphics(nullptr, kEditorWidth, kEditorHeight, 30);
    auto* win = dynamic_cast<IGraphicsWin*>(graphics);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->ModuleInstance(), libraryInstance);
    EXPECT_EQ(win->FrameRate(), 30);
    EXPECT_EQ(win->WindowHandle(), nullptr);
    // No drawing surface yet: the window still opens and paints nothing, without looping.
    HostWindow host;
    ASSERT_NE(win->OpenWindow(host.Handle()), nullptr);
    EXPECT_EQ(timerFrameRate, 30.0);
    PumpFor(100);
    // The host window is still alive here, so the class count falls to 0 through the destructor's
    // own closing and not because the parent went away.
    delete graphics; // closes the window
    EXPECT_EQ(windowClassUsers, 0);
}

TEST(PlatformGraphics, LoadsPngResourcesByNameAndId)
{
    IGraphicsWin graphics(nullptr, 10, 10, 25);
    graphics.SetModuleInstance(GetModuleHandleA(nullptr));
    // The id finds the resource; the name contributes its extension, in any letter case. That is
    // why even "x.Png" loads picture 110.
    for (const char* name : {"resources/img/bypass.png", "BYPASS.PNG", "x.Png"})
    {
        KitBitmap* bitmap = graphics.LoadResourceBitmap(110, name);
        ASSERT_NE(bitmap, nullptr) << name;
        EXPECT_EQ(bitmap->Width(), 70);
        EXPECT_EQ(bitmap->Height(), 82);
        // The caller owns a loaded bitmap and has to delete it.
        delete bitmap;
    }
    // Names that do not end in .png give null even though resource 110 exists. The cast on the
    // null entry is needed because all elements of the braced list must have one type.
    for (const char* name : {"bypass.bmp", "bypass", "bypass.png.old", static_cast<const char*>(nullptr)})
        EXPECT_EQ(graphics.LoadResourceBitmap(110, name), nullptr) << (name ? name : "(null)");
    EXPECT_EQ(graphics.LoadResourceBitmap(111, "missing.png"), nullptr);
    // The module matters: the resources live in the module that owns them.
    graphics.SetModuleInstance(GetModuleHandleA("kernel32.dll"));
    EXPECT_EQ(graphics.LoadResourceBitmap(110, "bypass.png"), nullptr);
}
