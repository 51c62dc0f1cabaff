#pragma once
// The text entry box's rules, free of any system header: which typed characters reach the box,
// how the box's text becomes a parameter value, and the small state machine that decides what
// the editor window and its redraw timer do while a box is open.
//
// The window thread owns all of it; the functions themselves are pure and safe on any thread.
#include "IEffectParam.h"

#include <cstdint>

// What the next timer tick does with an open entry box.
enum EntryState : int32_t
{
    EntryIdle = 0,    // nothing pending
    EntryFocused = 1, // the box received the focus through its replacement procedure
    EntryRedrawn = 2, // the editor was repainted around the open box on the last tick
    EntryCancel = 3,  // close the box without applying its text
    EntryCommit = 4,  // apply the text, then close the box
};

// Things that happen while an entry box may be open.
enum class EntryEvent : int32_t
{
    BoxFocus,           // the box's replacement procedure saw WM_SETFOCUS
    BoxKillFocus,       // ... WM_KILLFOCUS
    BoxEnter,           // ... Return pressed
    BoxEscape,          // ... Escape pressed
    BoxCommand,         // ... WM_COMMAND from an accelerator (high word 1)
    EditorPress,        // left or right button pressed in the editor window
    EditorMiddlePress,  // middle button pressed in the editor window
    EditorWheel,        // wheel turned over the editor window
    Tick,               // the redraw timer fired
    RepaintedAroundBox, // the tick repainted dirty controls while the box stayed open
};

// What the window does with the event once the state has been updated.
enum class EntryAction : int32_t
{
    Handle,  // no box is open: handle the message as usual
    Ignore,  // leave the message to the default window procedure
    Consume, // the state change was all; the message is answered with 0
    Apply,   // timer: read the box's text, give its value to the control, close the box
    Close,   // timer: close the box without applying anything
    Repaint, // timer: repaint the dirty controls
};

struct EntryStep
{
    EntryState state = EntryIdle;
    EntryAction action = EntryAction::Handle;
};

// The state machine. boxOpen tells whether an entry box exists; without one, editor events are
// handled as usual and every tick repaints.
//
// With a box open: Enter, the box losing the focus, an accelerator command and a press in the
// editor commit; Escape and a wheel turn cancel. Once the box has been seen taking the focus
// (EntryFocused) the editor ignores everything except a left or right press, which cancels; a
// tick in that state does nothing, so nothing is repainted until the box leaves it. A tick
// applies a commit, closes on a cancel, and otherwise repaints; a repaint around the open box
// makes the next tick skip (EntryRedrawn), so the editor is repainted on every second tick at
// most while a box is open.
EntryStep NextEntryStep(bool boxOpen, EntryState state, EntryEvent event);

// One redraw-timer tick, the same on every window layer: steps the state machine and runs what
// the step asks for (apply the typed value, then close; close; or repaint the dirty controls).
template <class ApplyEntry, class CloseEntry, class Repaint>
void RunEntryTick(bool boxOpen, EntryState& state, ApplyEntry applyEntry, CloseEntry closeEntry,
                  Repaint repaint)
{
    const EntryStep step = NextEntryStep(boxOpen, state, EntryEvent::Tick);
    state = step.state;
    switch (step.action)
    {
    case EntryAction::Apply:
        applyEntry();
        closeEntry();
        break;
    case EntryAction::Close:
        closeEntry();
        break;
    case EntryAction::Repaint:
        repaint();
        break;
    default:
        break;
    }
}

// Whether a typed character (a WM_CHAR code) reaches the box for a parameter of this kind.
// Backspace always does; digits, '+' and '-' do for every kind; '.' only for Double. Letters,
// space and every other control character (Return included, which a multi-line box would turn
// into a line break) are swallowed.
bool EntryCharAccepted(ParamKind kind, uint32_t character);

// The real value typed text stands for: the parameter's own rule, the one every format's
// text-to-value call follows (IEffectParam::ValueFromText). A parameter with display texts takes
// the value of the first one equal to the text (exact, case-sensitive); every other parameter the
// text's leading decimal number (optional sign, digits, one point, exponent), or 0 when there is
// none; "inf", "nan" and hexadecimal forms are not numbers, whatever was pasted into the box, so
// the result is always finite. A committed box always sets a value: a text the rule refuses (one
// equal to no display text) and a null text give 0.
inline double EntryTextToValue(const IEffectParam& param, const char* text)
{
    double value = 0.0;
    return param.ValueFromText(text, &value) ? value : 0.0;
}
