#include "WinTestSupport.h"
#include "TestDescription.h"

#include <png.h>

#include <chrono>
#include <cstdio>

WinTestPlugin::WinTestPlugin() : IEffectBase(TestDescription(3, "1-1 2-2", 1, "Window test"))
{
    ParamAt(0)->DefineDouble("Gain", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
    ParamAt(1)->DefineBool("Bypass", false, "");
    ParamAt(2)->DefineBool("Mode", false, "");
    ParamAt(2)->AddDisplayText(2, "auto");
}

// Merges equal calls that follow each other directly: "change 0", "change 0", "change 1" becomes
// two entries. The same call further on is kept, so the order stays visible.
std::vector<std::string> WinTestPlugin::FoldedCalls() const
{
    std::vector<std::string> folded;
    for (const std::string& call : calls)
        if (folded.empty() || folded.back() != call)
            folded.push_back(call);
    return folded;
}

// Asks the editor for a value entry over this control's rectangle. Nothing happens while prompting
// is disabled or when there is no editor or plug-in to ask.
void PromptingCaption::MouseDoubleClick(int32_t, int32_t, const MouseModifiers&)
{
    if (PromptDisabled() || !Graphics() || !plugin)
        return;
    Graphics()->PromptParameterInput(this, plugin->ParamAt(paramIndex), &rect);
}

// Red is twice the frame number and blue falls as it grows: frame 91 gives red 182, green 32 and
// blue 164. Red stays within its byte up to frame 127, enough for the 101 frames of the knob.
uint32_t StripColor(int32_t frame)
{
    // Distinct, opaque and far from the background's colours.
    return 0xFF000000u | (static_cast<uint32_t>(frame * 2) << 16) | (0x20u << 8) |
           static_cast<uint32_t>(255 - frame);
}

// Red is the column and green the row, each repeating after 256 pixels, so a shifted or missing
// piece of background shows in the colour.
uint32_t BackgroundColor(int32_t x, int32_t y)
{
    return 0xFF000000u | (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) |
           0x80u;
}

namespace
{
// The frames stand below each other, each filled with one colour. The loop counts from 0 but the
// colours from 1, to match frame numbers that start at 1.
std::unique_ptr<KitMemBitmap> MakeStrip(int32_t w, int32_t frameHeight, int32_t frames)
{
    auto bitmap = std::make_unique<KitMemBitmap>(w, frameHeight * frames);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t y = 0; y < frameHeight; ++y)
        {
            uint32_t* row = bitmap->Row(f * frameHeight + y);
            for (int32_t x = 0; x < w; ++x)
                row[x] = StripColor(f + 1);
        }
    return bitmap;
}

// The height is that of the whole strip, not of one frame. Only a pointer is kept, so the bitmap
// has to outlive the strip.
BitmapStrip StripOf(KitBitmap* bitmap, int32_t frames)
{
    BitmapStrip strip;
    strip.bitmap = bitmap;
    strip.width = bitmap->Width();
    strip.height = bitmap->Height();
    strip.frames = frames;
    return strip;
}
} // namespace

