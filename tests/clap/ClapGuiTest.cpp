// Gravlen.clap's editor embedded in a host window on a private X server: the host's timer and
// fd support drive it, a drag on a knob reaches the host as gesture begin, values and gesture end
// in the output queue, and the window shows exactly what the VST 2 build's window shows.
#include "ClapModuleSupport.h"
#include "PngArtifact.h"
#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <X11/Xlib.h> // after gtest: its macros (None, Bool) clash with gtest's names

using namespace claptest;

namespace
{

constexpr int32_t kKnobX = 107; // the Compress knob's centre
constexpr int32_t kKnobY = 150;

class ClapGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestXServerRunning());
        // One connection kept for the whole process: a server whose last client leaves resets,
        // and refuses connections meanwhile, between two tests run in one process.
        static Display* const keeper = XOpenDisplay(nullptr);
        ASSERT_NE(keeper, nullptr);
        host = std::make_unique<TestHost>();
        ASSERT_NE(host->Window(), 0u);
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
    // The host's main loop for about ms: its own X events, the plug-in's timers and fds, and
    // what the plug-in asked of the main thread (callbacks, flushes).
    void Pump(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 10)
        {
            host->Pump(10);
            instance->FireTimersAndFds();
            instance->Idle();
        }
    }
    unsigned long OpenEditor()
    {
        if (!gui->create(instance->Plugin(), CLAP_WINDOW_API_X11, false))
            return 0;
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = host->Window();
        if (!gui->set_parent(instance->Plugin(), &window) || !gui->show(instance->Plugin()))
            return 0;
        Pump(150);
        const std::vector<unsigned long> children = host->Children();
        return children.size() == 1 ? children[0] : 0;
    }
    std::unique_ptr<TestHost> host;
    std::unique_ptr<host::ClapInstance> instance;
    const clap_plugin_gui_t* gui = nullptr;
};

TEST_F(ClapGuiTest, AnEmbeddedFixedSizeX11Window)
{
    const clap_plugin_t* p = instance->Plugin();
    EXPECT_TRUE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, true)) << "never floating";
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_WIN32, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE(floating);
    EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_WIN32, false));
    const unsigned long editor = OpenEditor();
    ASSERT_NE(editor, 0u);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(w, 326u);
    EXPECT_EQ(h, 518u);
    int32_t x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(host->Geometry(editor, x, y, width, height));
    EXPECT_EQ(width, 326);
    EXPECT_EQ(height, 518);
    EXPECT_FALSE(gui->can_resize(p));
    EXPECT_TRUE(gui->set_size(p, 326, 518));
    EXPECT_FALSE(gui->set_size(p, 400, 518));
    // The host's scale: the editor draws itself at it, and its fixed size follows.
    EXPECT_TRUE(gui->set_scale(p, 1.0));
    EXPECT_TRUE(gui->set_scale(p, 2.0));
    Pump(50);
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(w, 652u);
    EXPECT_EQ(h, 1036u);
    ASSERT_TRUE(host->Geometry(editor, x, y, width, height));
    EXPECT_EQ(width, 652);
    EXPECT_EQ(height, 1036);
    EXPECT_TRUE(gui->set_size(p, 652, 1036));
    EXPECT_FALSE(gui->set_size(p, 326, 518));
    uint32_t adjustedW = 100, adjustedH = 100;
    ASSERT_TRUE(gui->adjust_size(p, &adjustedW, &adjustedH));
    EXPECT_EQ(adjustedW, 652u);
    EXPECT_EQ(adjustedH, 1036u);
    EXPECT_FALSE(gui->set_scale(p, -1.0));
    EXPECT_TRUE(gui->set_scale(p, 1.0));
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(w, 326u);
    // The host's timer at the editor's frame rate and the display connection drive the window.
    ASSERT_EQ(instance->Timers().size(), 1u);
    EXPECT_EQ(instance->Timers()[0].periodMs, 40u);
    EXPECT_EQ(instance->Fds().size(), 1u);
    gui->destroy(p);
    Pump(50);
    EXPECT_TRUE(host->Children().empty());
    EXPECT_TRUE(instance->Timers().empty());
    EXPECT_TRUE(instance->Fds().empty());
}

