// Gravlen's LV2 UI as a host meets it: found through lilv in the built bundle, its binary loaded
// and instantiated with a parent window on a private X server, driven by idle calls and port
// events, and used with XTest as a hand would. What it writes to the host is recorded and
// compared with what the editor's effect shows; its pictures are compared with the same editor
// drawn window-less, as the VST 2 build's windows are.
#include "ControlPeakMeter.h"
#include "ControlReductionMeter.h"
#include "EffectFactory.h"
#include "GravlenEditor.h"
#include "GravlenParams.h"
#include "LilvHost.h"
#include "Lv2MeterHold.h"
#include "Lv2PortLayout.h"
#include "PngArtifact.h"
#include "X11TestSupport.h"
#include "kit/KitSysBitmap.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One call the UI made into its host.
struct UiCall
{
    enum Kind
    {
        Write,
        TouchBegin,
        TouchEnd,
        Resize,
    } kind;
    uint32_t port;
    float value;
};

// The UI binary and its type as lilv describes them.
struct UiInfo
{
    std::string uri;
    std::string binaryPath;
    bool isX11 = false;
    int count = 0;
};

UiInfo FindUi()
{
    UiInfo info;
    Lv2World world;
    if (!world.Plugin())
        return info;
    LilvNode* x11 = lilv_new_uri(world.World(), LV2_UI__X11UI);
    LilvUIs* uis = lilv_plugin_get_uis(world.Plugin());
    LILV_FOREACH(uis, i, uis)
    {
        const LilvUI* ui = lilv_uis_get(uis, i);
        ++info.count;
        info.uri = lilv_node_as_uri(lilv_ui_get_uri(ui));
        info.isX11 = lilv_ui_is_a(ui, x11);
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        info.binaryPath = path ? path : "";
        lilv_free(path);
    }
    lilv_uis_free(uis);
    lilv_node_free(x11);
    return info;
}

// The UI library, loaded once for the test process, as hosts keep a UI binary loaded.
const LV2UI_Descriptor* UiDescriptor()
{
    static const LV2UI_Descriptor* descriptor = []() -> const LV2UI_Descriptor*
    {
        const UiInfo info = FindUi();
        void* library =
            info.binaryPath.empty() ? nullptr : dlopen(info.binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        return entry ? entry(0) : nullptr;
    }();
    return descriptor;
}

// A host's side of one UI instance: the features it offers and the calls it receives.
class UiInstance
{
public:
    struct Options
    {
        bool parent = true;
        bool touch = true;
        bool resize = true;
        const char* pluginUri = DescribeEffect().lv2Uri;
    };

    UiInstance(unsigned long parentWindow, const Options& options)
    {
        const LV2UI_Descriptor* descriptor = UiDescriptor();
        if (!descriptor)
            return;
        touchData = {this, &UiInstance::Touch};
        resizeData = {this, &UiInstance::Resize};
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parentWindow))};
        touchFeature = {LV2_UI__touch, &touchData};
        resizeFeature = {LV2_UI__resize, &resizeData};
        mapFeature = {LV2_URID__map, Urids().MapFeatureData()};
        idleFeature = {LV2_UI__idleInterface, nullptr};
        features = {&mapFeature, &idleFeature};
        if (options.parent)
            features.push_back(&parentFeature);
        if (options.touch)
            features.push_back(&touchFeature);
        if (options.resize)
            features.push_back(&resizeFeature);
        features.push_back(nullptr);
        handle = descriptor->instantiate(descriptor, options.pluginUri, GRAVLEN_LV2_BUNDLE_URI,
                                         &UiInstance::Write, this, &widget, features.data());
        if (handle)
            idle =
                static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    }
    ~UiInstance()
    {
        if (handle)
            UiDescriptor()->cleanup(handle);
    }
    bool Ok() const { return handle != nullptr; }
    unsigned long Window() const { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(widget)); }

    void PortEvent(uint32_t port, float value)
    {
        UiDescriptor()->port_event(handle, port, sizeof value, 0, &value);
    }
    int Idle() { return idle ? idle->idle(handle) : -1; }

    std::vector<UiCall> calls;

