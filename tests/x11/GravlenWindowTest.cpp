// The real Gravlen.so in a real X11 window: a small host loads it through its entry point, opens
// the editor in a top-level window of its own on a private X server, and drives it with XTest,
// so every event travels through the server like a user's would.
#include "PngArtifact.h"
#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
constexpr int32_t kParamBypass = 0;
constexpr int32_t kParamCompress = 1;
// The Compress knob (31, 85, 183, 237) and its readout (40, 225, 64, 237).
constexpr int32_t kKnobX = 107;
constexpr int32_t kKnobY = 150;
constexpr int32_t kReadoutX = 52;
constexpr int32_t kReadoutY = 231;
// The mascot's face, and the maker's mark left of it.
constexpr int32_t kMascotX = 245;
constexpr int32_t kMascotY = 85;
constexpr int32_t kMarkX = 150;
constexpr int32_t kMarkY = 45;

class GravlenWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestXServerRunning()) << "Xvfb did not start";
        ASSERT_TRUE(module.Loaded()) << GRAVLEN_MODULE_PATH << ": " << dlerror();
        host = std::make_unique<TestHost>();
        ASSERT_NE(host->Connection(), nullptr);
        effect = module.NewInstance();
        ASSERT_NE(effect, nullptr);
        LoadedModule::calls.clear();
    }

    void TearDown() override
    {
        for (AEffect* other : others)
            module.CloseInstance(other);
        module.CloseInstance(effect);
        host.reset();
    }

    // Opens the editor in the host window and lets it paint; the editor's window.
    unsigned long OpenEditor(AEffect* which = nullptr, TestHost* in = nullptr)
    {
        which = which ? which : effect;
        in = in ? in : host.get();
        EXPECT_EQ(Dispatch(which, effEditOpen, 0, 0, in->ParentPointer()), 1);
        in->idleEffects.push_back(which);
        in->Pump(150);
        const std::vector<unsigned long> children = in->Children();
        return children.empty() ? 0 : children.back();
    }

    float Param(int32_t index) const { return effect->getParameter(effect, index); }

    unsigned long FocusWindow() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(host->Connection(), &focus, &revert);
        return focus;
    }

    // Drags from the knob's centre dy pixels (up when negative) in steps of 8, as a hand does.
    void DragKnob(unsigned long editor, int32_t dy)
    {
        host->MoveTo(editor, kKnobX, kKnobY);
        host->Press(1);
        host->Pump(30);
        const int32_t step = dy < 0 ? -8 : 8;
        for (int32_t moved = step; std::abs(moved) <= std::abs(dy); moved += step)
        {
            host->MoveTo(editor, kKnobX, kKnobY + moved);
            host->Pump(10);
        }
        host->Release(1);
        host->Pump(60);
    }

    void DoubleClick(unsigned long editor, int32_t x, int32_t y)
    {
        host->Click(editor, x, y);
        host->Click(editor, x, y);
        host->Pump(80);
    }

    LoadedModule module;
    std::unique_ptr<TestHost> host;
    AEffect* effect = nullptr;
    std::vector<AEffect*> others;
};

bool IsWhite(uint32_t p)
{
    return (p & 0xFFFFFF) == 0xFFFFFF;
}

long Brightness(const KitBitmap& shot, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    long sum = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
        {
            const uint32_t p = shot.Row(y)[x];
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    return sum;
}

TEST_F(GravlenWindow, OpensClosesAndReopensAsAChildOfTheHostWindow)
{
    ASSERT_NE(effect->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 326);
    EXPECT_EQ(rect->bottom - rect->top, 518);

    const unsigned long editor = OpenEditor();
    ASSERT_NE(editor, 0u);
    ASSERT_EQ(host->Children().size(), 1u);
    int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(host->Geometry(editor, x, y, w, h));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 326);
    EXPECT_EQ(h, 518);

    // The host moves the editor; opening again while open keeps that place.
    XMoveWindow(host->Connection(), editor, 12, 14);
    XSync(host->Connection(), False);
    ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, host->ParentPointer()), 1);
    host->Pump(100);
    const std::vector<unsigned long> after = host->Children();
    // The server may hand the new connection the same window id: one child, at the old place.
    ASSERT_EQ(after.size(), 1u) << "the old window is gone";
    ASSERT_TRUE(host->Geometry(after[0], x, y, w, h));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 14);

    EXPECT_EQ(Dispatch(effect, effEditClose), 1);
    host->Pump(50);
    EXPECT_TRUE(host->Children().empty());

    // Opening again shows the current state: a value set while closed is on the face.
    effect->setParameter(effect, kParamCompress, 0.9f);
    const unsigned long reopened = OpenEditor();
    ASSERT_NE(reopened, 0u);
    const std::unique_ptr<KitMemBitmap> shot = host->Screenshot(reopened);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(Brightness(*shot, 31, 85, 183, 237), 0) << "painted";
    EXPECT_EQ(Dispatch(effect, effEditClose), 1);
}

