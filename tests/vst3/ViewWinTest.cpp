// The plug view of the real Gravlen.vst3 under Wine, in a host-owned top-level window: it opens
// as a child of the host's HWND at its fixed size, a drag on a knob reaches the host as begin,
// perform and end edit on the user-interface thread, and what the screen shows is what the VST 2
// build's editor shows.
#include "UnitsHost.h"
#include "Vst3Module.h"
#include "WinTestSupport.h"

#include "VstInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host;
using namespace vst3;

namespace
{

constexpr int32_t kKnobX = 107; // the Compress knob's centre
constexpr int32_t kKnobY = 160;
constexpr ParamID kCompress = 1;

LPARAM PointParam(int32_t x, int32_t y)
{
    return MAKELPARAM(x, y);
}

class Vst3ViewWin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = Vst3Module::Load(GRAVLEN_VST3_BUNDLE, error);
        ASSERT_TRUE(module) << error;
        instance = Vst3Instance::Create(module, *module->FirstAudioEffect(), error);
        ASSERT_TRUE(instance) << error;
    }
    void TearDown() override
    {
        if (view)
        {
            view->removed();
            view->release();
        }
        instance.reset();
    }
    HWND Open()
    {
        view = instance->Controller()->createView(kEditorViewName);
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
        EXPECT_NE(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_EQ(view->setFrame(&frame), kResultOk);
        EXPECT_EQ(view->attached(host.Handle(), kPlatformTypeHWND), kResultOk);
        PumpFor(150);
        return FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr);
    }

    std::shared_ptr<Vst3Module> module;
    std::unique_ptr<Vst3Instance> instance;
    HostWindow host;
    vst3host::PlugFrame frame;
    IPlugView* view = nullptr;
};

TEST_F(Vst3ViewWin, OpensAsAChildOfTheHostWindowAndCloses)
{
    HWND child = Open();
    ASSERT_NE(child, nullptr);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 326);
    EXPECT_EQ(client.bottom, 518);
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->removed(), kResultOk);
    PumpFor(50);
    EXPECT_EQ(FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr), nullptr);
    EXPECT_EQ(view->attached(host.Handle(), kPlatformTypeHWND), kResultOk);
    PumpFor(50);
    EXPECT_NE(FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr), nullptr);
}

// A host that calls the view out of order learns that nothing happened, and the window stays
// as it was: one editor while attached, none after.
TEST_F(Vst3ViewWin, AttachAndRemoveOutOfTurnAnswerFalse)
{
    view = instance->Controller()->createView(kEditorViewName);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_EQ(view->removed(), kResultFalse) << "removed before attached";
    ASSERT_EQ(view->attached(host.Handle(), kPlatformTypeHWND), kResultOk);
    PumpFor(50);
    HWND child = FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(view->attached(host.Handle(), kPlatformTypeHWND), kResultFalse) << "second attached";
    PumpFor(50);
    EXPECT_EQ(FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr), child)
        << "the open editor stays";
    EXPECT_EQ(FindWindowExA(host.Handle(), child, kEditorWindowClass, nullptr), nullptr) << "no second one";
    EXPECT_EQ(view->removed(), kResultOk);
    PumpFor(50);
    EXPECT_EQ(FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr), nullptr);
    EXPECT_EQ(view->removed(), kResultFalse) << "second removed";
}

TEST_F(Vst3ViewWin, ADragIsBeginPerformEndOnTheUserInterfaceThread)
{
    HWND child = Open();
    ASSERT_NE(child, nullptr);
    instance->Handler().Clear();
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(kKnobX, kKnobY));
    for (int32_t y = kKnobY - 4; y >= kKnobY - 40; y -= 4)
        SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, PointParam(kKnobX, y));
    SendMessageA(child, WM_LBUTTONUP, 0, PointParam(kKnobX, kKnobY - 40));
    PumpFor(80);
    const std::vector<vst3host::HandlerCall> calls = instance->Handler().Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, vst3host::HandlerCall::Begin);
    EXPECT_EQ(calls.back().kind, vst3host::HandlerCall::End);
    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].id, kCompress) << i;
        EXPECT_TRUE(calls[i].onMainThread) << i;
        if (i > 0 && i + 1 < calls.size())
        {
            EXPECT_EQ(calls[i].kind, vst3host::HandlerCall::Perform) << i;
        }
    }
    EXPECT_DOUBLE_EQ(calls[calls.size() - 2].value, instance->Controller()->getParamNormalized(kCompress));
}