private:
    static void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                      const void* buffer)
    {
        auto* self = static_cast<UiInstance*>(controller);
        float value = NAN;
        if (size == sizeof value && format == 0)
            std::memcpy(&value, buffer, sizeof value);
        self->calls.push_back({UiCall::Write, port, value});
    }
    static void Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        static_cast<UiInstance*>(handle)->calls.push_back(
            {grabbed ? UiCall::TouchBegin : UiCall::TouchEnd, port, 0});
    }
    static int Resize(LV2UI_Feature_Handle handle, int width, int height)
    {
        static_cast<UiInstance*>(handle)->calls.push_back(
            {UiCall::Resize, static_cast<uint32_t>(width), static_cast<float>(height)});
        return 0;
    }

    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Touch touchData{};
    LV2UI_Resize resizeData{};
    LV2_Feature parentFeature{}, touchFeature{}, resizeFeature{}, mapFeature{}, idleFeature{};
    std::vector<const LV2_Feature*> features;
};

// The editor of the effect built into this test, drawn into its surface as a window's ticks
// would, with the values set as a VST 2 host sets them.
struct Reference
{
    Reference() : effect(CreateEffect())
    {
        effect->SetSampleRate(44100.0);
        effect->Reset();
        effect->NotifyAllParameters();
        graphics = dynamic_cast<IGraphics*>(effect->Editor());
        graphics->Paint({0, 0, kEditorWidth, kEditorHeight});
        for (int32_t i = 0; i < graphics->ControlCount(); ++i)
        {
            peakMeter = peakMeter ? peakMeter : dynamic_cast<ControlPeakMeter*>(graphics->ControlAt(i));
            reductionMeter = reductionMeter ? reductionMeter
                                            : dynamic_cast<ControlReductionMeter*>(graphics->ControlAt(i));
        }
        Tick(); // the meters take the reset
    }
    void Set(int32_t index, double value)
    {
        effect->SetParameterFromHost(index, effect->ParamAt(index)->ToNormalized(value));
        Tick();
    }
    void Tick()
    {
        ControlRect dirty;
        if (graphics->CollectDirtyRect(dirty))
            graphics->Paint(dirty);
    }
    std::unique_ptr<IEffectBase> effect;
    IGraphics* graphics = nullptr;
    ControlPeakMeter* peakMeter = nullptr;
    ControlReductionMeter* reductionMeter = nullptr;
};

const ControlRect kPeakColumn = {231, 157, 240, 396};
const ControlRect kReductionColumn = {257, 157, 266, 396};

bool Inside(const ControlRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Pixels that differ between a screenshot and the reference, within area or outside the meters.
int32_t Differing(const KitBitmap& shot, const KitBitmap& render, const ControlRect* area = nullptr)
{
    int32_t count = 0;
    for (int32_t y = 0; y < kEditorHeight; ++y)
        for (int32_t x = 0; x < kEditorWidth; ++x)
        {
            const bool counted =
                area ? Inside(*area, x, y) : !Inside(kPeakColumn, x, y) && !Inside(kReductionColumn, x, y);
            count += counted && (shot.Row(y)[x] & 0xFFFFFF) != (render.Row(y)[x] & 0xFFFFFF);
        }
    return count;
}

class Lv2UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestXServerRunning()) << "Xvfb did not start";
        ASSERT_NE(UiDescriptor(), nullptr) << "the UI binary was not found or not loaded";
        host = std::make_unique<TestHost>();
        ASSERT_NE(host->Connection(), nullptr);
        effectForLayout.reset(CreateEffect());
        layout = std::make_unique<Lv2PortLayout>(*effectForLayout, DescribeEffect());
    }
    void TearDown() override
    {
        ui.reset();
        host.reset();
    }

    void Open(const UiInstance::Options& options = {})
    {
        ui = std::make_unique<UiInstance>(host->Window(), options);
        ASSERT_TRUE(ui->Ok());
        host->idleCalls = {[this]
                           {
                               if (ui)
                                   ui->Idle();
                           }};
        // Hosts send every control port's value first (a later parameter's port follows the
        // latency, meter and key ports, not the first controls).
        for (uint32_t i = 0; i < layout->ControlCount(); ++i)
        {
            const Lv2ControlPort& port = layout->Control(i);
            ui->PortEvent(layout->ControlPort(i),
                          PortValueFromParam(port, effectForLayout->ParamAt(port.param)->Value()));
        }
        host->Pump(200);
        ui->calls.clear();
    }

    uint32_t ControlPortOf(int32_t param) const
    {
        for (uint32_t i = 0; i < layout->ControlCount(); ++i)
            if (layout->Control(i).param == param)
                return layout->ControlPort(i);
        return UINT32_MAX;
    }

    std::vector<UiCall> CallsOn(uint32_t port) const
    {
        std::vector<UiCall> on;
        for (const UiCall& call : ui->calls)
            if (call.kind != UiCall::Resize && call.port == port)
                on.push_back(call);
        return on;
    }

    std::unique_ptr<TestHost> host;
    std::unique_ptr<UiInstance> ui;
    std::unique_ptr<IEffectBase> effectForLayout;
    std::unique_ptr<Lv2PortLayout> layout;
};