// A host (Ardour's Linux VST 2 support) gives the editor a window of its own making, with no
// background, that its toolkit then widens to the plug-in window's toolbar: beside the face the
// window showed black. The margin now shows a dark neutral grey, the face stays where it was.
TEST_F(GravlenWindow, AHostWindowWiderThanTheFaceShowsAGreyMarginNotBlack)
{
    Display* d = host->Connection();
    XSetWindowAttributes attributes = {};
    const Window room = XCreateWindow(d, host->Window(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, 0, &attributes); // background None, as the host's
    XMapWindow(d, room);
    XSync(d, False);
    ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(room))), 1);
    host->idleEffects.push_back(effect);
    ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
    XResizeWindow(d, room, static_cast<unsigned>(rect->right - rect->left + 66),
                  static_cast<unsigned>(rect->bottom - rect->top + 6));
    XSync(d, False);
    host->Pump(200);
    const std::unique_ptr<KitMemBitmap> shot = host->Screenshot(room);
    ASSERT_NE(shot, nullptr);
    WritePngArtifact(*shot, ArtifactPath("host-window-wider-than-face.png"));
    ASSERT_EQ(shot->Width(), 326 + 66);
    constexpr uint32_t kGrey = 0xFF3D3D3Du;
    for (const auto& [x, y] : {std::pair{330, 10}, {360, 260}, {391, 523}, {100, 520}})
        EXPECT_EQ(kGrey, shot->Row(y)[x]) << "margin at (" << x << ", " << y << ")";
    EXPECT_GT(Brightness(*shot, 31, 85, 183, 237), 0) << "the face is painted";
    EXPECT_EQ(Dispatch(effect, effEditClose), 1);
    XDestroyWindow(d, room);
    XSync(d, False);
}

TEST_F(GravlenWindow, RefusesToOpenWithoutAParentWindow)
{
    EXPECT_EQ(Dispatch(effect, effEditOpen, 0, 0, nullptr), 0);
    // A window id that names nothing: the X error is the editor's own and ends nothing.
    EXPECT_EQ(Dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{0x3FFFFF})), 0);
    EXPECT_EQ(Dispatch(effect, effEditClose), 0) << "no window was open";
    EXPECT_NE(OpenEditor(), 0u) << "and a real one still works";
}

TEST_F(GravlenWindow, SurvivesAHostThatDestroysItsWindowBeforeClosingTheEditor)
{
    auto frame = std::make_unique<TestHost>(200, 200);
    ASSERT_NE(OpenEditor(effect, frame.get()), 0u);
    effect->setParameter(effect, kParamCompress, 0.7f);
    frame.reset(); // the host's frame and with it the editor's window are gone
    for (int i = 0; i < 10; ++i)
        Dispatch(effect, effEditIdle); // events of a window that is gone; paints that fail
    EXPECT_EQ(Dispatch(effect, effEditClose), 1);
    // The instance goes on as if nothing happened.
    const unsigned long editor = OpenEditor();
    ASSERT_NE(editor, 0u);
    effect->setParameter(effect, kParamCompress, 0.0f);
    DragKnob(editor, -152);
    EXPECT_NEAR(Param(kParamCompress), 0.25, 1e-3);
}

