// Value entry by typing: the box's look, its character filter and limit, and how Enter, Escape,
// a click in the editor and the focus decide what happens at the next tick.
#include "WinTestSupport.h"

#include "IControl.h"
#include "IEffectParam.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Opens the editor and waits for its first paint before each test. In these tests a key, a click
// or a focus change only sets the entry state; the box is closed and the value applied later, at a
// timer tick, which needs pumped messages.
class TextEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = static_cast<HWND>(editor.graphics->OpenWindow(host.Handle()));
        ASSERT_NE(window, nullptr);
        // The knob loses its dirty mark once it has been drawn, so this waits until the opening is
        // over. The calls recorded up to then are dropped below.
        ASSERT_TRUE(PumpUntil([&] { return !editor.Control(kKnob)->IsDirty(); }, 2000));
        editor.plugin->calls.clear();
    }

    // Double click on the gain readout, as a user opens value entry.
    HWND OpenGainEntry()
    {
        // (60, 130) lies inside the gain caption's rectangle (40, 120, 120, 140). The result is
        // null if no box came up.
        SendMessageA(window, WM_LBUTTONDBLCLK, 0, PointParam(60, 130));
        return editor.graphics->EntryBox();
    }

    std::string BoxText(HWND box)
    {
        char text[64] = {};
        GetWindowTextA(box, text, sizeof text);
        return text;
    }

    void Type(HWND box, const char* characters)
    {
        // Goes directly to the box, whatever has the focus. The cast keeps a character above 127
        // from turning into a huge WPARAM through sign extension.
        for (const char* c = characters; *c; ++c)
            SendMessageA(box, WM_CHAR, static_cast<unsigned char>(*c), 1);
    }

    bool WaitForBoxToClose()
    {
        // The tick that closes the box arrives as a message, so waiting without pumping would
        // never end the entry.
        return PumpUntil([&] { return editor.graphics->EntryBox() == nullptr; }, 2000);
    }

    // Gain in dB as the control's value from 0 to 1; the default of 0 dB is 0.5, which the tests
    // below compare with.
    double GainNormalized(double dB) { return editor.plugin->ParamAt(0)->ToNormalized(dB); }

    HostWindow host;
    TestEditor editor;
    HWND window = nullptr;
};

TEST_F(TextEntry, BoxOpensOverTheControlWithTheValueSelectedAndItsStyle)
{
    HWND box = OpenGainEntry();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetParent(box), window);
    EXPECT_EQ(GetDlgCtrlID(box), 99);
    char className[16] = {};
    GetClassNameA(box, className, sizeof className);
    EXPECT_STRCASEEQ(className, "EDIT");
    EXPECT_EQ(BoxText(box), "0.0");
    // Both start with values other than the expected ones, so a message that wrote nothing would
    // fail the test. The range 0 to 3 is the whole of "0.0", which means the first typed character
    // replaces it.
    DWORD selStart = 1, selEnd = 0;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    EXPECT_EQ(selStart, 0u);
    EXPECT_EQ(selEnd, 3u);
    EXPECT_EQ(GetFocus(), box);
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryIdle);
    EXPECT_EQ(editor.graphics->EntryControl(), editor.Control(kGainText));
    EXPECT_EQ(editor.graphics->EntryParam(), editor.plugin->ParamAt(0));

    // Over the control's rectangle, one pixel larger each way; centred text; style's font.
    RECT r = {};
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 81);
    EXPECT_EQ(r.bottom - r.top, 21);
    const LONG_PTR style = GetWindowLongPtrA(box, GWL_STYLE);
    EXPECT_FALSE(style & ES_MULTILINE) << "one line that scrolls sideways, never wraps";
    EXPECT_TRUE(SendMessageA(box, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS)
        << "Enter and Escape stay with the box";
    EXPECT_TRUE(style & ES_AUTOHSCROLL);
    EXPECT_TRUE(style & ES_CENTER);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA logFont = {};
    ASSERT_NE(GetObjectA(font, sizeof logFont, &logFont), 0);
    // The height is the style's size from TestEditor. It is positive, which GDI takes as the
    // height of the whole cell rather than of the characters. A weight of 0 leaves the choice to
    // the system.
    EXPECT_EQ(logFont.lfHeight, 13);
    EXPECT_STREQ(logFont.lfFaceName, "Verdana");
    EXPECT_EQ(logFont.lfWeight, 0);
    EXPECT_EQ(SendMessageA(box, EM_GETLIMITTEXT, 0, 0), 7);

    // The box paints with the entry colours: most of its pixels are the background.
    SetWindowTextA(box, "");
    // The text was emptied so that no glyphs cover the background. UpdateWindow then paints at
    // once instead of waiting for the queue.
    InvalidateRect(box, nullptr, TRUE);
    UpdateWindow(box);
    PumpFor(100);
    const Screenshot shot = CaptureWindow(box, false);
    ASSERT_GT(shot.width, 0);
    int32_t background = 0;
    for (uint32_t p : shot.pixels)
        background += (p & 0xFFFFFF) == 0x28C85Au; // (40, 200, 90)
    // Four fifths rather than all, which leaves room for pixels that are not background.
    EXPECT_GT(background, static_cast<int32_t>(shot.pixels.size() * 8 / 10));
}