TEST_F(Lv2UiTest, TheBundleDescribesOneX11UiWhoseBinaryIsInTheBundle)
{
    const UiInfo info = FindUi();
    EXPECT_EQ(info.count, 1);
    EXPECT_TRUE(info.isX11);
    EXPECT_EQ(info.uri, std::string(DescribeEffect().lv2Uri) + "#ui");
    EXPECT_NE(info.binaryPath.find("/Gravlen.lv2/GravlenUI.so"), std::string::npos) << info.binaryPath;
}

TEST_F(Lv2UiTest, EmbedsItselfInTheParentAtTheEditorsSizeAndLeavesWithCleanup)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<unsigned long> children = host->Children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], ui->Window());
    int32_t x = -1, y = -1, w = 0, h = 0;
    ASSERT_TRUE(host->Geometry(ui->Window(), x, y, w, h));
    EXPECT_EQ(w, kEditorWidth);
    EXPECT_EQ(h, kEditorHeight);
    EXPECT_EQ(ui->Idle(), 0);

    // The size was announced through ui:resize while instantiating (Open clears the record, so
    // open a second one to see it).
    UiInstance second(host->Window(), {});
    ASSERT_TRUE(second.Ok());
    ASSERT_FALSE(second.calls.empty());
    EXPECT_EQ(second.calls[0].kind, UiCall::Resize);
    EXPECT_EQ(second.calls[0].port, static_cast<uint32_t>(kEditorWidth));
    EXPECT_EQ(second.calls[0].value, static_cast<float>(kEditorHeight));

    ui.reset();
    host->Pump(50);
    EXPECT_EQ(host->Children().size(), 1u) << "only the second UI's window is left";
}

TEST_F(Lv2UiTest, RefusesWhatItCannotServe)
{
    const struct
    {
        const char* name;
        UiInstance::Options options;
    } cases[] = {
        {"no parent window", {false, true, true, DescribeEffect().lv2Uri}},
        {"another plug-in", {true, true, true, "urn:example:another-plugin"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UiInstance refused(host->Window(), c.options);
        EXPECT_FALSE(refused.Ok());
    }
    host->Pump(50);
    EXPECT_TRUE(host->Children().empty());
}

TEST_F(Lv2UiTest, DraggingCompressWritesThePortBetweenTouchBeginAndEnd)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const uint32_t compress = ControlPortOf(kParamCompress);
    // From the Compress knob's centre, 152 pixels up in steps as a hand moves: a quarter of the
    // knob's 608-pixel range, 40 % -> 65 %.
    host->MoveTo(ui->Window(), 107, 160);
    host->Press(1);
    host->Pump(30);
    for (int32_t moved = 8; moved <= 152; moved += 8)
    {
        host->MoveTo(ui->Window(), 107, 160 - moved);
        host->Pump(10);
    }
    host->Release(1);
    host->Pump(60);

    const std::vector<UiCall> calls = CallsOn(compress);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, UiCall::TouchBegin);
    EXPECT_EQ(calls.back().kind, UiCall::TouchEnd);
    float last = 40.0f;
    for (size_t i = 1; i + 1 < calls.size(); ++i)
    {
        ASSERT_EQ(calls[i].kind, UiCall::Write) << "call " << i;
        EXPECT_GE(calls[i].value, last) << "call " << i;
        last = calls[i].value;
    }
    EXPECT_NEAR(last, 65.0f, 1e-3f);
    EXPECT_EQ(CallsOn(compress).size(), ui->calls.size()) << "nothing but Compress was written";

    // The host echoing the value back changes nothing and writes nothing.
    ui->calls.clear();
    ui->PortEvent(compress, last);
    host->Pump(60);
    EXPECT_TRUE(ui->calls.empty());
}