TEST_F(GravlenWindow, AHostIdlingFromAnotherThreadGetsAPaintedFaceThatAnswers)
{
    // The editor is opened on this thread; from here on only a second thread idles it, as some
    // hosts do (without a GLib loop and without XInitThreads). This thread goes on running the
    // host's own connection: input, screenshots.
    effect->setParameter(effect, kParamCompress, 0.0f);
    ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, host->ParentPointer()), 1);
    const std::vector<unsigned long> children = host->Children();
    ASSERT_EQ(children.size(), 1u);
    const unsigned long editor = children[0];
    std::atomic<bool> stop{false};
    std::atomic<int64_t> idles{0};
    std::thread idler(
        [&]
        {
            while (!stop.load())
            {
                Dispatch(effect, effEditIdle);
                idles.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });

    // Painted: the knob's face and the mascot are there, not the host's empty background.
    bool painted = false;
    host->PumpUntil(
        [&]
        {
            const std::unique_ptr<KitMemBitmap> shot = host->Screenshot(editor);
            painted = shot && Brightness(*shot, 31, 85, 183, 237) > 0 &&
                      Brightness(*shot, 31, 85, 183, 237) != Brightness(*shot, 200, 300, 300, 400);
            return painted;
        },
        5000);
    EXPECT_TRUE(painted) << "never painted after " << idles.load() << " idle calls";

    LoadedModule::ClearCalls();
    DragKnob(editor, -304);
    host->PumpUntil([&] { return Param(kParamCompress) > 0.49f; }, 3000);
    EXPECT_NEAR(Param(kParamCompress), 0.5, 1e-3) << "the drag";
    const std::vector<int32_t> gesture = {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit};
    EXPECT_EQ(LoadedModule::EditOpcodes(kParamCompress), gesture);

    DoubleClick(editor, kReadoutX, kReadoutY);
    host->Pump(150);
    host->Type("25");
    host->Key(XK_Return);
    host->PumpUntil([&] { return std::fabs(Param(kParamCompress) - 0.25f) < 1e-4f; }, 3000);
    EXPECT_NEAR(Param(kParamCompress), 0.25, 1e-4) << "the typed value";

    // Closing from this thread while the other still idles: the two take turns.
    EXPECT_EQ(Dispatch(effect, effEditClose), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.store(true);
    idler.join();
    EXPECT_TRUE(host->Children().empty());
}

TEST_F(GravlenWindow, TwoInstancesHaveAWindowEachAndAnswerOnlyTheirOwnInput)
{
    AEffect* second = module.NewInstance();
    ASSERT_NE(second, nullptr);
    others.push_back(second);
    TestHost secondHost(560, 380);
    const unsigned long first = OpenEditor();
    const unsigned long other = OpenEditor(second, &secondHost);
    ASSERT_NE(first, 0u);
    ASSERT_NE(other, 0u);
    EXPECT_NE(first, other);
    host->idleEffects.push_back(second); // one host loop idles both, as a real host would

    const float secondBefore = second->getParameter(second, kParamCompress);
    effect->setParameter(effect, kParamCompress, 0.0f);
    DragKnob(first, -152);
    EXPECT_NEAR(Param(kParamCompress), 0.25, 1e-3);
    EXPECT_EQ(second->getParameter(second, kParamCompress), secondBefore);

    // Closing one leaves the other working.
    EXPECT_EQ(Dispatch(effect, effEditClose), 1);
    host->idleEffects = {second};
    second->setParameter(second, kParamCompress, 0.0f);
    host->Pump(50);
    host->MoveTo(other, kKnobX, kKnobY);
    host->Press(1);
    host->Pump(20);
    host->MoveTo(other, kKnobX, kKnobY - 76);
    host->Pump(20);
    host->Release(1);
    host->Pump(40);
    EXPECT_NEAR(second->getParameter(second, kParamCompress), 0.125, 1e-3);
}

TEST_F(GravlenWindow, DraggingTheCompressKnobAutomatesItAndShiftIsTenTimesFiner)
{
    const unsigned long editor = OpenEditor();
    ASSERT_NE(editor, 0u);
    struct Case
    {
        bool shift;
        double expected;
    };
    for (const Case c : {Case{false, 0.5}, Case{true, 0.05}})
    {
        effect->setParameter(effect, kParamCompress, 0.0f);
        host->Pump(50);
        LoadedModule::calls.clear();
        if (c.shift)
            host->Modifier(XK_Shift_L, true);
        // 304 pixels up from the centre leaves the window at its top: the grab keeps the drag.
        DragKnob(editor, -304);
        if (c.shift)
            host->Modifier(XK_Shift_L, false);
        EXPECT_NEAR(Param(kParamCompress), c.expected, 1e-3) << (c.shift ? "shift" : "plain");
        const std::vector<int32_t> expected = {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit};
        EXPECT_EQ(LoadedModule::EditOpcodes(kParamCompress), expected);
    }
}

TEST_F(GravlenWindow, WheelNotchesMoveTheKnobAPercentEach)
{
    const unsigned long editor = OpenEditor();
    effect->setParameter(effect, kParamCompress, 0.5f);
    host->Pump(50);
    host->Click(editor, kKnobX, kKnobY, 4);
    host->Click(editor, kKnobX, kKnobY, 4);
    host->Pump(50);
    EXPECT_NEAR(Param(kParamCompress), 0.52, 1e-4);
    host->Click(editor, kKnobX, kKnobY, 5);
    host->Pump(50);
    EXPECT_NEAR(Param(kParamCompress), 0.51, 1e-4);
}

TEST_F(GravlenWindow, DoubleClickResetsTheKnobAndOpensTheEntryBoxOnTheReadout)
{
    const unsigned long editor = OpenEditor();
    effect->setParameter(effect, kParamCompress, 0.9f);
    host->Pump(50);
    DoubleClick(editor, kKnobX, kKnobY);
    EXPECT_NEAR(Param(kParamCompress), 0.4, 1e-4) << "the default, 40 %";

    // Two presses far apart in time are two single presses.
    effect->setParameter(effect, kParamCompress, 0.9f);
    host->Click(editor, kKnobX, kKnobY);
    host->Pump(600);
    host->Click(editor, kKnobX, kKnobY);
    host->Pump(50);
    EXPECT_NEAR(Param(kParamCompress), 0.9, 1e-4);

    // The host has the keyboard; the box takes it while open and gives it back after.
    XSetInputFocus(host->Connection(), host->Window(), RevertToParent, CurrentTime);
    host->Pump(30);
    DoubleClick(editor, kReadoutX, kReadoutY);
    host->Pump(60);
    EXPECT_EQ(FocusWindow(), editor) << "the box has the keyboard";
    const std::unique_ptr<KitMemBitmap> shot = host->Screenshot(editor);
    ASSERT_NE(shot, nullptr);
    WritePngArtifact(*shot, ArtifactPath("window-entry-box.png"));
    // The box covers (39, 225)-(65, 238): one pixel wider on the left than the readout, and one
    // wider and taller as on Windows. Its white shows at the corners the text does not reach.
    EXPECT_TRUE(IsWhite(shot->Row(226)[39])) << "left edge, one pixel left of the readout";
    EXPECT_TRUE(IsWhite(shot->Row(237)[64])) << "bottom right";
    EXPECT_FALSE(IsWhite(shot->Row(226)[38]));
    EXPECT_FALSE(IsWhite(shot->Row(239)[50]));
    host->Key(XK_Escape);
    host->Pump(100);
    const std::unique_ptr<KitMemBitmap> closed = host->Screenshot(editor);
    EXPECT_FALSE(IsWhite(closed->Row(226)[39])) << "the box is gone";
    EXPECT_EQ(FocusWindow(), host->Window()) << "and the host has the keyboard again";
}

TEST_F(GravlenWindow, TypedValuesCommitOnceWithEnterAndEscapeChangesNothing)
{
    const unsigned long editor = OpenEditor();
    struct Case
    {
        const char* typed;
        uint32_t endKey;
        double expected; // normalized Compress afterwards
        int32_t automations;
    };
    const Case cases[] = {
        {"25", XK_Return, 0.25, 1},
        {"2x5", XK_Return, 0.25, 1}, // the letter is refused
        {"7", XK_Escape, 0.4, 0},
        {"abc", XK_KP_Enter, 0.4, 1}, // nothing typed replaced the selected "40": 40 again
    };
    for (const Case& c : cases)
    {
        effect->setParameter(effect, kParamCompress, 0.4f);
        host->Pump(50);
        DoubleClick(editor, kReadoutX, kReadoutY);
        LoadedModule::calls.clear();
        host->Type(c.typed);
        host->Key(c.endKey);
        host->Pump(150);
        EXPECT_NEAR(Param(kParamCompress), c.expected, 1e-4) << c.typed;
        EXPECT_EQ(LoadedModule::AutomateCount(kParamCompress), c.automations) << c.typed;
    }

    // A click elsewhere commits too.
    DoubleClick(editor, kReadoutX, kReadoutY);
    host->Type("60");
    host->Click(editor, 300, 500);
    host->Pump(150);
    EXPECT_NEAR(Param(kParamCompress), 0.6, 1e-4);
}

TEST_F(GravlenWindow, KeysTheEditorDoesNotUseReachTheHost)
{
    const unsigned long editor = OpenEditor();
    XSetInputFocus(host->Connection(), editor, RevertToParent, CurrentTime);
    host->Pump(30);
    host->Key(XK_F1);
    host->Key(XK_space);
    host->Pump(100);
    EXPECT_NE(std::find(host->keysReceived.begin(), host->keysReceived.end(), XK_F1),
              host->keysReceived.end());
    EXPECT_NE(std::find(host->keysReceived.begin(), host->keysReceived.end(), XK_space),
              host->keysReceived.end());
}

TEST_F(GravlenWindow, AClickOnTheMascotOrTheMakersMarkOpensTheAddressThroughTheOpener)
{
    // The desktop's opener is found on PATH: a stand-in records its arguments instead of
    // starting a browser.
    const std::string dir = ArtifactPath("opener");
    const std::string log = dir + "/log";
    std::system(("mkdir -p '" + dir + "'").c_str());
    {
        std::ofstream stub(dir + "/xdg-open");
        stub << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log << "'\n";
    }
    std::system(("chmod +x '" + dir + "/xdg-open'").c_str());
    const std::string path = dir + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);

    const unsigned long editor = OpenEditor();
    struct Place
    {
        const char* name;
        int32_t x;
        int32_t y;
    };
    for (const Place& place : {Place{"mascot", kMascotX, kMascotY}, Place{"maker's mark", kMarkX, kMarkY}})
    {
        std::remove(log.c_str());
        host->Click(editor, place.x, place.y);
        std::string logged;
        host->PumpUntil(
            [&]
            {
                std::ifstream in(log);
                std::getline(in, logged);
                return !logged.empty();
            },
            5000);
        // One argument, the address itself: no shell came between.
        EXPECT_EQ(logged, "1|https://tessavoryworks.com") << place.name;
    }
}

