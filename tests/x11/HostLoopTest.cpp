// A host that never calls effEditIdle but runs a GLib main loop on the thread that opens the
// editor (as GTK hosts do): the layer's own timer on that loop takes the events and redraws.
#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <dlfcn.h>
#include <thread>

namespace
{
// The host's GLib, loaded into the process for everyone to find, as a GTK host has it.
struct GLib
{
    GLib()
    {
        handle = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!handle)
            return;
        contextDefault = reinterpret_cast<void* (*)()>(dlsym(handle, "g_main_context_default"));
        acquire = reinterpret_cast<int (*)(void*)>(dlsym(handle, "g_main_context_acquire"));
        release = reinterpret_cast<void (*)(void*)>(dlsym(handle, "g_main_context_release"));
        iteration = reinterpret_cast<int (*)(void*, int)>(dlsym(handle, "g_main_context_iteration"));
    }
    bool Usable() const { return contextDefault && acquire && release && iteration; }

    // Runs the default context for about ms milliseconds. It never blocks in the loop, so a
    // layer that added no source fails the checks instead of hanging the test.
    void Run(int32_t ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
        {
            while (iteration(nullptr, 0))
            {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void* handle = nullptr;
    void* (*contextDefault)() = nullptr;
    int (*acquire)(void*) = nullptr;
    void (*release)(void*) = nullptr;
    int (*iteration)(void*, int) = nullptr;
};

TEST(HostLoop, AGLibHostThatNeverIdlesStillGetsInputAndRedraws)
{
    ASSERT_TRUE(TestXServerRunning()) << "Xvfb did not start";
    GLib glib;
    ASSERT_TRUE(glib.Usable()) << "libglib-2.0.so.0";
    LoadedModule module;
    ASSERT_TRUE(module.Loaded());
    TestHost host;
    AEffect* effect = module.NewInstance();
    ASSERT_NE(effect, nullptr);

    // This thread runs the loop, as a GTK host's user-interface thread does while it dispatches.
    ASSERT_TRUE(glib.acquire(glib.contextDefault()));
    effect->setParameter(effect, 1, 0.0f);
    ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, host.ParentPointer()), 1);
    glib.Run(200);
    const unsigned long editor = host.Children().at(0);
    const std::unique_ptr<KitMemBitmap> before = host.Screenshot(editor);
    ASSERT_NE(before, nullptr);

    // Input: a drag of the Compress knob 152 pixels up.
    host.MoveTo(editor, 107, 150);
    host.Press(1);
    glib.Run(60);
    for (int32_t dy = 8; dy <= 152; dy += 8)
    {
        host.MoveTo(editor, 107, 150 - dy);
        glib.Run(15);
    }
    host.Release(1);
    glib.Run(100);
    EXPECT_NEAR(effect->getParameter(effect, 1), 0.25, 1e-3);

    // Redraws: the knob and its readout show the new value.
    const std::unique_ptr<KitMemBitmap> after = host.Screenshot(editor);
    int32_t changed = 0;
    for (int32_t y = 85; y < 237; ++y)
        for (int32_t x = 31; x < 183; ++x)
            changed += (before->Row(y)[x] & 0xFFFFFF) != (after->Row(y)[x] & 0xFFFFFF);
    EXPECT_GT(changed, 100);

    // Closing takes the timer off the loop: running it afterwards touches nothing of the editor.
    EXPECT_EQ(Dispatch(effect, effEditClose), 1);
    glib.Run(100);
    module.CloseInstance(effect);
    glib.release(glib.contextDefault());
}
} // namespace