// A change outside a drag is a gesture of its own: with ui:touch offered it is bracketed by touch
// begin and end, without it the write comes alone.
TEST_F(Lv2UiTest, ATypedValueIsOneWriteInAGestureOfItsOwn)
{
    for (const bool offerTouch : {true, false})
    {
        SCOPED_TRACE(offerTouch ? "with ui:touch" : "without ui:touch");
        ASSERT_NO_FATAL_FAILURE(Open({true, offerTouch, true, DescribeEffect().lv2Uri}));
        const uint32_t mix = ControlPortOf(kParamMix);
        // Double-click the Mix readout, type a value, Enter.
        host->Click(ui->Window(), 52, 395);
        host->Click(ui->Window(), 52, 395);
        host->Pump(80);
        host->Type("25");
        host->Key(XK_Return);
        host->Pump(150);
        std::vector<UiCall::Kind> kinds;
        for (const UiCall& call : CallsOn(mix))
        {
            kinds.push_back(call.kind);
            if (call.kind == UiCall::Write)
            {
                EXPECT_EQ(call.value, 25.0f);
            }
        }
        const std::vector<UiCall::Kind> expected =
            offerTouch ? std::vector<UiCall::Kind>{UiCall::TouchBegin, UiCall::Write, UiCall::TouchEnd}
                       : std::vector<UiCall::Kind>{UiCall::Write};
        EXPECT_EQ(kinds, expected);
        ui.reset();
    }
}

TEST_F(Lv2UiTest, TheBypassSwitchWritesTheEnabledPortInverted)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The enabled port's 0 is Bypass on.
    const uint32_t enabled = ControlPortOf(kParamBypass);
    host->Click(ui->Window(), 60, 50);
    host->Pump(100);
    const std::vector<UiCall> bypass = CallsOn(enabled);
    ASSERT_EQ(bypass.size(), 3u);
    EXPECT_EQ(bypass[0].kind, UiCall::TouchBegin);
    EXPECT_EQ(bypass[1].kind, UiCall::Write);
    EXPECT_EQ(bypass[1].value, 0.0f);
    EXPECT_EQ(bypass[2].kind, UiCall::TouchEnd);
}

TEST_F(Lv2UiTest, HostChangesMoveTheEditorAsOnTheVst2EditorAndWriteNothingBack)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Reference reference;
    const unsigned long window = ui->Window();
    const std::unique_ptr<KitMemBitmap> opened = host->Screenshot(window);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(WritePngArtifact(*opened, ArtifactPath("lv2-ui-default.png")));
    EXPECT_EQ(Differing(*opened, *reference.graphics->DrawSurface()), 0) << "default";

    // Automation, a preset, a restore: all reach the UI as port values.
    const struct
    {
        int32_t param;
        double value;
    } changes[] = {{kParamMix, 25.0}, {kParamCompress, 72.0}, {kParamInput, -3.5}, {kParamMakeUp, 6.1}};
    for (const auto& change : changes)
    {
        ui->PortEvent(ControlPortOf(change.param), static_cast<float>(change.value));
        reference.Set(change.param, change.value);
    }
    host->Pump(200);
    const std::unique_ptr<KitMemBitmap> moved = host->Screenshot(window);
    ASSERT_TRUE(WritePngArtifact(*moved, ArtifactPath("lv2-ui-automated.png")));
    EXPECT_EQ(Differing(*moved, *reference.graphics->DrawSurface()), 0) << "after the host's changes";
    EXPECT_GT(Differing(*moved, *opened), 0) << "the knobs, readouts and mascot moved";

    ui->PortEvent(ControlPortOf(kParamBypass), 0.0f);
    reference.Set(kParamBypass, 1.0);
    host->Pump(200);
    const std::unique_ptr<KitMemBitmap> bypassed = host->Screenshot(window);
    ASSERT_TRUE(WritePngArtifact(*bypassed, ArtifactPath("lv2-ui-bypassed.png")));
    EXPECT_EQ(Differing(*bypassed, *reference.graphics->DrawSurface()), 0) << "bypassed";

    EXPECT_TRUE(ui->calls.empty()) << ui->calls.size() << " calls into the host";
}

