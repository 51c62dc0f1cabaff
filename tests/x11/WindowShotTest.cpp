// Screenshots of the real Gravlen.so's X11 window in three states a musician sees (just opened,
// compressing, bypassed), kept as PNG artifacts and compared with the editor drawn window-less
// in this process: what the server shows must be the editor's own picture, pixel for pixel.
#include "EffectFactory.h"
#include "Gravlen.h"
#include "GravlenEditor.h"
#include "PngArtifact.h"
#include "X11TestSupport.h"
#include "kit/KitSysBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <ostream>

namespace
{
// The two meter columns: their ballistics run on the clock as well as on the samples, so they
// are only required to move, not to match. Everything else, the readouts the meters' paints cut
// through included, must be the editor's own picture however many paints crossed it.
const ControlRect kPeakColumn = {231, 157, 240, 396};
const ControlRect kReductionColumn = {257, 157, 266, 396};

bool InMeters(int32_t x, int32_t y)
{
    for (const ControlRect& r : {kPeakColumn, kReductionColumn})
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// The same effect built into this test, drawn into its surface as the window's ticks would.
struct Reference
{
    Reference() : effect(static_cast<Gravlen*>(CreateEffect()))
    {
        effect->SetSampleRate(44100.0);
        effect->Reset();
        effect->NotifyAllParameters();
        graphics = dynamic_cast<IGraphics*>(effect->Editor());
        graphics->Paint({0, 0, kEditorWidth, kEditorHeight});
    }
    void Tick()
    {
        ControlRect dirty;
        if (graphics->CollectDirtyRect(dirty))
            graphics->Paint(dirty);
    }
    std::unique_ptr<Gravlen> effect;
    IGraphics* graphics = nullptr;
};

// Blocks of a 220 Hz tone at -3 dB, in blocks of 441 frames, to the module and the reference.
void PlayTone(AEffect* module, Reference& reference, TestHost& host, double seconds)
{
    const double amplitude = std::pow(10.0, -3.0 / 20.0);
    double left[441], right[441];
    double* inputs[4] = {left, right, nullptr, nullptr};
    double* outputs[] = {left, right};
    const int32_t blocks = static_cast<int32_t>(seconds * 100.0);
    for (int32_t b = 0; b < blocks; ++b)
    {
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            for (int32_t i = 0; i < 441; ++i)
                left[i] = right[i] =
                    amplitude * std::sin(2.0 * std::numbers::pi * 220.0 * (b * 441 + i) / 44100.0);
            if (pass == 0)
                module->processDoubleReplacing(module, inputs, outputs, 441);
            else
                reference.effect->ProcessDoubleReplacing(inputs, outputs, 441);
        }
        if (b % 4 == 3)
        {
            reference.Tick();
            host.Pump(0);
        }
    }
}

struct Difference
{
    int32_t outsideMeters = 0;
    int32_t insideMeters = 0;
    ControlRect outsideBounds = {kEditorWidth, kEditorHeight, 0, 0}; // where the outside ones lie
};

std::ostream& operator<<(std::ostream& out, const Difference& d)
{
    return out << d.outsideMeters << " pixels differ outside the meters, within (" << d.outsideBounds.left
               << ", " << d.outsideBounds.top << ", " << d.outsideBounds.right << ", "
               << d.outsideBounds.bottom << ")";
}

Difference Compare(const KitBitmap& shot, const KitBitmap& render)
{
    Difference d;
    for (int32_t y = 0; y < kEditorHeight; ++y)
        for (int32_t x = 0; x < kEditorWidth; ++x)
            if ((shot.Row(y)[x] & 0xFFFFFF) != (render.Row(y)[x] & 0xFFFFFF))
            {
                if (InMeters(x, y))
                {
                    ++d.insideMeters;
                    continue;
                }
                ++d.outsideMeters;
                d.outsideBounds = {std::min(d.outsideBounds.left, x), std::min(d.outsideBounds.top, y),
                                   std::max(d.outsideBounds.right, x + 1),
                                   std::max(d.outsideBounds.bottom, y + 1)};
            }
    return d;
}

long Brightness(const KitBitmap& shot, const ControlRect& r)
{
    long sum = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
        {
            const uint32_t p = shot.Row(y)[x];
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    return sum;
}

TEST(WindowShots, DefaultCompressingAndBypassedMatchTheWindowlessRender)
{
    ASSERT_TRUE(TestXServerRunning()) << "Xvfb did not start";
    LoadedModule module;
    ASSERT_TRUE(module.Loaded()) << GRAVLEN_MODULE_PATH;
    TestHost host;
    AEffect* effect = module.NewInstance();
    ASSERT_NE(effect, nullptr);
    Reference reference;
    ASSERT_NE(reference.graphics, nullptr);

    ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, host.ParentPointer()), 1);
    host.idleEffects.push_back(effect);
    host.Pump(200);
    const unsigned long editor = host.Children().at(0);

