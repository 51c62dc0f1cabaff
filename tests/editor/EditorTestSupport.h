#pragma once
// Shared test doubles: a small plug-in whose host-facing calls are recorded, a graphics core
// that records its platform calls, and a control that records the events routed to it.
#include "IControl.h"
#include "IEffectBase.h"
#include "IEffectParam.h"
#include "IGraphics.h"
#include "MenuRecording.h"
#include "TestDescription.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// Parameters: 0 a switch ("off"/"on"), 1 an amount 0..100 in steps of 1, 2 a level -24..24 in
// steps of 0.1, 3 an amount 0..100 whose default 40 reads "forty", 4 a switch with two texts
// equal to "on".
class TestPlugin : public IEffectBase
{
public:
    TestPlugin() : IEffectBase(TestDescription(5))
    {
        ParamAt(0)->DefineBool("Bypass", false, "");
        ParamAt(1)->DefineDouble("Amount", 20.0, 0.0, 100.0, 1.0, "%", 1.0);
        ParamAt(2)->DefineDouble("Level", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
        ParamAt(3)->DefineDouble("Other", 40.0, 0.0, 100.0, 1.0, "%", 1.0);
        ParamAt(3)->AddDisplayText(40, "forty");
        ParamAt(4)->DefineBool("Mode", true, "");
        ParamAt(4)->AddDisplayText(2, "on");
    }

    void BeginParameterEdit(int32_t index) override { calls.push_back("begin " + std::to_string(index)); }
    void ReportParameterChange(int32_t index, double normalized) override
    {
        calls.push_back("change " + std::to_string(index));
        reported.push_back(normalized);
    }
    void EndParameterEdit(int32_t index) override { calls.push_back("end " + std::to_string(index)); }

    std::vector<std::string> calls;
    std::vector<double> reported;
};

// Records what the core asks of the window and answers from what the test set up.
class RecordingGraphics : public IGraphics
{
public:
    RecordingGraphics(IEffectBase* plugin, int32_t width = 326, int32_t height = 518)
        : IGraphics(plugin, width, height, 25)
    {
    }

    bool UpdateScreen(const ControlRect& rect) override
    {
        updates.push_back(rect);
        return true;
    }

    PopupMenu* ShowPopupMenu(PopupMenu* menu, const ControlRect& rect) override
    {
        return menus.Show(menu, rect);
    }

    void ShowTextEntry(IControl* control, const TextStyle& style, const ControlRect& rect,
                       const char* initialText, IEffectParam* param) override
    {
        entryControl = control;
        entryStyleSize = style.size;
        entryRect = rect;
        entryText = initialText;
        entryParam = param;
        ++entriesShown;
    }

    // Called from the decoding threads too: the counter is atomic and the loader must not keep
    // state of its own.
    KitBitmap* LoadResourceBitmap(int32_t resourceId, const char* name) override
    {
        ++loads;
        return loader ? loader(resourceId, name) : nullptr;
    }

    bool ReadResourceBitmapSize(int32_t resourceId, const char* name, int32_t& width,
                                int32_t& height) override
    {
        return sizer && sizer(resourceId, name, width, height);
    }

    void* WindowHandle() override { return window; }

    std::vector<ControlRect> updates;
    MenuRecording menus;
    int32_t entriesShown = 0;
    IControl* entryControl = nullptr;
    int32_t entryStyleSize = 0;
    ControlRect entryRect;
    std::string entryText;
    IEffectParam* entryParam = nullptr;
    std::atomic<int32_t> loads = 0;
    std::function<KitBitmap*(int32_t, const char*)> loader;
    std::function<bool(int32_t, const char*, int32_t&, int32_t&)> sizer; // none: sizes unknown
    void* window = nullptr;
};

// A control that records every event routed to it and every draw, as "<tag> <event> x y [dx dy]".
class RecordingControl : public IControl
{
public:
    RecordingControl(std::vector<std::string>* log, const char* tag, const ControlRect& rect,
                     int32_t paramIndex, IEffectBase* plugin = nullptr)
        : IControl(plugin, rect, paramIndex, DrawBlend{}), log(log), tag(tag)
    {
    }

    void MouseDown(int32_t x, int32_t y, const MouseModifiers&) override { Note("down", x, y); }
    void MouseUp(int32_t x, int32_t y, const MouseModifiers&) override { Note("up", x, y); }
    void MouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseModifiers&) override
    {
        Note("drag", x, y, " " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void MouseDoubleClick(int32_t x, int32_t y, const MouseModifiers&) override { Note("double", x, y); }
    void MouseWheel(int32_t x, int32_t y, const MouseModifiers&, int32_t delta) override
    {
        Note("wheel", x, y, " " + std::to_string(delta));
    }
    bool KeyDown(int32_t x, int32_t y, int32_t) override
    {
        Note("key", x, y);
        return keyAnswer;
    }
    bool Draw(IGraphics*) override
    {
        log->push_back(tag + " draw");
        return true;
    }

    bool keyAnswer = false;

private:
    void Note(const char* what, int32_t x, int32_t y, const std::string& extra = "")
    {
        log->push_back(tag + " " + what + " " + std::to_string(x) + " " + std::to_string(y) + extra);
    }

    std::vector<std::string>* log;
    std::string tag;
};

inline bool operator==(const ControlRect& a, const ControlRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