TEST_F(TextEntry, ContinuousParameterAcceptsDigitsSignAndPointOnly)
{
    HWND box = OpenGainEntry();
    ASSERT_NE(box, nullptr);
    // The x, the space and the carriage return are swallowed; 1, 2, the point and 5 remain.
    Type(box, "1x2 .5\r"); // the selection is replaced by the first character
    EXPECT_EQ(BoxText(box), "12.5");
    SendMessageA(box, WM_CHAR, 8, 1); // backspace passes
    EXPECT_EQ(BoxText(box), "12.");
    SetWindowTextA(box, "");
    // The sign counts towards the limit, so six digits follow it.
    Type(box, "-123456789"); // stops at the limit of 7
    EXPECT_EQ(BoxText(box), "-123456");
}

// Real key events (SendInput, turned into characters by the message loop's TranslateMessage)
// into a box the size of the effect's readouts: 26 x 13 pixels with the style's 13-pixel font.
// Every character the filter accepts reaches the box up to its limit of 7, also once the text
// is far wider than the box.
TEST_F(TextEntry, InjectedKeysFillTheLimitOfABoxAsSmallAsAReadout)
{
    // One round of typing: the keys pressed, the text left after filter and limit, and whether
    // Enter or Escape ends it. The value is checked only after Enter.
    struct Case
    {
        const char* keys;
        const char* text; // what the box holds afterwards
        bool commit;
        double dB; // the value Enter gives
    };
    // "100" and "9876543" lie above the range and end at its maximum of 24. "12.34567" has eight
    // characters and loses the last one. The final row passes the filter character by character
    // but is no number, so it is cancelled and its 0.0 is never compared.
    const Case cases[] = {
        {"100", "100", true, 24.0},
        {"-12.5", "-12.5", true, -12.5},
        {"12.34567", "12.3456", true, 12.3456},
        {"9876543210", "9876543", true, 24.0},
        {"+-.0123456789", "+-.0123", false, 0.0},
    };
    SetForegroundWindow(host.Handle());
    IControl* readout = editor.Control(kGainText);
    for (const Case& c : cases)
    {
        // The rectangle is 25 by 12, and the box comes out one pixel larger each way, 26 by 13. It
        // starts empty, so what it holds later was typed.
        editor.graphics->ShowTextEntry(readout, readout->Style(), {40, 120, 65, 132}, "",
                                       editor.plugin->ParamAt(0));
        HWND box = editor.graphics->EntryBox();
        ASSERT_NE(box, nullptr);
        RECT r = {};
        GetClientRect(box, &r);
        ASSERT_EQ(r.right, 26);
        ASSERT_EQ(r.bottom, 13);
        // Injected keys go to whichever window has the focus, so typing must not begin before the
        // box has it.
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == box; }, 1000));

        ASSERT_TRUE(TypeKeys(c.keys));
        EXPECT_EQ(BoxText(box), c.text) << c.keys;
        PressKey(c.commit ? VK_RETURN : VK_ESCAPE);
        ASSERT_TRUE(WaitForBoxToClose()) << c.keys;
        if (c.commit)
        {
            EXPECT_NEAR(editor.plugin->ParamAt(0)->Value(), c.dB, 1e-9) << c.keys;
        }
    }
}

