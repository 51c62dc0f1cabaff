// The real Gravlen.dll, loaded and driven through its entry point by a small host that opens the
// editor in a window of its own: screenshots of the default, bypassed and compressing editor,
// kept as PNG artifacts, with checks on the pixels that tell the states apart.
// Windows only (run under Wine with an X server); one window at a time.
#include "PngArtifact.h"
#include "VstInterface.h"
#include "kit/KitBitmap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kWidth = 326;
constexpr int32_t kHeight = 518;

intptr_t HostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// Lets the editor's timer tick and paint for about `ms` milliseconds.
void Pump(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(5);
    }
}

// The plug-in as a host sees it: module, effect record and a top-level window holding the editor.
class HostedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = LoadLibraryA(GRAVLEN_MODULE_PATH);
        ASSERT_NE(nullptr, module) << GRAVLEN_MODULE_PATH;
        auto entry = reinterpret_cast<VstPluginMainProc>(
            reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
        ASSERT_NE(nullptr, entry);
        effect = entry(HostCallback);
        ASSERT_NE(nullptr, effect);
        ASSERT_EQ(kEffectMagic, effect->magic);
        ASSERT_TRUE(effect->flags & effFlagsHasEditor);
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Dispatch(effSetBlockSize, 0, 512);
        Dispatch(effMainsChanged, 0, 1);

        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = HostWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "GravlenShotHost";
        RegisterClassA(&windowClass);
        host = CreateWindowExA(0, "GravlenShotHost", "Gravlen", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400,
                               600, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(nullptr, host);
        ASSERT_NE(0, Dispatch(effEditOpen, 0, 0, host));
        editor = GetWindow(host, GW_CHILD);
        ASSERT_NE(nullptr, editor);
        Pump(300);
    }

    void TearDown() override
    {
        if (effect)
        {
            Dispatch(effEditClose);
            Dispatch(effMainsChanged, 0, 0);
            Dispatch(effClose);
        }
        if (host)
            DestroyWindow(host);
        UnregisterClassA("GravlenShotHost", GetModuleHandleA(nullptr));
        if (module)
            FreeLibrary(module);
    }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // What the editor window shows, copied from the screen.
    std::unique_ptr<KitMemBitmap> Screenshot()
    {
        auto shot = std::make_unique<KitMemBitmap>(kWidth, kHeight);
        HDC screen = GetDC(editor);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                shot->Row(y)[x] = pixels[y * kWidth + x] | 0xFF000000u; // the screen has no alpha
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
        ReleaseDC(editor, screen);
        return shot;
    }

    // A 220 Hz tone at -3 dB for `seconds`, in blocks of 512, with the window ticking in between.
    void PlayTone(double seconds)
    {
        std::vector<float> left(512), right(512), outLeft(512), outRight(512);
        float* inputs[4] = {left.data(), right.data(), nullptr, nullptr};
        float* outputs[] = {outLeft.data(), outRight.data()};
        const double amplitude = std::pow(10.0, -3.0 / 20.0);
        const int32_t blocks = static_cast<int32_t>(seconds * 44100.0 / 512.0);
        for (int32_t b = 0; b < blocks; ++b)
        {
            for (int32_t i = 0; i < 512; ++i)
            {
                const double t = (b * 512 + i) / 44100.0;
                left[i] = right[i] =
                    static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * 220.0 * t));
            }
            effect->processReplacing(effect, inputs, outputs, 512);
            Pump(b % 4 == 0 ? 10 : 0);
        }
    }

    HMODULE module = nullptr;
    AEffect* effect = nullptr;
    HWND host = nullptr;
    HWND editor = nullptr;
};

std::string ArtifactPath(const char* name)
{
    return std::string(LAYOUT_ARTIFACT_DIR) + "/" + name;
}

bool IsGold(uint32_t p)
{
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r >= 120 && g >= r * 55 / 100 && b < g / 2;
}

int32_t GoldPixels(const KitBitmap& shot, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t count = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            count += IsGold(shot.Row(y)[x]);
    return count;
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

TEST_F(HostedEditor, ShowsTheDefaultBypassedAndCompressingEditor)
{
    const std::unique_ptr<KitMemBitmap> idleShot = Screenshot();
    const KitBitmap& idle = *idleShot;
    ASSERT_TRUE(WritePngArtifact(idle, ArtifactPath("window-default.png")));
    // Every readout shows gold digits in its display window.
    EXPECT_GT(GoldPixels(idle, 40, 225, 64, 237), 4) << "Compress readout";
    EXPECT_GT(GoldPixels(idle, 40, 389, 64, 401), 4) << "Mix readout";
    EXPECT_GT(GoldPixels(idle, 117, 432, 142, 441), 4) << "Input readout";
    EXPECT_GT(GoldPixels(idle, 169, 432, 194, 441), 4) << "MakeUp readout";

    effect->setParameter(effect, 0, 1.0f);
    Pump(300);
    const std::unique_ptr<KitMemBitmap> bypassedShot = Screenshot();
    const KitBitmap& bypassed = *bypassedShot;
    ASSERT_TRUE(WritePngArtifact(bypassed, ArtifactPath("window-bypassed.png")));
    EXPECT_LT(GoldPixels(bypassed, 40, 225, 64, 237), GoldPixels(idle, 40, 225, 64, 237));
    EXPECT_NE(Brightness(idle, 60, 110, 150, 200), Brightness(bypassed, 60, 110, 150, 200)) << "knob faded";
    EXPECT_NE(Brightness(idle, 27, 29, 97, 70), Brightness(bypassed, 27, 29, 97, 70)) << "switch lit";
    EXPECT_EQ(Brightness(idle, 183, 22, 308, 147), Brightness(bypassed, 183, 22, 308, 147))
        << "mascot unchanged";

    effect->setParameter(effect, 0, 0.0f);
    effect->setParameter(effect, 1, 0.8f); // Compress 80
    PlayTone(1.0);
    Pump(100);
    const std::unique_ptr<KitMemBitmap> compressingShot = Screenshot();
    const KitBitmap& compressing = *compressingShot;
    ASSERT_TRUE(WritePngArtifact(compressing, ArtifactPath("window-compressing.png")));
    EXPECT_NE(Brightness(idle, 231, 157, 240, 396), Brightness(compressing, 231, 157, 240, 396))
        << "level meter";
    EXPECT_NE(Brightness(idle, 257, 157, 266, 396), Brightness(compressing, 257, 157, 266, 396))
        << "reduction meter";
    EXPECT_NE(Brightness(idle, 183, 22, 308, 147), Brightness(compressing, 183, 22, 308, 147))
        << "mascot strains";
}

} // namespace
