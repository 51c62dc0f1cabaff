// Value entry by typing: X11 has no edit control, so the box is drawn with the kit over the
// control (white, black text in the control's font, a caret), takes the keyboard while it is
// open and gives it back after. The typed value is applied or dropped at a timer tick, by the
// same state machine as the Windows box. Window thread only.
#include "IGraphicsX11.h"

#include "IControl.h"
#include "IEffectParam.h"
#include "kit/KitBlit.h"
#include "kit/KitFont.h"

#include "X11Api.h"

namespace
{
// The selected text's colours (the usual desktop highlight).
constexpr uint32_t kSelectionBackground = 0xFF3875D7u;
constexpr uint32_t kSelectionText = 0xFFFFFFFFu;
// Room between the box's edge and left- or right-aligned text.
constexpr int32_t kTextInsetPx = 2;

uint32_t ArgbOf(const RgbaColor& c)
{
    return KitArgb(static_cast<uint32_t>(c.alpha), static_cast<uint32_t>(c.red),
                   static_cast<uint32_t>(c.green), static_cast<uint32_t>(c.blue));
}
} // namespace

void IGraphicsX11::ShowTextEntry(IControl* control, const TextStyle& style, const ControlRect& rect,
                                 const char* initialText, IEffectParam* param)
{
    std::lock_guard<std::recursive_mutex> hold(windowMutex);
    if (!control || EntryOpen() || !display || !window)
        return;
    // One pixel wider and taller than rect, as the Windows box is created.
    entryBoxRect = {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    if (!entryPixels.Resize(entryBoxRect.right - entryBoxRect.left, entryBoxRect.bottom - entryBoxRect.top))
        return;
    entryStyle = style;
    entryStyle.cachedFont = nullptr;
    entryText.Start(initialText, control->TextEntryLength(), param ? param->Kind() : ParamKind::Double);
    entryParam = param;
    entryControl = control;
    entryState = EntryIdle;

    // The keyboard comes to the box while it is open; whoever had it gets it back.
    Window focus = None;
    int revert = RevertToParent;
    XGetInputFocus(display, &focus, &revert);
    focusBefore = focus;
    focusRevertBefore = revert;
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    DrawEntryBox();
    XFlush(display);
}

bool IGraphicsX11::HandleEntryKey(uint32_t keysym, const char* chars, int32_t charCount)
{
    bool changed = true;
    switch (keysym)
    {
    case XK_Return:
    case XK_KP_Enter:
        ApplyEntryEvent(EntryEvent::BoxEnter);
        return true;
    case XK_Escape:
        ApplyEntryEvent(EntryEvent::BoxEscape);
        return true;
    case XK_BackSpace:
        changed = entryText.Type(8);
        break;
    case XK_Delete:
    case XK_KP_Delete:
        changed = entryText.Delete();
        break;
    case XK_Left:
    case XK_KP_Left:
        entryText.Left();
        break;
    case XK_Right:
    case XK_KP_Right:
        entryText.Right();
        break;
    case XK_Home:
    case XK_KP_Home:
        entryText.Home();
        break;
    case XK_End:
    case XK_KP_End:
        entryText.End();
        break;
    default:
        // One typed character; the filter refuses letters, spaces and the rest.
        changed = charCount == 1 && entryText.Type(static_cast<uint8_t>(chars[0]));
        break;
    }
    if (changed)
        DrawEntryBox();
    return changed;
}

void IGraphicsX11::DrawEntryBox()
{
    if (!EntryOpen() || !display)
        return;
    const int32_t w = entryPixels.Width();
    const int32_t h = entryPixels.Height();
    KitFill(entryPixels, {0, 0, w, h}, ArgbOf(entryStyle.entryBackground) | 0xFF000000u);

    const std::string& text = entryText.Text();
    KitFont* font = FontForStyle(entryStyle);
    int32_t textWidth = 0;
    int32_t lineHeight = 0;
    if (font)
        font->MeasureText(text.c_str(), static_cast<int>(text.size()), textWidth, lineHeight);
    int32_t textLeft = kTextInsetPx;
    if (entryStyle.align == 1)
        textLeft = (w - textWidth) / 2;
    else if (entryStyle.align == 2)
        textLeft = w - kTextInsetPx - textWidth;

    const uint32_t foreground = ArgbOf(entryStyle.entryForeground) | 0xFF000000u;
    if (font && !text.empty())
    {
        uint32_t textColor = foreground;
        if (entryText.AllSelected())
        {
            KitFill(entryPixels, {textLeft, 0, textLeft + textWidth, h}, kSelectionBackground);
            textColor = kSelectionText;
        }
        // Drawn left-aligned at the measured place, so the caret below lines up with it. The font
        // is shared: the colour goes with the draw.
        font->DrawTextInColor(entryPixels, text.c_str(), static_cast<int>(text.size()),
                              {textLeft, 0, w + textWidth, h}, kKitTextLeft, textColor);
    }
    if (!entryText.AllSelected())
    {
        int32_t caretX = textLeft;
        int32_t ignored = 0;
        if (font && entryText.Caret() > 0)
        {
            int32_t before = 0;
            font->MeasureText(text.c_str(), entryText.Caret(), before, ignored);
            caretX += before;
        }
        if (caretX >= w)
            caretX = w - 1;
        KitFill(entryPixels, {caretX, 1, caretX + 1, h - 1}, foreground);
    }
    PutPixels(entryPixels, 0, 0, entryBoxRect.left, entryBoxRect.top, w, h, window);
}

void IGraphicsX11::ApplyEntryText()
{
    if (!entryControl || !entryParam)
        return;
    const double value = EntryTextToValue(*entryParam, entryText.Text().c_str());
    entryControl->SetValueFromUser(entryParam->ToNormalized(value));
}

void IGraphicsX11::CloseEntryBox()
{
    if (!EntryOpen())
        return;
    entryControl = nullptr;
    entryParam = nullptr;
    entryState = EntryIdle;
    if (!display)
        return;
    // Give the keyboard back; a window that is gone meanwhile is an error we trap.
    if (focusBefore != None && focusBefore != window)
        XSetInputFocus(display, focusBefore, focusRevertBefore, CurrentTime);
    focusBefore = None;
    // The surface under the box shows again.
    UpdateScreen(entryBoxRect);
    XFlush(display);
}