TEST_F(TextEntry, TwoStateParameterSwallowsThePoint)
{
    IEffectParam* bypass = editor.plugin->ParamAt(1);
    editor.graphics->ShowTextEntry(editor.Control(kSwitch), editor.Control(kSwitch)->Style(),
                                   {150, 40, 190, 80}, "", bypass);
    HWND box = editor.graphics->EntryBox();
    ASSERT_NE(box, nullptr);
    // For a two-state parameter the point is dropped along with the letter, but both signs pass
    // the filter, which leaves "1+-".
    Type(box, "1.+-a");
    EXPECT_EQ(BoxText(box), "1+-");
    // A second request while a box is open does nothing.
    editor.graphics->ShowTextEntry(editor.Control(kGainText), editor.Control(kGainText)->Style(),
                                   {40, 120, 120, 140}, "x", editor.plugin->ParamAt(0));
    EXPECT_EQ(editor.graphics->EntryBox(), box);
    EXPECT_EQ(editor.graphics->EntryParam(), bypass);
}

TEST_F(TextEntry, EnterAppliesTheTypedValueAtTheNextTick)
{
    HWND box = OpenGainEntry();
    ASSERT_NE(box, nullptr);
    Type(box, "12.5");
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 1);
    // The key only marks the entry as committed. The control keeps its value of 0.5 until messages
    // are pumped and the tick comes.
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryCommit);
    EXPECT_EQ(editor.Control(kGainText)->Value(), 0.5) << "nothing happens before the tick";
    ASSERT_TRUE(WaitForBoxToClose());
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryIdle);
    EXPECT_DOUBLE_EQ(editor.Control(kGainText)->Value(), GainNormalized(12.5));
    EXPECT_NEAR(editor.plugin->ParamAt(0)->Value(), 12.5, 1e-9);
    // A typed value reaches the plug-in as exactly one change, without the begin and end of a
    // drag.
    const std::vector<std::string> expected = {"change 0"};
    EXPECT_EQ(editor.plugin->calls, expected);
}

TEST_F(TextEntry, OutOfRangeAndPastedNonNumbersStayInRange)
{
    struct Case
    {
        const char* pasted;
        double dB;
    };
    // Numbers beyond the range end at its limits: 99 gives 24 and -1e9 gives -24. "inf", "nan" and
    // "0x10" give 0 dB; the last is not read as hexadecimal 16.
    for (const Case c :
         {Case{"99", 24.0}, Case{"-1e9", -24.0}, Case{"inf", 0.0}, Case{"nan", 0.0}, Case{"0x10", 0.0}})
    {
        // Each round starts at 3 dB, a value no row expects, so a box that closed without applying
        // anything would be noticed.
        editor.Control(kGainText)->SetValueFromUser(GainNormalized(3.0));
        HWND box = OpenGainEntry();
        ASSERT_NE(box, nullptr);
        SetWindowTextA(box, c.pasted); // as a paste would, bypassing the character filter
        SendMessageA(box, WM_KEYDOWN, VK_RETURN, 1);
        ASSERT_TRUE(WaitForBoxToClose());
        EXPECT_DOUBLE_EQ(editor.plugin->ParamAt(0)->Value(), c.dB) << c.pasted;
    }
}

TEST_F(TextEntry, EscapeClosesTheBoxAndKeepsTheValue)
{
    HWND box = OpenGainEntry();
    ASSERT_NE(box, nullptr);
    Type(box, "7");
    SendMessageA(box, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryCancel);
    ASSERT_TRUE(WaitForBoxToClose());
    // Still the value for 0 dB: the typed 7 is dropped, and the plug-in hears nothing of it.
    EXPECT_EQ(editor.Control(kGainText)->Value(), 0.5);
    EXPECT_TRUE(editor.plugin->calls.empty());
}

