#include "ITextControl.h"

#include "IEffectBase.h"
#include "IEffectParam.h"
#include "IGraphics.h"

namespace
{
constexpr int32_t kMaxControlText = 4096;
} // namespace

ITextControl::ITextControl(IEffectBase* plugin, const ControlRect& rect, const TextStyle& style,
                           const char* text)
    : IControl(plugin, rect, -1, DrawBlend{kBlendAlphaOver, 1.0f})
{
    textStyle = style;
    SetText(text);
}

void ITextControl::SetText(const char* newText)
{
    text.SetText(newText ? newText : "", kMaxControlText);
}

bool ITextControl::Draw(IGraphics* graphics)
{
    const char* shown = text.Get();
    if (!shown || !shown[0])
        return true;
    return graphics->DrawStyledText(textStyle, shown, rect);
}

ICaptionControl::ICaptionControl(IEffectBase* plugin, const ControlRect& rect, int32_t paramIndex,
                                 const TextStyle& style)
    : ITextControl(plugin, rect, style, "")
{
    this->paramIndex = paramIndex;
}

bool ICaptionControl::Draw(IGraphics* graphics)
{
    // The text always comes from the parameter's current value; the control's own value only
    // marks it for redrawing. A value text fits the parameter's 32-byte text record.
    const IEffectParam* param = plugin ? plugin->ParamAt(paramIndex) : nullptr;
    if (param)
    {
        const ParamText current = param->FormatCurrentValue();
        text.SetText(current.Get(), kParamTextSize);
    }
    return ITextControl::Draw(graphics);
}
