// The real plug-in module under Wine, through its entry point only: a host opens the editor in
// its own top-level window, drags the Compress knob, takes a screenshot, reopens and closes.
#include "WinTestSupport.h"

#include "VstInterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace
{
// Host callbacks the plug-in made: (opcode, index).
std::vector<std::pair<int32_t, int32_t>> hostCalls;

// Notes the call first and answers afterwards, so the list also holds the version query itself.
// Any opcode other than audioMasterVersion gets 0.
intptr_t RecordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float)
{
    hostCalls.emplace_back(opcode, index);
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// The Compress knob of the editor's layout: (31, 85, 183, 237), parameter 1.
constexpr int32_t kParamCompress = 1;
// Close to the middle of the knob: 107 is halfway between 31 and 183, and 160 is one pixel above
// the halfway point of 85 and 237.
constexpr int32_t kKnobX = 107;
constexpr int32_t kKnobY = 160;

// Loads the module anew for each test and unloads it afterwards. The host window is a member, so
// it still exists while TearDown closes the effect and frees the library.
class GravlenModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = LoadLibraryA(GRAVLEN_MODULE_PATH);
        ASSERT_NE(module, nullptr) << GRAVLEN_MODULE_PATH;
        // The step through void* avoids the warning some compilers give for a cast between
        // unrelated function types.
        auto entry = reinterpret_cast<VstPluginMainProc>(
            reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
        ASSERT_NE(entry, nullptr);
        // The list outlives a single test, so it is emptied before the entry point runs, which may
        // already call the host.
        hostCalls.clear();
        effect = entry(RecordingHost);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->magic, kEffectMagic);
        ASSERT_TRUE(effect->flags & 1) << "the effect announces an editor";
        // The order of a host: open first, then sample rate and block size, before a test asks for
        // the editor.
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        Dispatch(effSetBlockSize, 0, 512);
    }

    void TearDown() override
    {
        // googletest runs TearDown even after a failed assertion in SetUp, so both pointers may
        // still be null. The effect is closed before FreeLibrary because its dispatcher is code
        // inside the module.
        if (effect)
            Dispatch(effClose);
        effect = nullptr;
        if (module)
            FreeLibrary(module);
    }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // Looks among the host window's direct children by class name and gives null while no editor
    // is open.
    HWND EditorChild() { return FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr); }

    HostWindow host;
    HMODULE module = nullptr;
    AEffect* effect = nullptr;
};

TEST_F(GravlenModule, OpensClosesAndReopensInTheHostWindow)
{
    ERect* rect = nullptr;
    // The address of the pointer is passed, and the effect points it at a rectangle. The size has
    // to be known before a window exists.
    ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 326);
    EXPECT_EQ(rect->bottom - rect->top, 518);

    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host.Handle()), 1);
    HWND child = EditorChild();
    ASSERT_NE(child, nullptr);
    WNDCLASSA info = {};
    // The lookup goes by the module's own instance handle, so a class registered under the test
    // program's handle would not be found.
    EXPECT_TRUE(GetClassInfoA(module, kEditorWindowClass, &info)) << "registered by the module itself";
    RECT r = {};
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 326);
    EXPECT_EQ(r.bottom, 518);

    // The editor is moved and then opened again without a close in between. The old child has to
    // go, and the new one has to take its place at (12, 14).
    MoveWindow(child, 12, 14, 326, 518, TRUE);
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host.Handle()), 1);
    HWND reopened = EditorChild();
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(IsWindow(child));
    GetWindowRect(reopened, &r);
    // GetWindowRect gives screen coordinates. The two corners are mapped as two points into the
    // host's client area, where the child's position is counted.
    MapWindowPoints(nullptr, host.Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.top, 14);

    EXPECT_EQ(Dispatch(effEditClose), 1);
    EXPECT_FALSE(IsWindow(reopened));
    // Closing also removes the window class, so the next open only works if it registers the class
    // again.
    EXPECT_FALSE(GetClassInfoA(module, kEditorWindowClass, &info));
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host.Handle()), 1);
    EXPECT_NE(EditorChild(), nullptr);
    EXPECT_EQ(Dispatch(effEditClose), 1);
}

