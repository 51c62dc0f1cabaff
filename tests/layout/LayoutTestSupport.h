#pragma once
// A plug-in with Gravlen's five parameters and a window-less editor that records what the
// controls ask of the window, filled with the real layout and the real images.
#include "GravlenDescription.h"
#include "GravlenEditor.h"
#include "IEffectBase.h"
#include "IGraphicsOffscreen.h"
#include "MenuRecording.h"
#include "TestDescription.h"

#include <ostream>
#include <string>
#include <vector>

// The effect's parameters, declared as the effect declares them; parameter changes are only
// recorded, so these tests see the controls and the layout alone.
class LayoutPlugin : public IEffectBase
{
public:
    LayoutPlugin()
        : IEffectBase(TestDescription(kGravlenParameters, kGravlenParamCount, "1-1 2-2", 1, "Layout test"))
    {
    }

    void ParameterChanged(int32_t index) override { changed.push_back(index); }
    void ReportParameterChange(int32_t index, double normalized) override
    {
        reported.push_back({index, normalized});
    }

    // What the host's set-parameter call does: store, push into the controls, announce.
    void AutomateFromHost(int32_t index, double normalized)
    {
        ParamAt(index)->SetFromNormalized(normalized);
        if (Editor())
            Editor()->SetParameterFromPlugin(index, normalized, true);
        ParameterChanged(index);
    }

    struct Report
    {
        int32_t index;
        double normalized;
    };
    std::vector<int32_t> changed;
    std::vector<Report> reported;
};

// The window-less editor with the window's value entry and web address recorded.
class LayoutGraphics : public IGraphicsOffscreen
{
public:
    explicit LayoutGraphics(IEffectBase* plugin)
        : IGraphicsOffscreen(plugin, kEditorWidth, kEditorHeight, kEditorFrameRate)
    {
    }

    bool OpenUrl(const char* url, const char* windowTitle, const char* confirmText,
                 const char* errorText) override
    {
        urls.push_back(url ? url : "(null)");
        urlHadTexts = urlHadTexts || windowTitle || confirmText || errorText;
        return false;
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

    PopupMenu* ShowPopupMenu(PopupMenu* menu, const ControlRect& rect) override
    {
        return menus.Show(menu, rect);
    }

    MenuRecording menus;
    std::vector<std::string> urls;
    bool urlHadTexts = false;
    int32_t entriesShown = 0;
    IControl* entryControl = nullptr;
    int32_t entryStyleSize = 0;
    ControlRect entryRect;
    std::string entryText;
    IEffectParam* entryParam = nullptr;
};

// One plug-in with the layout attached, as the effect's constructor leaves it.
struct LayoutRig
{
    LayoutRig()
    {
        graphics = new LayoutGraphics(&plugin);
        BuildGravlenEditor(*graphics, &plugin, controls);
        plugin.AttachEditor(graphics); // the plug-in owns it from here
    }

    // Paints the whole editor, as the first tick after the window opens does.
    void PaintAll() { graphics->Paint({0, 0, kEditorWidth, kEditorHeight}); }

    LayoutPlugin plugin;
    LayoutGraphics* graphics = nullptr;
    GravlenEditorControls controls;
};

inline bool operator==(const ControlRect& a, const ControlRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const ControlRect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
