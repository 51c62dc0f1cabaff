// The plug view of the real Gravlen.vst3 in a host-owned X11 window on a private X server: it
// runs on the host's run loop (a timer registered on the frame's loop, nothing of its own), a
// drag on a knob reaches the host as begin, perform and end edit on the user-interface thread,
// and what the server shows is what the VST 2 build's editor shows at the same settings.
#include "PngArtifact.h"
#include "UnitsHost.h"
#include "Vst3Module.h"
#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace host;
using namespace vst3;

namespace
{

constexpr int32_t kKnobX = 107; // the Compress knob's centre
constexpr int32_t kKnobY = 150;
constexpr ParamID kCompress = 1;

class Vst3ViewX11 : public ::testing::Test
{
protected:
    // A connection held for the whole suite: the server resets when its last client leaves and
    // refuses connections for a moment while it does.
    static void SetUpTestSuite() { keeper = XOpenDisplay(nullptr); }
    static void TearDownTestSuite()
    {
        if (keeper)
            XCloseDisplay(keeper);
        keeper = nullptr;
    }
    static inline Display* keeper = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(TestXServerRunning()) << "Xvfb did not start";
        std::string error;
        module = Vst3Module::Load(GRAVLEN_VST3_BUNDLE, error);
        ASSERT_TRUE(module) << error;
        instance = Vst3Instance::Create(module, *module->FirstAudioEffect(), error);
        ASSERT_TRUE(instance) << error;
        host = std::make_unique<TestHost>();
        ASSERT_NE(host->Connection(), nullptr) << "DISPLAY=" << (getenv("DISPLAY") ? getenv("DISPLAY") : "");
    }
    void TearDown() override
    {
        if (view)
        {
            view->removed();
            view->release();
        }
        instance.reset();
        host.reset();
    }
    // The host's loop: its own X events and the plug-in's run-loop handlers.
    void Pump(int32_t ms)
    {
        for (int32_t waited = 0; waited < ms; waited += 10)
        {
            host->Pump(5);
            frame.runLoop.RunOnce(5);
        }
    }
    unsigned long Open()
    {
        view = instance->Controller()->createView(kEditorViewName);
        EXPECT_NE(view, nullptr);
        if (!view)
            return 0;
        EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_NE(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
        EXPECT_EQ(view->setFrame(&frame), kResultOk);
        EXPECT_EQ(view->attached(host->ParentPointer(), kPlatformTypeX11EmbedWindowID), kResultOk);
        Pump(200);
        const std::vector<unsigned long> children = host->Children();
        return children.empty() ? 0 : children.back();
    }

    std::shared_ptr<Vst3Module> module;
    std::unique_ptr<Vst3Instance> instance;
    std::unique_ptr<TestHost> host;
    vst3host::PlugFrame frame;
    IPlugView* view = nullptr;
};

TEST_F(Vst3ViewX11, OpensAtItsFixedSizeOnTheHostsRunLoopAndCloses)
{
    const unsigned long editor = Open();
    ASSERT_NE(editor, 0u);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, 326);
    EXPECT_EQ(size.bottom - size.top, 518);
    int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(host->Geometry(editor, x, y, w, h));
    EXPECT_EQ(w, 326);
    EXPECT_EQ(h, 518);
    EXPECT_EQ(view->canResize(), kResultFalse);
    ViewRect wanted{0, 0, 800, 900};
    EXPECT_EQ(view->checkSizeConstraint(&wanted), kResultTrue);
    EXPECT_EQ(wanted.right, 326);
    EXPECT_EQ(wanted.bottom, 518);
    // Redraws and events come from the host's loop: one timer there, none of the view's own.
    EXPECT_EQ(frame.runLoop.TimerCount(), 1);
    // The host's content scale: the open window takes the scaled size and the frame is asked
    // for the room; back at 1 it is as before.
    void* found = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.bytes, &found), kResultOk);
    auto* scale = static_cast<IPlugViewContentScaleSupport*>(found);
    EXPECT_EQ(scale->setContentScaleFactor(1.0f), kResultOk);
    EXPECT_EQ(frame.resizeRequests, 0) << "no change, no request";
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    Pump(50);
    EXPECT_EQ(frame.resizeRequests, 1);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, 652);
    EXPECT_EQ(size.bottom - size.top, 1036);
    ASSERT_TRUE(host->Geometry(editor, x, y, w, h));
    EXPECT_EQ(w, 652);
    EXPECT_EQ(h, 1036);
    EXPECT_EQ(scale->setContentScaleFactor(1.0f), kResultOk);
    Pump(50);
    EXPECT_EQ(frame.resizeRequests, 2);
    ASSERT_TRUE(host->Geometry(editor, x, y, w, h));
    EXPECT_EQ(w, 326);
    EXPECT_EQ(h, 518);
    scale->release();
    // Keys are the host's.
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);

    EXPECT_EQ(view->removed(), kResultOk);
    Pump(50);
    EXPECT_EQ(frame.runLoop.TimerCount(), 0);
    EXPECT_TRUE(host->Children().empty());
    // Open again in the same view, then once more after the view is gone.
    EXPECT_EQ(view->attached(host->ParentPointer(), kPlatformTypeX11EmbedWindowID), kResultOk);
    Pump(100);
    EXPECT_EQ(host->Children().size(), 1u);
    view->removed();
    view->release();
    view = nullptr;
    EXPECT_NE(Open(), 0u);
}

