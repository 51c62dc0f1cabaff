// The real Gravlen.so on a desktop that asks for a larger scale: the size the host is told, the
// window it gets, and what the window shows.
#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <string>

namespace
{

// Sets the server's resource string (what `xrdb` would load) and GDK_SCALE for one test, and
// puts both back afterwards: every later connection reads them.
class DesktopSettings
{
public:
    DesktopSettings(_XDisplay* connection, const char* resources, const char* gdkScale) : display(connection)
    {
        if (const char* before = std::getenv("GDK_SCALE"))
            gdkScaleBefore = before;
        if (gdkScale)
            setenv("GDK_SCALE", gdkScale, 1);
        else
            unsetenv("GDK_SCALE");
        Window root = DefaultRootWindow(display);
        if (resources)
            XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(resources), static_cast<int>(std::strlen(resources)));
        else
            XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
        XSync(display, False);
    }
    ~DesktopSettings()
    {
        XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
        XSync(display, False);
        if (gdkScaleBefore)
            setenv("GDK_SCALE", gdkScaleBefore->c_str(), 1);
        else
            unsetenv("GDK_SCALE");
    }

private:
    _XDisplay* display;
    std::optional<std::string> gdkScaleBefore;
};

struct ScaleCase
{
    const char* name;
    const char* resources;
    const char* gdkScale;
    int32_t width, height;
};

class ScaledWindow : public ::testing::TestWithParam<ScaleCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestXServerRunning()) << "Xvfb did not start";
        ASSERT_TRUE(module.Loaded()) << GRAVLEN_MODULE_PATH << ": " << dlerror();
        host = std::make_unique<TestHost>(20, 20, 700, 1060);
        ASSERT_NE(host->Connection(), nullptr);
        effect = module.NewInstance();
        ASSERT_NE(effect, nullptr);
        LoadedModule::calls.clear();
    }
    void TearDown() override
    {
        module.CloseInstance(effect);
        host.reset();
    }

    LoadedModule module;
    std::unique_ptr<TestHost> host;
    AEffect* effect = nullptr;
};

TEST_P(ScaledWindow, TheHostIsToldTheScaledSizeAndTheWindowOpensAtIt)
{
    const ScaleCase& c = GetParam();
    DesktopSettings desktop(host->Connection(), c.resources, c.gdkScale);

    ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(c.width, rect->right - rect->left);
    EXPECT_EQ(c.height, rect->bottom - rect->top);

    ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, host->ParentPointer()), 1);
    host->idleEffects.push_back(effect);
    host->Pump(200);
    ASSERT_EQ(host->Children().size(), 1u);
    const unsigned long editor = host->Children().back();
    int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(host->Geometry(editor, x, y, w, h));
    EXPECT_EQ(c.width, w);
    EXPECT_EQ(c.height, h);
    // The host read the size it opens with, so it is not asked for other room.
    for (const HostCall& call : LoadedModule::calls)
        EXPECT_NE(audioMasterSizeWindow, call.opcode);

    // The face fills the window: the bottom-right screw is drawn at the scaled corner.
    const std::unique_ptr<KitMemBitmap> shot = host->Screenshot(editor);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(c.width, shot->Width());
    long corner = 0;
    for (int32_t dy = -3; dy <= 3; ++dy)
        for (int32_t dx = -3; dx <= 3; ++dx)
        {
            const uint32_t p = shot->Row(c.height * (518 - 10) / 518 + dy)[c.width * (326 - 10) / 326 + dx];
            corner += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    EXPECT_GT(corner, 0) << "painted to the last corner";
    EXPECT_EQ(Dispatch(effect, effEditClose), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ScaledWindow,
    ::testing::Values(ScaleCase{"FontDpi192", "Xft.antialias:\t1\nXft.dpi:\t192\n", nullptr, 652, 1036},
                      ScaleCase{"FontDpi144", "Xft.dpi:\t144\n", "2", 489, 777},
                      ScaleCase{"GdkScale2", nullptr, "2", 652, 1036},
                      ScaleCase{"Plain", "Xft.dpi:\t96\n", nullptr, 326, 518}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(ScaledWindowResize, AScaleChangeWhileOpenAsksTheHostForRoom)
{
    // The window opens at 1x; the desktop then says 2x and the editor reads it again when the
    // host asks (a VST 2 host asks the size again before it reopens the window).
    ASSERT_TRUE(TestXServerRunning());
    LoadedModule module;
    ASSERT_TRUE(module.Loaded());
    TestHost host(20, 20, 700, 1060);
    AEffect* effect = module.NewInstance();
    ASSERT_NE(effect, nullptr);
    {
        DesktopSettings plain(host.Connection(), "Xft.dpi:\t96\n", nullptr);
        ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, host.ParentPointer()), 1);
        host.idleEffects.push_back(effect);
        host.Pump(100);
        EXPECT_EQ(Dispatch(effect, effEditClose), 1);
    }
    {
        DesktopSettings doubled(host.Connection(), "Xft.dpi:\t192\n", nullptr);
        LoadedModule::calls.clear();
        ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, host.ParentPointer()), 1);
        host.Pump(150);
        // Opened without asking the size first: the window is 2x and the host is asked for it.
        bool asked = false;
        for (const HostCall& call : LoadedModule::calls)
            if (call.opcode == audioMasterSizeWindow)
            {
                asked = true;
                EXPECT_EQ(652, call.index);
                EXPECT_EQ(1036, call.value);
            }
        EXPECT_TRUE(asked);
        int32_t x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(host.Children().size(), 1u);
        ASSERT_TRUE(host.Geometry(host.Children().back(), x, y, w, h));
        EXPECT_EQ(652, w);
        EXPECT_EQ(1036, h);
        EXPECT_EQ(Dispatch(effect, effEditClose), 1);
    }
    module.CloseInstance(effect);
}

