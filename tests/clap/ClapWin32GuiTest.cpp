// Gravlen.clap's editor embedded in a host's Win32 window under Wine: a drag on a knob reaches
// the host as gesture begin, values and gesture end in the output queue, and the window shows
// exactly what the VST 2 build's window shows in the same state.
#include "ClapModuleSupport.h"
#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace claptest;

namespace
{

constexpr int32_t kKnobX = 107; // the Compress knob
constexpr int32_t kKnobY = 160;

class ClapWin32GuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        instance = host::ClapInstance::Load(ClapPath(), error);
        ASSERT_NE(instance, nullptr) << error;
        gui = instance->Gui();
        ASSERT_NE(gui, nullptr);
    }
    void TearDown() override
    {
        if (instance)
        {
            EXPECT_TRUE(instance->Violations().empty()) << instance->Violations().front();
        }
    }
    HWND OpenEditor()
    {
        if (!gui->create(instance->Plugin(), CLAP_WINDOW_API_WIN32, false))
            return nullptr;
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_WIN32;
        window.win32 = host.Handle();
        if (!gui->set_parent(instance->Plugin(), &window) || !gui->show(instance->Plugin()))
            return nullptr;
        PumpFor(200);
        return FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr);
    }
    HostWindow host;
    std::unique_ptr<host::ClapInstance> instance;
    const clap_plugin_gui_t* gui = nullptr;
};

TEST_F(ClapWin32GuiTest, ADragGivesGestureBeginValuesAndGestureEnd)
{
    const clap_plugin_t* p = instance->Plugin();
    EXPECT_TRUE(gui->is_api_supported(p, CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_WIN32, true));
    const HWND child = OpenEditor();
    ASSERT_NE(child, nullptr);
    RECT r = {};
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 326);
    EXPECT_EQ(r.bottom, 518);
    EXPECT_TRUE(instance->Timers().empty()) << "a Win32 window keeps its own timer";

    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(kKnobX, kKnobY));
    for (int32_t y = kKnobY - 4; y >= kKnobY - 40; y -= 4)
        SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, PointParam(kKnobX, y));
    SendMessageA(child, WM_LBUTTONUP, 0, PointParam(kKnobX, kKnobY - 40));
    PumpFor(50);
    EXPECT_GT(instance->FlushRequests(), 0);
    instance->Idle();
    const std::vector<host::ClapOutputEvent> events = instance->TakeOutputEvents();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    for (size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE);
    for (const host::ClapOutputEvent& e : events)
        EXPECT_EQ(e.paramId, 1u);
    double value = 0.0;
    ASSERT_TRUE(instance->ParamValue(1, value));
    EXPECT_EQ(value, events[events.size() - 2].value);
    EXPECT_GT(value, 40.0);
    gui->destroy(p);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(ClapWin32GuiTest, TheWindowShowsWhatTheVst2BuildsWindowShows)
{
    std::vector<uint8_t> state = StateBytes({0.0, 83.0, 55.0, 4.5, -6.0});
    ASSERT_TRUE(instance->LoadState(state));
    const HWND clapChild = OpenEditor();
    ASSERT_NE(clapChild, nullptr);

    std::string error;
    auto vst = host::PluginInstance::Load(Vst2Path(), error);
    ASSERT_NE(vst, nullptr) << error;
    vst->Open();
    ASSERT_EQ(vst->Dispatch(effSetChunk, 1, static_cast<intptr_t>(state.size()), state.data()), 1);
    HostWindow vstHost(620, 60);
    ASSERT_EQ(vst->Dispatch(effEditOpen, 0, 0, vstHost.Handle()), 1);
    const HWND vstChild = FindWindowExA(vstHost.Handle(), nullptr, kEditorWindowClass, nullptr);
    ASSERT_NE(vstChild, nullptr);
    PumpFor(300);
    const Screenshot clapShot = CaptureWindow(clapChild, false);
    const Screenshot vstShot = CaptureWindow(vstChild, false);
    WriteScreenshotPng(clapShot, "clap-window.png");
    ASSERT_EQ(clapShot.width, vstShot.width);
    ASSERT_EQ(clapShot.height, vstShot.height);
    int64_t differing = 0;
    for (int32_t y = 0; y < clapShot.height; ++y)
        for (int32_t x = 0; x < clapShot.width; ++x)
            differing += clapShot.At(x, y) != vstShot.At(x, y);
    EXPECT_EQ(differing, 0);
    int64_t painted = 0; // not a blank window in both
    for (int32_t y = 0; y < clapShot.height; ++y)
        for (int32_t x = 0; x < clapShot.width; ++x)
            painted += clapShot.At(x, y) != clapShot.At(0, 0);
    EXPECT_GT(painted, clapShot.width * clapShot.height / 4);
    vst->Dispatch(effEditClose);
    vst->Close();
    gui->destroy(instance->Plugin());
}

} // namespace