TestEditor::TestEditor() : plugin(std::make_unique<WinTestPlugin>())
{
    background = std::make_unique<KitMemBitmap>(kEditorWidth, kEditorHeight);
    for (int32_t y = 0; y < kEditorHeight; ++y)
        for (int32_t x = 0; x < kEditorWidth; ++x)
            background->Row(y)[x] = BackgroundColor(x, y);
    // 101 frames give the knob one picture for each hundredth of its range, both ends included.
    knobStrip = MakeStrip(60, 60, 101);
    switchStrip = MakeStrip(40, 40, 2);

    graphics = new IGraphicsWin(plugin.get(), kEditorWidth, kEditorHeight, 25);
    // The window code runs inside the test program here, not in a plug-in module, so the program's
    // own handle is the instance.
    graphics->SetModuleInstance(GetModuleHandleA(nullptr));
    graphics->AddControl(new IBitmapControl(plugin.get(), 0, 0, -1, StripOf(background.get(), 1),
                                            DrawBlend{kBlendCopy, 1.0f}));
    graphics->AddControl(
        new IKnobMultiControl(plugin.get(), 40, 40, 0, StripOf(knobStrip.get(), 101), kKnobVertical, 4.0));
    graphics->AddControl(
        new ISwitchControl(plugin.get(), 150, 40, 1, StripOf(switchStrip.get(), 2), DrawBlend{}));

    // Colours are alpha, red, green, blue. The entry background (40, 200, 90) is the 0x28C85A that
    // the tests look for in screenshots.
    TextStyle style;
    style.size = 13;
    style.color = {255, 250, 250, 250};
    style.entryBackground = {255, 40, 200, 90};
    style.entryForeground = {255, 10, 10, 120};
    auto* gainText = new PromptingCaption(plugin.get(), {40, 120, 120, 140}, 0, style);
    // MouseDoubleClick returns without opening an entry while the prompt is disabled.
    gainText->SetPromptDisabled(false);
    graphics->AddControl(gainText);
    auto* modeText = new PromptingCaption(plugin.get(), {150, 120, 230, 140}, 2, style);
    modeText->SetPromptDisabled(false);
    graphics->AddControl(modeText);

    // Comes after the controls are in place. From here the plug-in owns the editor, which is why
    // the destructor only resets the plug-in.
    plugin->AttachEditor(graphics);
}

TestEditor::~TestEditor()
{
    plugin.reset(); // deletes the editor (closing its window) before the strips go
}

// The size given is that of the client area; the frame is added on top. The window class is
// registered once per process, and if that fails, the flag stays false and the next window tries
// again.
HostWindow::HostWindow(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight)
{
    static const char* className = "GravlenTestHost";
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered)
    {
        WNDCLASSA hostClass = {};
        hostClass.lpfnWndProc = Proc;
        hostClass.hInstance = instance;
        hostClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        hostClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        hostClass.lpszClassName = className;
        registered = RegisterClassA(&hostClass) != 0;
    }
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    // The object itself goes along as the creation parameter, so that Proc can find it. Left and
    // top of the adjusted rectangle are negative, hence the subtractions for the size.
    hwnd =
        CreateWindowExA(0, className, "Gravlen test host", WS_OVERLAPPEDWINDOW, x, y,
                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (hwnd)
    {
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
        SetForegroundWindow(hwnd);
    }
}

HostWindow::~HostWindow()
{
    Destroy();
}

// May be called early by a test and again by the destructor, since the handle is cleared.
void HostWindow::Destroy()
{
    if (hwnd)
        DestroyWindow(hwnd);
    hwnd = nullptr;
}

LRESULT CALLBACK HostWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Messages that come before WM_NCCREATE find no object here and go on to the default
    // procedure.
    auto* host = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Key messages that reach the host are noted and taken, so a test can see what the editor
    // passed on to its parent.
    if (host && (message == WM_KEYDOWN || message == WM_KEYUP))
    {
        host->keyMessages.push_back(message);
        host->keyCodes.push_back(wParam);
        return 0;
    }
    // The last message of a window. Clearing the pointer keeps the procedure away from an object
    // that may soon be gone.
    if (message == WM_NCDESTROY)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

namespace
{
void SendKey(WORD virtualKey, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}
} // namespace

// SendInput only puts the events into the system's input, so messages are pumped briefly to bring
// them to the focused window.
void PressKey(WORD virtualKey)
{
    SendKey(virtualKey, true);
    SendKey(virtualKey, false);
    PumpFor(10);
}

// Types through the current keyboard layout. It returns false at the first character without a
// key, and those before it have been typed by then.
bool TypeKeys(const char* text)
{
    for (const char* c = text; *c; ++c)
    {
        const SHORT scan = VkKeyScanA(*c);
        if (scan == -1)
            return false;
        // The low byte of the result is the key and bit 0x100 means Shift. Control and Alt are not
        // pressed, so the text should hold only characters that do without them.
        const bool shift = (scan & 0x100) != 0;
        if (shift)
            SendKey(VK_SHIFT, true);
        PressKey(static_cast<WORD>(scan & 0xFF));
        // Released only after PressKey has pumped, so Shift is still down when the key is
        // translated into a character.
        if (shift)
            SendKey(VK_SHIFT, false);
    }
    PumpFor(50);
    return true;
}