TEST_F(GravlenModule, DraggingTheCompressKnobAutomatesItsParameter)
{
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host.Handle()), 1);
    HWND child = EditorChild();
    ASSERT_NE(child, nullptr);
    PumpFor(200);
    const float before = effect->getParameter(effect, kParamCompress);
    // Drops the calls made while opening, so that the check below sees those of the drag alone.
    hostCalls.clear();
    // Sent straight to the window procedure, so neither the real cursor position nor the queue
    // plays a part.
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(kKnobX, kKnobY));
    // Ten moves of 4 pixels, from y = 156 up to y = 120.
    for (int32_t y = kKnobY - 4; y >= kKnobY - 40; y -= 4)
        SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, PointParam(kKnobX, y));
    SendMessageA(child, WM_LBUTTONUP, 0, PointParam(kKnobX, kKnobY - 40));
    const float after = effect->getParameter(effect, kParamCompress);
    // 40 pixels up on a 152-pixel knob with gearing 4.
    EXPECT_NEAR(after - before, 40.0 / 608.0, 1e-4);

    std::vector<int32_t> opcodes;
    // Reduces the recorded calls to the order of the edit. Other opcodes are skipped and repeats
    // in a row count once, so the automate calls of several moves become one entry between begin
    // and end. A second begin or an automate after the end would still show.
    for (const auto& [opcode, index] : hostCalls)
    {
        if (opcode != audioMasterBeginEdit && opcode != audioMasterAutomate && opcode != audioMasterEndEdit)
            continue;
        EXPECT_EQ(index, kParamCompress);
        if (opcodes.empty() || opcodes.back() != opcode)
            opcodes.push_back(opcode);
    }
    const std::vector<int32_t> expected = {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit};
    EXPECT_EQ(opcodes, expected);
    EXPECT_EQ(Dispatch(effEditClose), 1);
}

TEST_F(GravlenModule, ScreenshotOfTheEditorIsWrittenAndNotBlank)
{
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host.Handle()), 1);
    HWND child = EditorChild();
    ASSERT_NE(child, nullptr);
    PumpFor(300);
    const Screenshot shot = CaptureWindow(child, false);
    ASSERT_EQ(shot.width, 326);
    ASSERT_EQ(shot.height, 518);
    // Written before the pixel checks, so the picture is there to look at when one of them fails.
    const std::string path = WriteScreenshotPng(shot, "gravlen-editor.png");
    EXPECT_FALSE(path.empty());
    std::printf("screenshot: %s\n", path.c_str());

    // The face is painted from the images: many colours, and the same picture through
    // PrintWindow (WM_PRINTCLIENT copies the module's surface).
    std::vector<uint32_t> colours;
    // Samples every seventh pixel both ways, 47 columns by 74 rows. Collecting stops at 64
    // colours, which keeps the linear search short and is well above the 16 asked for.
    for (int32_t y = 0; y < shot.height; y += 7)
        for (int32_t x = 0; x < shot.width; x += 7)
            if (colours.size() < 64 &&
                std::find(colours.begin(), colours.end(), shot.At(x, y)) == colours.end())
                colours.push_back(shot.At(x, y));
    EXPECT_GE(colours.size(), 16u);
    const Screenshot printed = CaptureWindow(child, true);
    // Must hold before the loop, which uses one index for both pixel lists.
    ASSERT_EQ(printed.pixels.size(), shot.pixels.size());
    int32_t differing = 0;
    // Compares red, green and blue only; the top byte of a 32-bit BI_RGB pixel carries no colour.
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        differing += (printed.pixels[i] & 0xFFFFFF) != (shot.pixels[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Dispatch(effEditClose), 1);
}
// What a user types into the readouts' entry boxes, as key events: the whole text arrives, also
// where it is wider than the box.
TEST_F(GravlenModule, TypedValuesReachTheParametersWhole)
{
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host.Handle()), 1);
    HWND child = EditorChild();
    ASSERT_NE(child, nullptr);
    PumpFor(200);
    // Injected keys go to the foreground window's focus, so the host has to be in front before
    // typing starts.
    SetForegroundWindow(host.Handle());
    struct Case
    {
        int32_t x, y; // inside the readout
        int32_t param;
        const char* keys;
        const char* display;
    };
    // The display of Compress is expected to show 12 for a typed 12.5, while the Input row keeps
    // its sign and decimal and so proves that the point arrived.
    const Case cases[] = {
        {52, 231, kParamCompress, "100", "100"}, // Compress readout (40, 225, 64, 237)
        {52, 231, kParamCompress, "12.5", "12"},
        {129, 436, 3, "-12.5", "-12.5"}, // Input readout (117, 432, 142, 441)
    };
    for (const Case& c : cases)
    {
        SendMessageA(child, WM_LBUTTONDBLCLK, 0, PointParam(c.x, c.y));
        // 99 is the control ID of the entry box. SendMessageA returns after the double click is
        // handled, so the box can be looked up at once.
        HWND box = GetDlgItem(child, 99);
        ASSERT_NE(box, nullptr) << c.keys;
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == box; }, 1000));
        ASSERT_TRUE(TypeKeys(c.keys));
        PressKey(VK_RETURN);
        // Enter does not close the box on the spot, so messages are pumped until it is gone. Only
        // then is the parameter's display read.
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(box); }, 2000)) << c.keys;
        char display[64] = {};
        Dispatch(effGetParamDisplay, c.param, 0, display);
        EXPECT_STREQ(display, c.display) << c.keys;
    }
    EXPECT_EQ(Dispatch(effEditClose), 1);
}
} // namespace
