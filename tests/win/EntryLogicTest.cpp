// The entry box's rules: the character filter per parameter kind, the state machine that the
// window and its timer follow, and how typed text becomes a value.
#include "EntryLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
TEST(EntryFilter, CharactersPerParameterKind)
{
    struct Case
    {
        uint32_t character;
        bool integerKinds; // Bool, Int, Enum
        bool doubleKind;
    };
    // '/' and ':' are the neighbours of '0' and '9' in the character set, so they catch a digit
    // range that is one too wide. 'e' is refused while typing although the text conversion reads
    // exponents: such text can still come in by pasting.
    const Case cases[] = {
        {'0', true, true},    {'5', true, true},   {'9', true, true},    {'+', true, true},
        {'-', true, true},    {8, true, true}, // backspace
        {'.', false, true},                    // only continuous values have a point
        {',', false, false},  {'e', false, false}, {'E', false, false},  {'a', false, false},
        {'Z', false, false},  {' ', false, false}, {'\r', false, false}, {'\n', false, false},
        {'\t', false, false}, {27, false, false},  {127, false, false},  {0, false, false},
        {0xE9, false, false}, {'/', false, false}, {':', false, false},
    };
    for (const Case& c : cases)
    {
        for (ParamKind kind : {ParamKind::Bool, ParamKind::Int, ParamKind::Enum})
            EXPECT_EQ(EntryCharAccepted(kind, c.character), c.integerKinds)
                << "char " << c.character << " kind " << static_cast<int>(kind);
        EXPECT_EQ(EntryCharAccepted(ParamKind::Double, c.character), c.doubleKind) << "char " << c.character;
    }
}

// One row of the transition table: the box, state and event that go in, and the state and action
// that must come out.
struct StepCase
{
    const char* name;
    bool boxOpen;
    EntryState state;
    EntryEvent event;
    EntryState next;
    EntryAction action;
};

// GoogleTest finds this overload through the namespace of StepCase, so it has to stay beside the
// struct. Without it, a failing case would be printed as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class EntrySteps : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(EntrySteps, Transition)
{
    const StepCase& c = GetParam();
    const EntryStep step = NextEntryStep(c.boxOpen, c.state, c.event);
    EXPECT_EQ(step.state, c.next);
    // Compared as integers so that a failure shows readable numbers for the scoped enum.
    EXPECT_EQ(static_cast<int>(step.action), static_cast<int>(c.action));
}