    const std::unique_ptr<KitMemBitmap> idle = host.Screenshot(editor);
    ASSERT_NE(idle, nullptr);
    ASSERT_TRUE(WritePngArtifact(*idle, ArtifactPath("window-default.png")));
    Difference d = Compare(*idle, *reference.graphics->DrawSurface());
    EXPECT_EQ(d.outsideMeters + d.insideMeters, 0) << "default: " << d;

    effect->setParameter(effect, kParamCompress, 0.72f);
    reference.effect->SetParameterFromHost(kParamCompress, 0.72f);
    PlayTone(effect, reference, host, 1.0);
    reference.Tick();
    host.Pump(200);
    const std::unique_ptr<KitMemBitmap> compressing = host.Screenshot(editor);
    ASSERT_TRUE(WritePngArtifact(*compressing, ArtifactPath("window-compressing.png")));
    d = Compare(*compressing, *reference.graphics->DrawSurface());
    EXPECT_EQ(d.outsideMeters, 0) << "compressing: " << d;
    EXPECT_NE(Brightness(*idle, kPeakColumn), Brightness(*compressing, kPeakColumn)) << "level meter";
    EXPECT_NE(Brightness(*idle, kReductionColumn), Brightness(*compressing, kReductionColumn)) << "reduction";

    effect->setParameter(effect, kParamBypass, 1.0f);
    reference.effect->SetParameterFromHost(kParamBypass, 1.0f);
    reference.Tick();
    host.Pump(200);
    const std::unique_ptr<KitMemBitmap> bypassed = host.Screenshot(editor);
    ASSERT_TRUE(WritePngArtifact(*bypassed, ArtifactPath("window-bypassed.png")));
    d = Compare(*bypassed, *reference.graphics->DrawSurface());
    EXPECT_EQ(d.outsideMeters, 0) << "bypassed: " << d;

    module.CloseInstance(effect);
}
} // namespace

namespace
{
// A 16-bit screen (5 bits of red, 6 of green, 5 of blue): the editor converts its pixels instead
// of handing them over as they are, and the picture must still be the editor's own.
TEST(WindowShots, OnA16BitScreenThePictureIsConverted)
{
    const std::string previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    {
        PrivateXServer server(16);
        ASSERT_TRUE(server.Running()) << "Xvfb at depth 16 did not start";
        LoadedModule module;
        ASSERT_TRUE(module.Loaded());
        TestHost host;
        AEffect* effect = module.NewInstance();
        ASSERT_NE(effect, nullptr);
        Reference reference;
        ASSERT_EQ(Dispatch(effect, effEditOpen, 0, 0, host.ParentPointer()), 1);
        host.idleEffects.push_back(effect);
        host.Pump(200);
        const std::unique_ptr<KitMemBitmap> shot = host.Screenshot(host.Children().at(0));
        ASSERT_NE(shot, nullptr);
        // Kept as a picture: the 5-6-5 values widened back to 8 bits a channel.
        KitMemBitmap picture(kEditorWidth, kEditorHeight);
        for (int32_t y = 0; y < kEditorHeight; ++y)
            for (int32_t x = 0; x < kEditorWidth; ++x)
            {
                const uint32_t p = shot->Row(y)[x];
                picture.Row(y)[x] =
                    KitArgb(255, ((p >> 11) & 0x1F) << 3, ((p >> 5) & 0x3F) << 2, (p & 0x1F) << 3);
            }
        WritePngArtifact(picture, ArtifactPath("window-default-16bit.png"));
        // What the server holds are 5-6-5 values; the reference drawing, cut to the same bits.
        int32_t differing = 0;
        for (int32_t y = 0; y < kEditorHeight; ++y)
            for (int32_t x = 0; x < kEditorWidth; ++x)
            {
                const uint32_t r = reference.graphics->DrawSurface()->Row(y)[x];
                const uint32_t expected =
                    (((r >> 19) & 0x1F) << 11) | (((r >> 10) & 0x3F) << 5) | ((r >> 3) & 0x1F);
                differing += (shot->Row(y)[x] & 0xFFFF) != expected;
            }
        EXPECT_EQ(differing, 0);
        module.CloseInstance(effect);
    }
    setenv("DISPLAY", previous.c_str(), 1);
}
} // namespace
