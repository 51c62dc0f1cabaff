#include "EntryLogic.h"

EntryStep NextEntryStep(bool boxOpen, EntryState state, EntryEvent event)
{
    if (!boxOpen)
    {
        // Box messages cannot come without a box; the editor works as usual.
        if (event == EntryEvent::Tick)
            return {state, EntryAction::Repaint};
        if (event == EntryEvent::RepaintedAroundBox)
            return {state, EntryAction::Consume};
        return {state, EntryAction::Handle};
    }

    switch (event)
    {
    case EntryEvent::BoxFocus:
        return {EntryFocused, EntryAction::Consume};
    case EntryEvent::BoxKillFocus:
    case EntryEvent::BoxEnter:
    case EntryEvent::BoxCommand:
        return {EntryCommit, EntryAction::Consume};
    case EntryEvent::BoxEscape:
        return {EntryCancel, EntryAction::Consume};
    case EntryEvent::EditorPress:
        // From EntryIdle a press gives EntryCommit, and the following tick returns Apply with
        // EntryIdle, so the text is applied once.
        return {state == EntryFocused ? EntryCancel : EntryCommit, EntryAction::Consume};
    case EntryEvent::EditorMiddlePress:
        if (state == EntryFocused)
            return {state, EntryAction::Ignore};
        return {EntryCommit, EntryAction::Consume};
    case EntryEvent::EditorWheel:
        if (state == EntryFocused)
            return {state, EntryAction::Ignore};
        return {EntryCancel, EntryAction::Consume};
    case EntryEvent::Tick:
        switch (state)
        {
        case EntryIdle:
            return {EntryIdle, EntryAction::Repaint};
        case EntryFocused:
            return {EntryFocused, EntryAction::Ignore};
        case EntryCommit:
            return {EntryIdle, EntryAction::Apply};
        case EntryCancel:
            return {EntryIdle, EntryAction::Close};
        // Spends the skipped tick: repaint, then this Consume back to EntryIdle, then repaint
        // again.
        case EntryRedrawn:
        default:
            return {EntryIdle, EntryAction::Consume};
        }
    case EntryEvent::RepaintedAroundBox:
        return {EntryRedrawn, EntryAction::Consume};
    }
    return {state, EntryAction::Ignore};
}

bool EntryCharAccepted(ParamKind kind, uint32_t character)
{
    constexpr uint32_t kBackspace = 8;
    if (character == kBackspace)
        return true;
    // Each character is judged alone, without its position, so "1-2" can be typed;
    // EntryTextToValue then reads only its leading 1.
    if ((character >= '0' && character <= '9') || character == '+' || character == '-')
        return true;
    return character == '.' && kind == ParamKind::Double;
}
