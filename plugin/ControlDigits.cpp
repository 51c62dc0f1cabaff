#include "ControlDigits.h"

#include "ControlLink.h"
#include "IEffectBase.h"
#include "IGraphics.h"

namespace
{
// The readouts' gold, at full strength and faded for a bypassed effect.
constexpr RgbaColor kReadoutGold = {255, 230, 165, 18};
constexpr int32_t kGrayedTextAlpha = 100;
constexpr int32_t kNormalTextAlpha = 255;

RgbaColor GoldWithAlpha(int32_t alpha)
{
    RgbaColor color = kReadoutGold;
    color.alpha = alpha;
    return color;
}
} // namespace

ControlDigits::ControlDigits(IEffectBase* plugin, const ControlRect& rect, int32_t paramIndex,
                             const TextStyle& style)
    : ICaptionControl(plugin, rect, paramIndex, style), entryRect{rect.left - 1, rect.top, rect.right,
                                                                  rect.bottom},
      layoutEntryRect(entryRect)
{
    promptDisabled = false;
}

// A single click does nothing; MouseDoubleClick opens the entry.
void ControlDigits::MouseDown(int32_t, int32_t, const MouseModifiers&) {}

void ControlDigits::MouseDoubleClick(int32_t, int32_t, const MouseModifiers&)
{
    if (paramIndex < 0 || promptDisabled || !graphics || !plugin)
        return;
    graphics->PromptParameterInput(this, plugin->ParamAt(paramIndex), &entryRect);
    redrawAgain.store(true, std::memory_order_relaxed);
}

void ControlDigits::SetScale(double newScale)
{
    ICaptionControl::SetScale(newScale);
    entryRect = ScaleRect(layoutEntryRect, newScale);
}

bool ControlDigits::Draw(IGraphics* graphics)
{
    const int32_t alpha = grayedTextAlpha.load(std::memory_order_relaxed);
    // A negative alpha means no graying state applies, so the style's own colour stays.
    if (alpha >= 0)
        textStyle.color = GoldWithAlpha(alpha);
    return ICaptionControl::Draw(graphics);
}

void ControlDigits::SetGrayed(bool isGrayed)
{
    grayed.store(isGrayed, std::memory_order_relaxed);
    grayedTextAlpha.store(isGrayed ? kGrayedTextAlpha : kNormalTextAlpha, std::memory_order_relaxed);
    // Runs the override below, so the knob is offered the value here too.
    MarkDirty(false);
}

void ControlDigits::MarkDirty(bool pushToPlugin)
{
    ICaptionControl::MarkDirty(pushToPlugin);
    OfferValueToPartner(*this, knob);
}

// Computes what Draw would use without writing textStyle.
RgbaColor ControlDigits::TextColor() const
{
    const int32_t alpha = grayedTextAlpha.load(std::memory_order_relaxed);
    return alpha >= 0 ? GoldWithAlpha(alpha) : textStyle.color;
}