using E = EntryEvent;
using A = EntryAction;
// Events in the box do not apply or close anything themselves; they leave a state for the next
// tick. Enter, for example, gives EntryCommit, and the tick then answers Apply and returns to
// EntryIdle. The function at the end turns each row's name into the test's name, so names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    StateMachine, EntrySteps,
    ::testing::Values(
        // Without a box the editor works as usual and every tick repaints.
        StepCase{"NoBoxPress", false, EntryIdle, E::EditorPress, EntryIdle, A::Handle},
        StepCase{"NoBoxMiddle", false, EntryIdle, E::EditorMiddlePress, EntryIdle, A::Handle},
        StepCase{"NoBoxWheel", false, EntryIdle, E::EditorWheel, EntryIdle, A::Handle},
        StepCase{"NoBoxTick", false, EntryIdle, E::Tick, EntryIdle, A::Repaint},
        // Events in the box.
        StepCase{"FocusArrives", true, EntryIdle, E::BoxFocus, EntryFocused, A::Consume},
        StepCase{"FocusLeaves", true, EntryFocused, E::BoxKillFocus, EntryCommit, A::Consume},
        StepCase{"Enter", true, EntryIdle, E::BoxEnter, EntryCommit, A::Consume},
        StepCase{"EnterWhenFocused", true, EntryFocused, E::BoxEnter, EntryCommit, A::Consume},
        StepCase{"Escape", true, EntryFocused, E::BoxEscape, EntryCancel, A::Consume},
        StepCase{"Command", true, EntryIdle, E::BoxCommand, EntryCommit, A::Consume},
        // Presses in the editor: commit unless the box was seen taking the focus.
        StepCase{"PressCommits", true, EntryIdle, E::EditorPress, EntryCommit, A::Consume},
        StepCase{"PressAfterRedraw", true, EntryRedrawn, E::EditorPress, EntryCommit, A::Consume},
        StepCase{"PressWhenFocusedCancels", true, EntryFocused, E::EditorPress, EntryCancel, A::Consume},
        StepCase{"MiddleCommits", true, EntryIdle, E::EditorMiddlePress, EntryCommit, A::Consume},
        StepCase{"MiddleWhenFocusedIgnored", true, EntryFocused, E::EditorMiddlePress, EntryFocused,
                 A::Ignore},
        StepCase{"WheelCancels", true, EntryIdle, E::EditorWheel, EntryCancel, A::Consume},
        StepCase{"WheelWhenFocusedIgnored", true, EntryFocused, E::EditorWheel, EntryFocused, A::Ignore},
        // Ticks.
        StepCase{"TickAppliesCommit", true, EntryCommit, E::Tick, EntryIdle, A::Apply},
        StepCase{"TickClosesCancel", true, EntryCancel, E::Tick, EntryIdle, A::Close},
        StepCase{"TickRepaintsWhenIdle", true, EntryIdle, E::Tick, EntryIdle, A::Repaint},
        StepCase{"TickAfterRedrawSkips", true, EntryRedrawn, E::Tick, EntryIdle, A::Consume},
        StepCase{"TickWhenFocusedWaits", true, EntryFocused, E::Tick, EntryFocused, A::Ignore},
        StepCase{"RepaintAroundBox", true, EntryIdle, E::RepaintedAroundBox, EntryRedrawn, A::Consume}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Repaints around an open box alternate with skipped ticks: at most every second tick draws.
TEST(EntrySequence, RepaintsOnEverySecondTickWhileTheBoxIsOpen)
{
    // Tick 0 finds EntryIdle and repaints, and the reported repaint leads to EntryRedrawn. Tick 1
    // is consumed and leads back to EntryIdle. Ten ticks are five such pairs, so the count is 5
    // and the state ends where it began.
    EntryState state = EntryIdle;
    int repaints = 0;
    for (int tick = 0; tick < 10; ++tick)
    {
        EntryStep step = NextEntryStep(true, state, EntryEvent::Tick);
        state = step.state;
        if (step.action == EntryAction::Repaint)
        {
            ++repaints;
            state = NextEntryStep(true, state, EntryEvent::RepaintedAroundBox).state; // something was dirty
        }
    }
    EXPECT_EQ(repaints, 5);
    EXPECT_EQ(state, EntryIdle);
}

TEST(EntrySequence, EscapeThenClickBeforeTheTickStillCommits)
{
    // The last event before the tick decides, as in the window's message order.
    EntryState state = NextEntryStep(true, EntryIdle, EntryEvent::BoxEscape).state;
    // The press replaces the cancel that Escape left, so the tick applies the text instead of
    // closing the box without it.
    state = NextEntryStep(true, state, EntryEvent::EditorPress).state;
    EXPECT_EQ(NextEntryStep(true, state, EntryEvent::Tick).action, EntryAction::Apply);
}

class EntryText : public ::testing::Test
{
protected:
    EntryText()
    {
        gain.DefineDouble("Gain", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
        bypass.DefineBool("Bypass", false, "");
        mode.DefineBool("Mode", false, "");
        mode.AddDisplayText(2, "auto");
        ratio.DefineDouble("Ratio", 4.0, 1.0, 20.0, 0.1, ":1", 1.0);
        ratio.AddDisplayText(20, "limit");
    }
    IEffectParam gain;
    IEffectParam bypass;
    IEffectParam mode;
    IEffectParam ratio; // a continuous value with a display text of its own
    IEffectParam blank; // left undefined: whole numbers from 0 to 1, no texts
};

TEST_F(EntryText, ContinuousValuesTakeTheLeadingDecimalNumberOnly)
{
    struct Case
    {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12.5", 12.5},
        {"-3", -3.0},
        {"+4.25", 4.25},
        {".5", 0.5},
        {"7.", 7.0},
        {"1e1", 10.0},
        {"2.5E-1", 0.25},
        {"  6", 6.0},
        {"3dB", 3.0},
        {"1.2.3", 1.2},
        {"4e", 4.0},
        {"5e+", 5.0},
        {"", 0.0},
        {"-", 0.0},
        {".", 0.0},
        {"+-1", 0.0},
        {"abc", 0.0},
        // Pasted text never yields a non-finite or hexadecimal reading.
        {"inf", 0.0},
        {"-infinity", 0.0},
        {"nan", 0.0},
        {"NAN(1)", 0.0},
        {"0x10", 0.0},
        {"0x1p3", 0.0},
        {"1e999", 1.7976931348623157e308},
        {"-1e999", -1.7976931348623157e308},
        {"1e-999", 0.0},
    };
    for (const Case& c : cases)
    {
        const double v = EntryTextToValue(gain, c.text);
        EXPECT_TRUE(std::isfinite(v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(EntryTextToValue(gain, nullptr), 0.0);
    // A parameter of whole numbers reads numbers the same way (the control limits and snaps).
    EXPECT_EQ(EntryTextToValue(blank, "42"), 42.0);
    EXPECT_EQ(EntryTextToValue(blank, "x"), 0.0);
}

TEST_F(EntryText, TwoStateAndEnumeratedValuesComeFromTheDisplayTexts)
{
    EXPECT_EQ(EntryTextToValue(bypass, "on"), 1.0);
    EXPECT_EQ(EntryTextToValue(bypass, "off"), 0.0);
    EXPECT_EQ(EntryTextToValue(bypass, "1"), 0.0);  // digits are not display texts
    EXPECT_EQ(EntryTextToValue(bypass, "On"), 0.0); // case-sensitive
    EXPECT_EQ(EntryTextToValue(bypass, "on "), 0.0);
    EXPECT_EQ(EntryTextToValue(mode, "auto"), 2.0);
    EXPECT_EQ(EntryTextToValue(mode, "2"), 0.0);
}

// The box takes a typed text by the parameter's own rule, the one a host's text reaches every
// format by (IEffectParam::ValueFromText): the same text gives the same value in the editor and in
// every host. A text that rule refuses still commits, as 0.
TEST_F(EntryText, TypedTextsTakeTheValueEveryFormatGivesThem)
{
    struct Case
    {
        const IEffectParam& param;
        const char* text;
        double value;     // what the box sets
        bool formatsTake; // whether a host's text-to-value call takes the text
    };
    const Case cases[] = {
        {gain, "-3.5", -3.5, true},
        {gain, "99", 99.0, true}, // not limited here: the control limits what it sets
        {gain, "3 dB", 3.0, true},
        {gain, "loud", 0.0, true},
        {gain, "", 0.0, true},
        {blank, "1", 1.0, true},
        {bypass, "on", 1.0, true},
        {bypass, "off", 0.0, true},
        {bypass, "1", 0.0, false},
        {bypass, "ON", 0.0, false},
        {mode, "auto", 2.0, true},
        {mode, "on", 1.0, true},
        {mode, "2", 0.0, false},
        // A parameter with display texts takes those alone, in the box as from a host.
        {ratio, "limit", 20.0, true},
        {ratio, "8", 0.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.param.Name()) + " \"" + c.text + '"');
        EXPECT_EQ(EntryTextToValue(c.param, c.text), c.value);
        double fromHost = -1.0;
        EXPECT_EQ(c.param.ValueFromText(c.text, &fromHost), c.formatsTake);
        if (c.formatsTake)
        {
            EXPECT_EQ(fromHost, c.value);
        }
    }
}
} // namespace
