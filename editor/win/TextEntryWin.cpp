// Value entry by typing: the "EDIT" box over a control, the procedure put in front of the box's
// own, and applying or discarding the typed text at a timer tick. Window thread only.
#include "IGraphicsWin.h"

#include "IControl.h"
#include "IEffectParam.h"

#include <algorithm>
#include <cstdio>

namespace
{
// WM_GETTEXT reads the box into this many bytes, so at most one less is ever applied.
constexpr int32_t kEntryTextBytes = 32;
} // namespace

void IGraphicsWin::ShowTextEntry(IControl* control, const TextStyle& style, const ControlRect& rect,
                                 const char* initialText, IEffectParam* param)
{
    if (!control || entryBox || !window)
        return;

    // A single-line box: a multi-line one with centred or right-aligned text wraps instead of
    // scrolling sideways, and in a box one line high it then refuses every character once the
    // text is as wide as the box, far below the limit (readouts are about 26 pixels wide).
    DWORD windowStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (style.align == 1)
        windowStyle |= ES_CENTER;
    else if (style.align == 2)
        windowStyle |= ES_RIGHT;
    HWND box =
        CreateWindowExA(0, "EDIT", initialText ? initialText : "", windowStyle, rect.left, rect.top,
                        rect.right - rect.left + 1, rect.bottom - rect.top + 1, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEntryBoxId)), moduleInstance, nullptr);
    if (!box)
        return;
    entryBox = box;

    char face[LF_FACESIZE] = {};
    std::snprintf(face, sizeof face, "%.*s", kFontNameSize - 1, style.fontName);
    entryFont =
        CreateFontA(style.size, 0, 0, 0, style.style == 1 ? FW_BOLD : 0, style.style == 2, FALSE, FALSE, 0,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    if (entryFont)
        SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(entryFont), FALSE);

    // The limit never exceeds what the commit reads back: a longer text would be applied cut
    // short, as a different number than the one shown.
    const int32_t limit = std::clamp(control->TextEntryLength(), 1, kEntryTextBytes - 1);
    SendMessageA(box, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    SendMessageA(box, EM_SETSEL, 0, -1);

    // The focus message this causes reaches the box's own procedure, so the entry stays idle.
    SetFocus(box);
    entryBoxProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(IGraphicsWin::EntryWindowProc)));
    entryParam = param;
    entryControl = control;
}

LRESULT CALLBACK IGraphicsWin::EntryWindowProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent(box);
    auto* editor =
        parent ? reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(parent, GWLP_USERDATA)) : nullptr;
    if (!editor || editor->entryBox != box || !editor->entryBoxProc)
        return DefWindowProcA(box, message, wParam, lParam);
    // Called from the host's message loop like the editor's own procedure: nothing may unwind
    // into it.
    const WNDPROC boxProc = editor->entryBoxProc;
    try
    {
        return editor->HandleEntryMessage(box, message, wParam, lParam);
    }
    catch (...)
    {
        return CallWindowProcA(boxProc, box, message, wParam, lParam);
    }
}

void IGraphicsWin::ApplyEntryEvent(EntryEvent event)
{
    entryState = NextEntryStep(entryBox != nullptr, entryState, event).state;
}

LRESULT IGraphicsWin::HandleEntryMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETFOCUS:
        ApplyEntryEvent(EntryEvent::BoxFocus);
        break;
    case WM_KILLFOCUS:
        ApplyEntryEvent(EntryEvent::BoxKillFocus);
        break;
    case WM_GETDLGCODE:
        // Enter and Escape belong to the box even in a host that runs a dialog's message loop
        // (a single-line box does not ask for them by itself).
        return CallWindowProcA(entryBoxProc, box, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
        {
            ApplyEntryEvent(EntryEvent::BoxEnter);
            return 0;
        }
        if (wParam == VK_ESCAPE)
        {
            ApplyEntryEvent(EntryEvent::BoxEscape);
            return 0;
        }
        break;
    case WM_CHAR:
    {
        const ParamKind kind = entryParam ? entryParam->Kind() : ParamKind::Double;
        if (!EntryCharAccepted(kind, static_cast<uint32_t>(wParam)))
            return 0;
        break;
    }
    case WM_COMMAND:
        if (((wParam >> 16) & 0xFFFF) == 1)
        {
            ApplyEntryEvent(EntryEvent::BoxCommand);
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(entryBoxProc, box, message, wParam, lParam);
}

void IGraphicsWin::ApplyEntryText()
{
    if (!entryBox || !entryControl || !entryParam)
        return;
    char text[kEntryTextBytes] = {};
    SendMessageA(entryBox, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    text[sizeof text - 1] = '\0';
    const double value = EntryTextToValue(*entryParam, text);
    entryControl->SetValueFromUser(entryParam->ToNormalized(value));
}

void IGraphicsWin::CloseEntryBox()
{
    HWND box = entryBox;
    WNDPROC boxProc = entryBoxProc;
    // Cleared first: the messages the destruction causes (focus changes) find no open entry.
    ForgetEntry();
    if (box)
    {
        if (boxProc)
            SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxProc));
        DestroyWindow(box);
    }
    // Released only once the box that used it is gone.
    ReleaseEntryFont();
}

void IGraphicsWin::ForgetEntry()
{
    entryBox = nullptr;
    entryParam = nullptr;
    entryControl = nullptr;
    entryBoxProc = nullptr;
    entryState = EntryIdle;
}

void IGraphicsWin::ReleaseEntryFont()
{
    if (entryFont)
        DeleteObject(entryFont);
    entryFont = nullptr;
}