// The editor at 2x on a desktop at 192 DPI, as the server shows it; null on failure.
std::unique_ptr<KitMemBitmap> ShotAtTwiceTheSize(LoadedModule& module)
{
    TestHost host(20, 20, 700, 1060);
    DesktopSettings doubled(host.Connection(), "Xft.dpi:\t192\n", nullptr);
    AEffect* effect = module.NewInstance();
    if (!effect)
        return nullptr;
    std::unique_ptr<KitMemBitmap> shot;
    if (Dispatch(effect, effEditOpen, 0, 0, host.ParentPointer()) == 1)
    {
        host.idleEffects.push_back(effect);
        host.Pump(250);
        if (host.Children().size() == 1)
            shot = host.Screenshot(host.Children().back());
        Dispatch(effect, effEditClose);
    }
    module.CloseInstance(effect);
    return shot;
}

TEST(ScaledWindowDepth, OnA16BitScreenTheFaceAtTwiceTheSizeIsConvertedWhole)
{
    ASSERT_TRUE(TestXServerRunning());
    LoadedModule module;
    ASSERT_TRUE(module.Loaded());
    const std::unique_ptr<KitMemBitmap> full = ShotAtTwiceTheSize(module);
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(652, full->Width());
    ASSERT_EQ(1036, full->Height());

    const std::string previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    {
        PrivateXServer server(16);
        ASSERT_TRUE(server.Running()) << "Xvfb at depth 16 did not start";
        const std::unique_ptr<KitMemBitmap> reduced = ShotAtTwiceTheSize(module);
        ASSERT_NE(reduced, nullptr);
        ASSERT_EQ(652, reduced->Width());
        ASSERT_EQ(1036, reduced->Height());
        // The 16-bit server holds 5-6-5 values: the 24-bit picture cut to the same bits, every
        // pixel of the larger face.
        int32_t differing = 0;
        for (int32_t y = 0; y < full->Height(); ++y)
            for (int32_t x = 0; x < full->Width(); ++x)
            {
                const uint32_t r = full->Row(y)[x];
                const uint32_t expected = (((r >> 19) & 0x1F) << 11) | (((r >> 10) & 0x3F) << 5) | ((r >> 3) & 0x1F);
                differing += (reduced->Row(y)[x] & 0xFFFF) != expected;
            }
        EXPECT_EQ(0, differing);
    }
    setenv("DISPLAY", previous.c_str(), 1);
}

} // namespace