TEST_F(Lv2UiTest, MeterPortsShowTheFramesTheVst2MetersShowAtTheSameLevels)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Reference reference;
    ASSERT_TRUE(reference.peakMeter && reference.reductionMeter);
    const struct
    {
        double peakDb;
        double reductionDb;
    } cases[] = {{-14.5, -2.0}, {-6.0, -6.0}, {0.0, -21.0}}; // each rises, which both meters show at once
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.peakDb);
        // The plug-in's meter ports at these levels, then the meters' steady state.
        for (uint32_t i = 0; i < layout->MeterCount(); ++i)
        {
            const bool isPeak = layout->Meter(i).kind == MeterKind::Peak;
            ui->PortEvent(layout->FirstMeter() + i, isPeak ? PeakPortDb(std::pow(10.0, c.peakDb / 20.0))
                                                           : ReductionPortDb(c.reductionDb));
        }
        host->Pump(300);
        // The same levels as the VST 2 editor's tick hands them to its meters, block by block.
        for (int32_t block = 0; block < 40; ++block)
        {
            reference.peakMeter->Advance(std::pow(10.0, c.peakDb / 20.0), 110);
            reference.reductionMeter->Advance(c.reductionDb, 110);
        }
        reference.Tick();
        const std::unique_ptr<KitMemBitmap> shot = host->Screenshot(ui->Window());
        ASSERT_NE(shot, nullptr);
        if (c.peakDb == -6.0)
        {
            ASSERT_TRUE(WritePngArtifact(*shot, ArtifactPath("lv2-ui-meters-6db.png")));
        }
        EXPECT_EQ(Differing(*shot, *reference.graphics->DrawSurface(), &kPeakColumn), 0) << "level meter";
        EXPECT_EQ(Differing(*shot, *reference.graphics->DrawSurface(), &kReductionColumn), 0) << "reduction";
    }
    EXPECT_TRUE(ui->calls.empty());
}

// When the ports go quiet the meters fall as the VST 2 editor's do, on the clock: not at once,
// and with a one-second time constant, so they are still well above the floor half a second on.
TEST_F(Lv2UiTest, MetersFallOnTheClockWhenThePortsGoQuiet)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Reference loud, quiet;
    ASSERT_TRUE(loud.peakMeter && loud.reductionMeter);
    loud.peakMeter->Advance(1.0, 441);
    loud.reductionMeter->Advance(-21.0, 441);
    loud.Tick();
    auto setPorts = [&](float peakDb, float reductionDb)
    {
        for (uint32_t i = 0; i < layout->MeterCount(); ++i)
            ui->PortEvent(layout->FirstMeter() + i,
                          layout->Meter(i).kind == MeterKind::Peak ? peakDb : reductionDb);
    };
    setPorts(0.0f, -21.0f);
    host->Pump(200);
    const std::unique_ptr<KitMemBitmap> full = host->Screenshot(ui->Window());
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(Differing(*full, *loud.graphics->DrawSurface(), &kPeakColumn), 0);
    ASSERT_EQ(Differing(*full, *loud.graphics->DrawSurface(), &kReductionColumn), 0);

    const auto quietFrom = std::chrono::steady_clock::now();
    setPorts(kMeterFloorDb, 0.0f);
    host->Pump(500);
    const std::unique_ptr<KitMemBitmap> falling = host->Screenshot(ui->Window());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - quietFrom).count();
    ASSERT_NE(falling, nullptr);
    for (const ControlRect* column : {&kPeakColumn, &kReductionColumn})
    {
        EXPECT_GT(Differing(*falling, *loud.graphics->DrawSurface(), column), 0) << "it fell";
        // About 5 seconds to the floor; a test process stalled that long proves nothing here.
        if (seconds < 3.0)
        {
            EXPECT_GT(Differing(*falling, *quiet.graphics->DrawSurface(), column), 0) << "not at once";
        }
    }
}
} // namespace
