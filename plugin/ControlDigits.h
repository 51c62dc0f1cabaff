#pragma once
// A numeric readout: shows its parameter's display text in the display window of a knob or
// slider, and opens a text entry box over itself on double-click. Linked to the value control
// beside it, so a typed value moves the knob and a turned knob refreshes the text.
#include "ITextControl.h"

#include <atomic>

class ControlDigits : public ICaptionControl
{
public:
    // Value entry is on; the entry box opens one pixel wider on the left than the readout.
    ControlDigits(IEffectBase* plugin, const ControlRect& rect, int32_t paramIndex, const TextStyle& style);

    // A press starts nothing: the readout sits over its knob and takes the clicks there, so a
    // drag that begins on it turns no knob. The double-click is what it answers.
    void MouseDown(int32_t x, int32_t y, const MouseModifiers& mods) override;
    // Window thread. Opens the value entry over entryRect; the typed value comes back through
    // SetValueFromUser.
    void MouseDoubleClick(int32_t x, int32_t y, const MouseModifiers& mods) override;
    // Window thread. Applies the greyed text alpha, then draws the parameter's display text.
    bool Draw(IGraphics* graphics) override;
    // Text alpha 100 while greyed, 255 otherwise, in the readout gold; the blend stays.
    // Host threads under the plug-in lock.
    void SetGrayed(bool isGrayed) override;
    // Marks, and with pushToPlugin stores, as every control does, then brings the knob along.
    void MarkDirty(bool pushToPlugin) override;

    // Window thread: the entry box's place follows the readout's.
    void SetScale(double scale) override;

    IControl* Knob() const { return knob; }
    // Set once by the layout after both partners exist.
    void SetKnob(IControl* partner) { knob = partner; }
    const ControlRect& EntryRect() const { return entryRect; }
    // The colour the next draw uses: the style's own until greying first changed it.
    RgbaColor TextColor() const;

protected:
    IControl* knob = nullptr;
    ControlRect entryRect;       // at the current scale
    ControlRect layoutEntryRect; // at 1x

private:
    // Greying happens on host threads while the window thread draws with textStyle, so the
    // greyed alpha crosses as one atomic value and Draw copies it into the style.
    // -1 until the first SetGrayed: the style keeps the colour it was built with.
    std::atomic<int32_t> grayedTextAlpha{-1};
};