// A program the host picks, with the editor open and moving to the program's values, never comes
// back to the host as an edit; a host that brackets the switch is not told to re-read either
// (it reads the values itself), a bare switch is, once.
TEST_F(GravlenWindow, AProgramTheHostPicksComesBackAsNoEdit)
{
    const unsigned long editor = OpenEditor();
    ASSERT_NE(editor, 0u);
    for (bool bracketed : {true, false})
        for (int32_t program : {1, 2, 3, 4, 5, 0})
        {
            SCOPED_TRACE(::testing::Message() << "program " << program << (bracketed ? ", bracketed" : ""));
            LoadedModule::ClearCalls();
            if (bracketed)
                Dispatch(effect, effBeginSetProgram);
            Dispatch(effect, effSetProgram, 0, program);
            if (bracketed)
                Dispatch(effect, effEndSetProgram);
            host->Pump(100); // the editor redraws at the program's values
            std::lock_guard<std::mutex> guard(LoadedModule::callsMutex);
            int32_t updates = 0;
            for (const HostCall& call : LoadedModule::calls)
            {
                EXPECT_NE(call.opcode, audioMasterAutomate) << "parameter " << call.index;
                EXPECT_NE(call.opcode, audioMasterBeginEdit) << "parameter " << call.index;
                EXPECT_NE(call.opcode, audioMasterEndEdit) << "parameter " << call.index;
                updates += call.opcode == audioMasterUpdateDisplay;
            }
            EXPECT_EQ(updates, bracketed ? 0 : 1);
        }
}