TEST_F(ClapGuiTest, ADragGivesGestureBeginValuesAndGestureEndInTheOutputQueue)
{
    const unsigned long editor = OpenEditor();
    ASSERT_NE(editor, 0u);
    const int flushes = instance->FlushRequests();
    host->MoveTo(editor, kKnobX, kKnobY);
    host->Press(1);
    Pump(30);
    for (int32_t moved = -8; moved >= -80; moved -= 8)
    {
        host->MoveTo(editor, kKnobX, kKnobY + moved);
        Pump(10);
    }
    host->Release(1);
    Pump(100);
    EXPECT_GT(instance->FlushRequests(), flushes) << "asked for a flush: the host was not processing";
    const std::vector<host::ClapOutputEvent> events = instance->TakeOutputEvents();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(events.front().paramId, 1u);
    EXPECT_EQ(events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_EQ(events.back().paramId, 1u);
    double last = 40.0;
    for (size_t i = 1; i + 1 < events.size(); ++i)
    {
        EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE) << i;
        EXPECT_EQ(events[i].paramId, 1u);
        EXPECT_GE(events[i].value, last) << "dragging up raises Compress";
        last = events[i].value;
    }
    EXPECT_GT(last, 40.0);
    double value = 0.0;
    ASSERT_TRUE(instance->ParamValue(1, value));
    EXPECT_EQ(value, last);

    // Active but not processing: the flush the plug-in asks for runs on the audio thread.
    ASSERT_TRUE(instance->Activate(kSampleRate, 1, 256));
    Pump(600); // past the double-click interval: the next press starts a new drag
    host->MoveTo(editor, kKnobX, kKnobY);
    host->Press(1);
    Pump(30);
    host->MoveTo(editor, kKnobX, kKnobY - 24);
    Pump(30);
    host->Release(1);
    Pump(100);
    const std::vector<host::ClapOutputEvent> flushed = instance->TakeOutputEvents();
    ASSERT_GE(flushed.size(), 3u);
    EXPECT_EQ(flushed.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(flushed.back().type, CLAP_EVENT_PARAM_GESTURE_END);

    // While the host processes, the next block carries them instead of a flush.
    host::ClapPortBuffers buffers;
    std::string error;
    ASSERT_TRUE(buffers.Prepare(*instance, 256, false, error));
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            instance->RunAudio(
                [&]
                {
                    instance->StartProcessing();
                    while (!stop)
                    {
                        buffers.Process(*instance, 256, nullptr, 0);
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                    instance->StopProcessing();
                });
        });
    Pump(600); // past the double-click interval: this press starts a new drag
    const int flushesBefore = instance->FlushRequests();
    host->MoveTo(editor, kKnobX, kKnobY);
    host->Press(1);
    Pump(30);
    host->MoveTo(editor, kKnobX, kKnobY + 40);
    Pump(30);
    host->Release(1);
    Pump(100);
    stop = true;
    audio.join();
    instance->Deactivate();
    EXPECT_EQ(instance->FlushRequests(), flushesBefore);
    const std::vector<host::ClapOutputEvent> processed = instance->TakeOutputEvents();
    ASSERT_GE(processed.size(), 3u);
    EXPECT_EQ(processed.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(processed.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    gui->destroy(instance->Plugin());
}

TEST_F(ClapGuiTest, TheWindowShowsWhatTheVst2BuildsWindowShows)
{
    // One state in both builds: the CLAP state handed to the VST 2 build as its program chunk.
    ASSERT_TRUE(instance->LoadState(StateBytes({0.0, 83.0, 55.0, 4.5, -6.0})));
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->SaveState(state));
    const unsigned long clapEditor = OpenEditor();
    ASSERT_NE(clapEditor, 0u);

    LoadedModule module;
    ASSERT_TRUE(module.Loaded());
    AEffect* effect = module.NewInstance();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(Dispatch(effect, effSetChunk, 1, static_cast<intptr_t>(state.size()), state.data()), 1);
    TestHost vstHost(560, 380);
    ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, vstHost.ParentPointer()), 1);
    vstHost.idleEffects.push_back(effect);
    for (int i = 0; i < 15; ++i)
    {
        vstHost.Pump(10);
        Pump(10);
    }
    const std::vector<unsigned long> vstChildren = vstHost.Children();
    ASSERT_EQ(vstChildren.size(), 1u);
    const std::unique_ptr<KitMemBitmap> clapShot = host->Screenshot(clapEditor);
    const std::unique_ptr<KitMemBitmap> vstShot = vstHost.Screenshot(vstChildren[0]);
    ASSERT_NE(clapShot, nullptr);
    ASSERT_NE(vstShot, nullptr);
    WritePngArtifact(*clapShot, ArtifactPath("clap-window.png"));
    ASSERT_EQ(clapShot->Width(), vstShot->Width());
    ASSERT_EQ(clapShot->Height(), vstShot->Height());
    int64_t differing = 0;
    for (int32_t y = 0; y < clapShot->Height(); ++y)
        for (int32_t x = 0; x < clapShot->Width(); ++x)
            differing += clapShot->Pixels()[y * clapShot->RowSpan() + x] !=
                         vstShot->Pixels()[y * vstShot->RowSpan() + x];
    EXPECT_EQ(differing, 0);
    int64_t painted = 0; // not a blank window in both
    for (int32_t y = 0; y < clapShot->Height(); ++y)
        for (int32_t x = 0; x < clapShot->Width(); ++x)
            painted += clapShot->Pixels()[y * clapShot->RowSpan() + x] != clapShot->Pixels()[0];
    EXPECT_GT(painted, clapShot->Width() * clapShot->Height() / 4);
    Dispatch(effect, effEditClose);
    module.CloseInstance(effect);
    gui->destroy(instance->Plugin());
}

} // namespace
