#pragma once
// The text of the X11 window's entry box and its editing: X11 has no edit control, so the box
// keeps its characters, caret and selection here and the window draws them. Typed characters
// pass the same filter as on Windows (EntryCharAccepted) and the same length limit. Free of any
// X11 header. Window thread.
#include "IEffectParam.h"

#include <cstdint>
#include <string>

class EntryText
{
public:
    // At most one less than the byte count the Windows box reads back when it commits.
    static constexpr int32_t kMaxLength = 31;

    // initial selected as a whole, the caret after it; limit clamped to 1..kMaxLength. A longer
    // initial text is cut to the limit.
    void Start(const char* initial, int32_t limit, ParamKind kind);

    // A typed character: replaces the selection or goes in at the caret when the kind's filter
    // accepts it and the limit leaves room. Backspace (8) deletes the selection or the character
    // before the caret. False when the text did not change.
    bool Type(uint32_t character);
    // The Delete key: the selection or the character after the caret.
    bool Delete();
    // Caret movement; any movement ends the selection.
    void Left();
    void Right();
    void Home();
    void End();

    const std::string& Text() const { return text; }
    int32_t Caret() const { return caret; }
    bool AllSelected() const { return allSelected; }
    int32_t Limit() const { return limit; }

private:
    bool ReplaceSelection();

    std::string text;
    int32_t caret = 0;
    bool allSelected = false;
    int32_t limit = kMaxLength;
    ParamKind kind = ParamKind::Double;
};
