/*
 * Edits a short text in which the selection is either everything or nothing, so one flag describes
 * it. Start sets the limit and filter kind that later typing obeys. Type and Delete remove a
 * selection first through ReplaceSelection; past that point the caret is a plain index between 0
 * and the text's length.
 */
#include "EntryText.h"

#include "EntryLogic.h"

#include <algorithm>

void EntryText::Start(const char* initial, int32_t maxLength, ParamKind paramKind)
{
    limit = std::clamp(maxLength, 1, kMaxLength);
    kind = paramKind;
    text = initial ? initial : "";
    if (static_cast<int32_t>(text.size()) > limit)
        text.resize(static_cast<size_t>(limit));
    caret = static_cast<int32_t>(text.size());
    // Empty text is never selected, so a true result from ReplaceSelection means characters were
    // really removed.
    allSelected = !text.empty();
}

bool EntryText::ReplaceSelection()
{
    if (!allSelected)
        return false;
    text.clear();
    caret = 0;
    allSelected = false;
    return true;
}

bool EntryText::Type(uint32_t character)
{
    constexpr uint32_t kBackspace = 8;
    if (!EntryCharAccepted(kind, character))
        return false;
    if (character == kBackspace)
    {
        if (ReplaceSelection())
            return true;
        if (caret == 0)
            return false;
        text.erase(static_cast<size_t>(caret - 1), 1);
        --caret;
        return true;
    }
    // The whole selection goes, so a typed character always has room when one is selected.
    const bool replaced = ReplaceSelection();
    if (static_cast<int32_t>(text.size()) >= limit)
        return replaced;
    // The filter passes only ASCII characters, so the narrowing to char loses nothing.
    text.insert(text.begin() + caret, static_cast<char>(character));
    ++caret;
    return true;
}

bool EntryText::Delete()
{
    if (ReplaceSelection())
        return true;
    if (caret >= static_cast<int32_t>(text.size()))
        return false;
    // The caret stays put: deleting in "abc" at caret 1 leaves "ac" with the caret still at 1.
    text.erase(static_cast<size_t>(caret), 1);
    return true;
}

void EntryText::Left()
{
    if (allSelected)
        caret = 0; // as an edit control does: the caret goes to the selection's start
    else if (caret > 0)
        --caret;
    allSelected = false;
}

void EntryText::Right()
{
    // With everything selected the caret already stands at the end, where Start put it, so only
    // the selection is dropped.
    if (!allSelected && caret < static_cast<int32_t>(text.size()))
        ++caret;
    allSelected = false;
}

void EntryText::Home()
{
    caret = 0;
    allSelected = false;
}

void EntryText::End()
{
    caret = static_cast<int32_t>(text.size());
    allSelected = false;
}