// The condition is never met, so this runs for the full time.
void PumpFor(int32_t ms)
{
    PumpUntil([] { return false; }, ms);
}

// Dispatches this thread's messages until the condition holds. It is tested before the first wait
// and once more when the time is up, so even a timeout of 0 gives a true answer.
bool PumpUntil(const std::function<bool()>& done, int32_t timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            // Turns key messages into WM_CHAR, without which injected keys would not enter text in
            // an edit box.
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Sleeps until a message comes, but for 5 ms at most, so conditions that no message
        // announces, such as a line in a file, are still polled.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

MenuWatchdog::MenuWatchdog(HWND owner, int32_t delayMs)
{
    thread = std::thread(
        [this, owner, delayMs]
        {
            std::unique_lock<std::mutex> lock(mutex);
            // False only if the delay ran out without a stop. The predicate also catches a stop
            // that was set before the wait began.
            if (!wake.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return stop; }))
            {
                fired = true;
                // Posted, so that the menu's loop on the owner's thread picks it up; WM_CANCELMODE
                // makes the owner window end its menu.
                PostMessageA(owner, WM_CANCELMODE, 0, 0);
            }
        });
}

MenuWatchdog::~MenuWatchdog()
{
    {
        // The lock is let go before the wake-up, because the thread needs it to leave its wait.
        // The join then makes sure the thread is done with this object's fields.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    thread.join();
}

// Copies the client area, either from the window's device context or by having the window draw
// itself through PrintWindow. A window without a client area gives a screenshot without pixels.
Screenshot CaptureWindow(HWND hwnd, bool throughPrintWindow)
{
    Screenshot shot;
    RECT client = {};
    GetClientRect(hwnd, &client);
    shot.width = client.right;
    shot.height = client.bottom;
    if (shot.width <= 0 || shot.height <= 0)
        return shot;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    if (throughPrintWindow)
    {
        PrintWindow(hwnd, memory, PW_CLIENTONLY);
    }
    else
    {
        HDC windowDc = GetDC(hwnd);
        BitBlt(memory, 0, 0, shot.width, shot.height, windowDc, 0, 0, SRCCOPY);
        ReleaseDC(hwnd, windowDc);
    }
    // GDI may hold drawing calls back, so they are completed before the bitmap's memory is read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    // Rows of 32-bit pixels have no padding, so the picture can be copied as one run of width
    // times height.
    shot.pixels.assign(pixels, pixels + static_cast<size_t>(shot.width) * shot.height);
    // A bitmap should not be deleted while selected, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    return shot;
}

namespace
{
// libpng reports errors by longjmp, so this frame holds nothing with a destructor.
bool WritePngRows(FILE* file, const Screenshot* shot, png_byte* row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 on the direct call. If a libpng call further down fails, control comes back
    // here with another value, and the same branch cleans up.
    if (!info || setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, shot->width, shot->height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < shot->height; ++y)
    {
        for (int32_t x = 0; x < shot->width; ++x)
        {
            const uint32_t p = shot->At(x, y);
            // Takes red, green and blue out of 0xRRGGBB and leaves the top byte behind: 0x28C85A
            // becomes 40, 200, 90.
            row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

// Returns the path of the written file, or an empty string if it could not be opened or libpng
// reported an error.
std::string WriteScreenshotPng(const Screenshot& shot, const char* fileName)
{
    const std::string dir = GRAVLEN_WIN_ARTIFACT_DIR;
    // Fails when the directory already exists, which does no harm, so the result is not looked at.
    // If the directory is really missing, fopen reports it.
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string path = dir + "/" + fileName;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return "";
    // Allocated here rather than in WritePngRows, so that it is freed normally even when libpng
    // jumps out of a row.
    std::vector<png_byte> row(static_cast<size_t>(shot.width) * 3);
    const bool ok = WritePngRows(file, &shot, row.data());
    std::fclose(file);
    return ok ? path : "";
}

POINT ScreenPoint(HWND hwnd, int32_t x, int32_t y)
{
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

// Packs a point as mouse messages carry it, y in the high word and x in the low one: (107, 160)
// becomes 0x00A0006B. Going through 16 bits keeps a negative x from spilling into y.
LPARAM PointParam(int32_t x, int32_t y)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}