// A program the host switches to is told back to it from the message loop, with the view open and
// with none, outside the host's call: the values to re-read, then the program list's current
// program, once, and never as an edit.
TEST_F(Vst3ViewWin, AProgramSwitchIsToldFromTheMessageLoopAndIsNoEdit)
{
    vst3test::UnitsHost units;
    ASSERT_EQ(instance->Controller()->setComponentHandler(&units), kResultOk);
    for (bool withView : {true, false})
    {
        if (withView)
            ASSERT_NE(Open(), nullptr);
        for (int32_t program : {1, 2, 3, 4, 5, 0})
        {
            SCOPED_TRACE(::testing::Message() << "program " << program << (withView ? ", view open" : ""));
            units.Clear();
            units.told.clear();
            instance->Controller()->setParamNormalized(0x50524F47, program / 5.0);
            EXPECT_TRUE(units.told.empty()) << "told from inside the host's call";
            PumpFor(100);
            const std::vector<vst3host::HandlerCall> calls = units.Calls();
            ASSERT_EQ(calls.size(), 1u) << "an edit notification";
            EXPECT_EQ(calls[0].kind, vst3host::HandlerCall::Restart);
            EXPECT_TRUE(calls[0].onMainThread);
            EXPECT_EQ(units.told, (std::vector<std::string>{"restart " + std::to_string(kParamValuesChanged),
                                                            "program list 1 -1"}));
        }
        if (withView)
        {
            ASSERT_EQ(view->removed(), kResultOk);
            view->release();
            view = nullptr;
        }
    }
    ASSERT_EQ(instance->Controller()->setComponentHandler(&instance->Handler()), kResultOk);
}

TEST_F(Vst3ViewWin, ShowsWhatTheVst2EditorShows)
{
    HWND child = Open();
    ASSERT_NE(child, nullptr);
    PumpFor(150);
    const Screenshot vst3Shot = CaptureWindow(child, false);
    WriteScreenshotPng(vst3Shot, "vst3-editor.png");

    HMODULE vst2 = LoadLibraryA(GRAVLEN_VST2_PATH);
    ASSERT_NE(vst2, nullptr);
    auto entry =
        reinterpret_cast<VstPluginMainProc>(reinterpret_cast<void*>(GetProcAddress(vst2, "VSTPluginMain")));
    ASSERT_NE(entry, nullptr);
    AEffect* effect = entry([](AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) -> intptr_t
                            { return opcode == audioMasterVersion ? kVstVersion : 0; });
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    HostWindow other(640, 60);
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, other.Handle(), 0.0f), 1);
    PumpFor(200);
    HWND vst2Child = FindWindowExA(other.Handle(), nullptr, kEditorWindowClass, nullptr);
    ASSERT_NE(vst2Child, nullptr);
    const Screenshot vst2Shot = CaptureWindow(vst2Child, false);
    ASSERT_EQ(vst3Shot.width, vst2Shot.width);
    ASSERT_EQ(vst3Shot.height, vst2Shot.height);
    int32_t differing = 0;
    for (size_t i = 0; i < vst3Shot.pixels.size(); ++i)
        differing += (vst3Shot.pixels[i] & 0xFFFFFF) != (vst2Shot.pixels[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(Vst3ViewWin, OpensAtTheHostsContentScaleAndFollowsAChange)
{
    // The host tells the scale before it attaches, as hosts on a high-DPI screen do.
    view = instance->Controller()->createView(kEditorViewName);
    ASSERT_NE(view, nullptr);
    void* found = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.bytes, &found), kResultOk);
    auto* scale = static_cast<IPlugViewContentScaleSupport*>(found);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, 652);
    EXPECT_EQ(size.bottom - size.top, 1036);
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(host.Handle(), kPlatformTypeHWND), kResultOk);
    PumpFor(150);
    HWND child = FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr);
    ASSERT_NE(child, nullptr);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 652);
    EXPECT_EQ(client.bottom, 1036);
    EXPECT_EQ(frame.resizeRequests, 0) << "opened at the size the host read";

    // The window moves to a screen at 150 %: the host says so, the window and the frame follow.
    EXPECT_EQ(scale->setContentScaleFactor(1.5f), kResultOk);
    PumpFor(50);
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 489);
    EXPECT_EQ(client.bottom, 777);
    EXPECT_EQ(frame.resizeRequests, 1);
    scale->release();
}

} // namespace
