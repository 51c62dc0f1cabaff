#pragma once
// Controls that draw a text: a fixed one, or the display text of a parameter's current value.
#include "IControl.h"
#include "TextBuffer.h"

class ITextControl : public IControl
{
public:
    ITextControl(IEffectBase* plugin, const ControlRect& rect, const TextStyle& style, const char* text);

    // Window thread. An empty text draws nothing and reports success.
    bool Draw(IGraphics* graphics) override;

    const char* Text() const { return text.Get(); }
    void SetText(const char* newText);

protected:
    TextBuffer text;
};

class ICaptionControl : public ITextControl
{
public:
    ICaptionControl(IEffectBase* plugin, const ControlRect& rect, int32_t paramIndex, const TextStyle& style);

    // Window thread. Shows the bound parameter's display text for its current value.
    bool Draw(IGraphics* graphics) override;
};