TEST_F(GravlenWindow, BypassGreysTheControlsAndHostAutomationMovesKnobAndReadoutWithoutEcho)
{
    const unsigned long editor = OpenEditor();
    const std::unique_ptr<KitMemBitmap> idle = host->Screenshot(editor);

    effect->setParameter(effect, kParamCompress, 0.9f);
    host->Pump(120);
    const std::unique_ptr<KitMemBitmap> moved = host->Screenshot(editor);
    EXPECT_NE(Brightness(*idle, 31, 85, 183, 225), Brightness(*moved, 31, 85, 183, 225)) << "knob";
    EXPECT_NE(Brightness(*idle, 40, 225, 64, 237), Brightness(*moved, 40, 225, 64, 237)) << "readout";
    EXPECT_EQ(LoadedModule::AutomateCount(kParamCompress), 0) << "no echo to the host";

    host->Click(editor, 60, 45); // the bypass switch
    host->Pump(120);
    EXPECT_EQ(effect->getParameter(effect, kParamBypass), 1.0f);
    const std::unique_ptr<KitMemBitmap> bypassed = host->Screenshot(editor);
    EXPECT_NE(Brightness(*bypassed, 31, 85, 183, 225), Brightness(*moved, 31, 85, 183, 225)) << "knob greyed";
    // A greyed knob ignores the mouse.
    DragKnob(editor, -60);
    EXPECT_NEAR(Param(kParamCompress), 0.9, 1e-4);
}
} // namespace