// A host that calls the view out of order learns that nothing happened, and the window stays
// as it was: one editor while attached, none after.
TEST_F(Vst3ViewX11, AttachAndRemoveOutOfTurnAnswerFalse)
{
    view = instance->Controller()->createView(kEditorViewName);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_EQ(view->removed(), kResultFalse) << "removed before attached";
    ASSERT_EQ(view->attached(host->ParentPointer(), kPlatformTypeX11EmbedWindowID), kResultOk);
    Pump(100);
    const std::vector<unsigned long> first = host->Children();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(view->attached(host->ParentPointer(), kPlatformTypeX11EmbedWindowID), kResultFalse)
        << "second attached";
    Pump(50);
    EXPECT_EQ(host->Children(), first) << "the open editor stays, no second one";
    EXPECT_EQ(frame.runLoop.TimerCount(), 1);
    EXPECT_EQ(view->removed(), kResultOk);
    Pump(50);
    EXPECT_TRUE(host->Children().empty());
    EXPECT_EQ(view->removed(), kResultFalse) << "second removed";
    EXPECT_EQ(frame.runLoop.TimerCount(), 0);
}

TEST_F(Vst3ViewX11, ADragIsBeginPerformEndOnTheUserInterfaceThread)
{
    const unsigned long editor = Open();
    ASSERT_NE(editor, 0u);
    const double before = instance->Controller()->getParamNormalized(kCompress);
    instance->Handler().Clear();
    host->MoveTo(editor, kKnobX, kKnobY);
    host->Press(1);
    Pump(40);
    for (int32_t moved = -8; moved >= -96; moved -= 8)
    {
        host->MoveTo(editor, kKnobX, kKnobY + moved);
        Pump(20);
    }
    host->Release(1);
    Pump(80);
    const std::vector<vst3host::HandlerCall> calls = instance->Handler().Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, vst3host::HandlerCall::Begin);
    EXPECT_EQ(calls.back().kind, vst3host::HandlerCall::End);
    int performs = 0;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].id, kCompress) << i;
        EXPECT_TRUE(calls[i].onMainThread) << i;
        if (i > 0 && i + 1 < calls.size())
        {
            EXPECT_EQ(calls[i].kind, vst3host::HandlerCall::Perform) << i;
        }
        performs += calls[i].kind == vst3host::HandlerCall::Perform;
    }
    EXPECT_GT(performs, 0);
    EXPECT_GT(instance->Controller()->getParamNormalized(kCompress), before);
    EXPECT_DOUBLE_EQ(calls[calls.size() - 2].value, instance->Controller()->getParamNormalized(kCompress));
}

// A program the host switches to is told back to it from the view's timer, outside the host's
// call: the values to re-read, then the program list's current program, and never as an edit.
TEST_F(Vst3ViewX11, AProgramSwitchIsToldFromTheRunLoopAndIsNoEdit)
{
    vst3test::UnitsHost units;
    ASSERT_NE(Open(), 0u);
    ASSERT_EQ(instance->Controller()->setComponentHandler(&units), kResultOk);
    for (int32_t program : {1, 2, 3, 4, 5, 0})
    {
        SCOPED_TRACE(program);
        units.Clear();
        units.told.clear();
        instance->Controller()->setParamNormalized(0x50524F47, program / 5.0);
        EXPECT_TRUE(units.Calls().empty()) << "told from inside the host's call";
        EXPECT_TRUE(units.told.empty()) << "told from inside the host's call";
        Pump(100);
        const std::vector<vst3host::HandlerCall> calls = units.Calls();
        ASSERT_EQ(calls.size(), 1u) << "an edit notification";
        EXPECT_EQ(calls[0].kind, vst3host::HandlerCall::Restart);
        EXPECT_TRUE(calls[0].onMainThread);
        EXPECT_EQ(units.told, (std::vector<std::string>{"restart " + std::to_string(kParamValuesChanged),
                                                        "program list 1 -1"}));
    }
    // A host without a unit handler is told the values all the same.
    ASSERT_EQ(instance->Controller()->setComponentHandler(&instance->Handler()), kResultOk);
    instance->Handler().Clear();
    instance->Controller()->setParamNormalized(0x50524F47, 0.2);
    Pump(100);
    const std::vector<vst3host::HandlerCall> calls = instance->Handler().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, vst3host::HandlerCall::Restart);
    EXPECT_EQ(calls[0].value, kParamValuesChanged);
}

TEST_F(Vst3ViewX11, ShowsWhatTheVst2EditorShows)
{
    const unsigned long editor = Open();
    ASSERT_NE(editor, 0u);
    Pump(200);
    const std::unique_ptr<KitMemBitmap> vst3Shot = host->Screenshot(editor);
    ASSERT_TRUE(vst3Shot);
    WritePngArtifact(*vst3Shot, ArtifactPath("vst3-editor.png"));

    LoadedModule vst2;
    ASSERT_TRUE(vst2.Loaded());
    AEffect* effect = vst2.NewInstance();
    ASSERT_NE(effect, nullptr);
    TestHost other(560, 380);
    ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, other.ParentPointer()), 1);
    other.idleEffects.push_back(effect);
    other.Pump(300);
    ASSERT_FALSE(other.Children().empty());
    const std::unique_ptr<KitMemBitmap> vst2Shot = other.Screenshot(other.Children().back());
    ASSERT_TRUE(vst2Shot);
    ASSERT_EQ(vst3Shot->Width(), vst2Shot->Width());
    ASSERT_EQ(vst3Shot->Height(), vst2Shot->Height());
    int32_t differing = 0;
    for (int32_t y = 0; y < vst3Shot->Height(); ++y)
        differing +=
            std::memcmp(vst3Shot->Row(y), vst2Shot->Row(y), sizeof(uint32_t) * vst3Shot->Width()) != 0;
    EXPECT_EQ(differing, 0) << "rows differ between the VST 3 and the VST 2 editor";
    Dispatch(effect, effEditClose);
    vst2.CloseInstance(effect);
}

} // namespace
