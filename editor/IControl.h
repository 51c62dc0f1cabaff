#pragma once
// Base of every editor control: a rectangle that draws itself into the graphics core's surface,
// may follow one plug-in parameter and reacts to the mouse events the core routes to it.
//
// Threads: the window thread calls the mouse operations, Draw, MarkClean and NeedsDraw without
// the plug-in lock. SetValueFromPlugin and SetGrayed also come from host threads under the
// plug-in lock, and meters call MarkDirty from the audio thread. The values that cross between
// them (value, defaultValue, dirty, grayed, redrawAgain and the blend weight) are each one
// atomic value with relaxed ordering: a reader sees either the old or the new value, and no
// writer ever waits for the window thread.
#include "EditorTypes.h"

#include <atomic>
#include <cstdint>

class IEffectBase;
class IGraphics;

// A control's blend, with the weight atomic because greying changes it on host threads while
// the window thread draws.
struct ControlBlend
{
    int32_t method = kBlendAlphaOver;
    std::atomic<float> weight{1.0f};

    DrawBlend Load() const { return {method, weight.load(std::memory_order_relaxed)}; }
};

class IControl
{
public:
    IControl(IEffectBase* plugin, const ControlRect& rect, int32_t paramIndex, const DrawBlend& blend);
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // ---- Virtual operations, in slot order ----------------------------------------------------
    virtual ~IControl() = default;
    virtual void MouseDown(int32_t x, int32_t y, const MouseModifiers& mods);
    virtual void MouseUp(int32_t x, int32_t y, const MouseModifiers& mods);
    virtual void MouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseModifiers& mods);
    // Restores defaultValue once the plug-in has pushed one, and sends it to the plug-in.
    virtual void MouseDoubleClick(int32_t x, int32_t y, const MouseModifiers& mods);
    virtual void MouseWheel(int32_t x, int32_t y, const MouseModifiers& mods, int32_t delta);
    // No control of this editor handles keys.
    virtual bool KeyDown(int32_t x, int32_t y, int32_t key);
    // Window thread, inside the core's Paint. Returns the result of the drawing call.
    virtual bool Draw(IGraphics* graphics) = 0;
    // The plug-in side reports a (normalized) value. The first push ever also becomes the default
    // without dirtying the control; a different value dirties it for two paints.
    virtual void SetValueFromPlugin(double newValue);
    // The user chose or typed a (normalized) value: sent to the plug-in, drawn at two paints.
    virtual void SetValueFromUser(double newValue);
    virtual void SetGrayed(bool isGrayed);
    // Right and bottom edges are outside; an empty rectangle is never hit.
    virtual bool HitTest(int32_t x, int32_t y);
    // Clamps the value into 0..1 and marks the control for drawing; with pushToPlugin, also stores
    // the value in the bound parameter. Cheap enough for the audio thread once per sample frame
    // when the control has no parameter.
    virtual void MarkDirty(bool pushToPlugin);
    // Called by the core after every paint: stays dirty for one more paint when redrawAgain was set.
    virtual void MarkClean();
    virtual bool NeedsDraw();
    // Window thread, from the core's SetScale only. Shows the control at `scale` times its
    // layout: the rectangle and the text size follow from the ones it was built with, the
    // style's font is looked up again and the control is marked for drawing.
    virtual void SetScale(double scale);

    // ---- Access ---------------------------------------------------------------------------------
    int32_t TextEntryLength() const { return textEntryLength; }
    void SetTextEntryLength(int32_t length) { textEntryLength = length; }
    const TextStyle& Style() const { return textStyle; }
    TextStyle& Style() { return textStyle; }
    IEffectBase* Plugin() const { return plugin; }
    // In window pixels, at the current scale.
    const ControlRect& Rect() const { return rect; }
    // The rectangle the control was built with, at 1x.
    const ControlRect& LayoutRect() const { return layoutRect; }
    double Scale() const { return scale; }
    int32_t ParamIndex() const { return paramIndex; }
    double Value() const { return value.load(std::memory_order_relaxed); }
    double DefaultValue() const { return defaultValue.load(std::memory_order_relaxed); }
    bool IsDirty() const { return dirty.load(std::memory_order_relaxed); }
    bool IsGrayed() const { return grayed.load(std::memory_order_relaxed); }
    bool RedrawAgain() const { return redrawAgain.load(std::memory_order_relaxed); }
    void SetRedrawAgain(bool again) { redrawAgain.store(again, std::memory_order_relaxed); }
    bool PromptDisabled() const { return promptDisabled; }
    void SetPromptDisabled(bool disabled) { promptDisabled = disabled; }
    DrawBlend Blend() const { return blend.Load(); }

    // The graphics core that owns this control, set when the control is added to it; null before.
    // Lets mouse handlers reach the core (value entry, opening a web address).
    IGraphics* Graphics() const { return graphics; }
    void AttachToGraphics(IGraphics* owner) { graphics = owner; }

protected:
    void SetValue(double newValue) { value.store(newValue, std::memory_order_relaxed); }

    int32_t textEntryLength = 7;
    TextStyle textStyle;
    IEffectBase* plugin;
    ControlRect rect;
    ControlRect layoutRect;
    double scale = 1.0;
    int32_t layoutTextSize = -1; // the style's size at 1x, kept by the first SetScale
    int32_t paramIndex;
    std::atomic<double> value{0.0};
    std::atomic<double> defaultValue{-1.0};
    std::atomic<bool> dirty{true};
    std::atomic<bool> grayed{false};
    std::atomic<bool> redrawAgain{false};
    bool promptDisabled = true;
    ControlBlend blend;
    IGraphics* graphics = nullptr;
};