TEST_F(TextEntry, WheelCancelsAndAClickInTheEditorCommits)
{
    HWND box = OpenGainEntry();
    ASSERT_NE(box, nullptr);
    Type(box, "6");
    const POINT onKnob = ScreenPoint(window, 70, 70);
    // The wheel message carries screen coordinates, unlike the button messages, hence ScreenPoint.
    // The high word holds the turn, 120 for one notch.
    SendMessageA(window, WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, PointParam(onKnob.x, onKnob.y));
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryCancel);
    EXPECT_EQ(editor.Control(kKnob)->Value(), 0.5) << "the wheel only closed the entry";
    ASSERT_TRUE(WaitForBoxToClose());
    EXPECT_EQ(editor.Control(kGainText)->Value(), 0.5);

    box = OpenGainEntry();
    ASSERT_NE(box, nullptr);
    Type(box, "-6");
    // The box has not seen a focus message through its replacement procedure: a click commits,
    // and reaches no control.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(70, 70));
    SendMessageA(window, WM_LBUTTONUP, 0, PointParam(70, 70));
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryCommit);
    ASSERT_TRUE(WaitForBoxToClose());
    EXPECT_NEAR(editor.plugin->ParamAt(0)->Value(), -6.0, 1e-9);
    // The click at (70, 70) is on the knob, which has the same parameter 0. Had the press reached
    // it, an edit would have begun.
    EXPECT_EQ(std::count(editor.plugin->calls.begin(), editor.plugin->calls.end(), "begin 0"), 0);
}

TEST_F(TextEntry, OnceTheBoxHasTakenTheFocusAClickCancelsAndTicksWait)
{
    HWND box = OpenGainEntry();
    ASSERT_NE(box, nullptr);
    Type(box, "9");
    // SetFocus delivers its messages before it returns, so no tick comes between the two calls and
    // the commit is not carried out yet.
    SetFocus(window);
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryCommit); // losing the focus commits...
    SetFocus(box);
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryFocused); // ...unless it comes back first
    PumpFor(150);
    EXPECT_EQ(editor.graphics->EntryBox(), box) << "ticks do nothing in this state";
    // In this state a click cancels, whereas in the test above, before any focus message, it
    // committed.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(200, 300));
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryCancel);
    ASSERT_TRUE(WaitForBoxToClose());
    EXPECT_EQ(editor.Control(kGainText)->Value(), 0.5);
}

TEST_F(TextEntry, RepaintsAroundTheOpenBoxLeaveItVisible)
{
    HWND box = OpenGainEntry();
    ASSERT_NE(box, nullptr);
    SetWindowTextA(box, "");
    UpdateWindow(box);
    // A control under the box changes: the editor repaints but leaves the box's place alone.
    editor.graphics->SetParameterFromPlugin(0, 0.9, true);
    ASSERT_TRUE(PumpUntil([&] { return !editor.Control(kKnob)->IsDirty(); }, 2000));
    PumpFor(100);
    const Screenshot shot = CaptureWindow(window, false);
    // The knob's strip has 101 frames counted from 1, so 0.9 shows frame 1 + 0.9 * 100 = 91.
    EXPECT_EQ(shot.At(70, 70), StripColor(91) & 0xFFFFFF);
    // The point is near the lower left corner of the box, which covers (40, 120) to (121, 141).
    // Caption or background colours there would mean the editor had painted over it.
    EXPECT_EQ(shot.At(45, 137), 0x28C85Au) << "the box's background survives the repaint";
}

TEST_F(TextEntry, ClosingTheWindowWithTheBoxOpenAllowsANewEntryLater)
{
    HWND box = OpenGainEntry();
    ASSERT_NE(box, nullptr);
    // The box is a child and goes with the window, but the editor object lives on. Its entry
    // fields must be reset here, since a request for a new entry does nothing while a box counts
    // as open.
    editor.graphics->CloseWindow();
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(editor.graphics->EntryBox(), nullptr);
    EXPECT_EQ(editor.graphics->EntryControl(), nullptr);
    EXPECT_EQ(editor.graphics->CurrentEntryState(), EntryIdle);

    // The same editor object opens a second window, and one full entry shows that nothing of the
    // first is left over.
    window = static_cast<HWND>(editor.graphics->OpenWindow(host.Handle()));
    ASSERT_NE(window, nullptr);
    HWND again = OpenGainEntry();
    ASSERT_NE(again, nullptr);
    Type(again, "3");
    SendMessageA(again, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(WaitForBoxToClose());
    EXPECT_NEAR(editor.plugin->ParamAt(0)->Value(), 3.0, 1e-9);
}
} // namespace
