/*
 * Checks the editing state of a text entry without any window: each test starts an EntryText with
 * an initial text, a length limit and a parameter kind, then applies edits in sequence, every step
 * relying on the text, caret and selection left by the one before.
 */
#include "EntryText.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kBackspace = 8;

TEST(EntryText, TypingReplacesTheSelectedInitialTextAndFollowsTheFilter)
{
    EntryText entry;
    entry.Start("40", 7, ParamKind::Double);
    EXPECT_TRUE(entry.AllSelected());
    EXPECT_EQ(entry.Caret(), 2);
    EXPECT_FALSE(entry.Type('a')) << "a letter is refused and the selection stays";
    EXPECT_TRUE(entry.AllSelected());
    EXPECT_TRUE(entry.Type('2'));
    EXPECT_TRUE(entry.Type('.'));
    EXPECT_TRUE(entry.Type('5'));
    EXPECT_FALSE(entry.Type(' '));
    EXPECT_EQ(entry.Text(), "2.5");

    EntryText toggle;
    toggle.Start("1", 7, ParamKind::Bool);
    EXPECT_FALSE(toggle.Type('.')) << "no decimal point for a two-state parameter";
    EXPECT_TRUE(toggle.Type('-'));
    EXPECT_EQ(toggle.Text(), "-");
}

TEST(EntryText, EditsAtTheCaretWithinTheLimit)
{
    EntryText entry;
    entry.Start("12", 4, ParamKind::Double);
    // End drops the initial selection, so the next character is appended to "12" instead of
    // replacing it.
    entry.End();
    EXPECT_TRUE(entry.Type('3'));
    EXPECT_TRUE(entry.Type('4'));
    EXPECT_FALSE(entry.Type('5')) << "four characters at most";
    EXPECT_EQ(entry.Text(), "1234");
    entry.Left();
    entry.Left();
    // Two steps left from 4 put the caret at 2: backspace takes the '2' and leaves the caret at 1,
    // where Delete then takes the '3'.
    EXPECT_TRUE(entry.Type(kBackspace));
    EXPECT_EQ(entry.Text(), "134");
    EXPECT_TRUE(entry.Delete());
    EXPECT_EQ(entry.Text(), "14");
    entry.Home();
    EXPECT_FALSE(entry.Type(kBackspace)) << "nothing before the caret";
    EXPECT_TRUE(entry.Type('-'));
    EXPECT_EQ(entry.Text(), "-14");
    entry.End();
    EXPECT_FALSE(entry.Delete()) << "nothing after the caret";

    EntryText selected;
    selected.Start("99", 7, ParamKind::Int);
    EXPECT_TRUE(selected.Type(kBackspace));
    EXPECT_EQ(selected.Text(), "") << "backspace takes the whole selection";
}

TEST(EntryText, LimitIsClampedAndLongInitialTextsAreCut)
{
    EntryText entry;
    entry.Start("123456789", 0, ParamKind::Double);
    EXPECT_EQ(entry.Limit(), 1);
    EXPECT_EQ(entry.Text(), "1");
    // Starting again discards the earlier text and limit; a null text counts as empty, which
    // leaves nothing to select.
    entry.Start(nullptr, 500, ParamKind::Double);
    EXPECT_EQ(entry.Limit(), EntryText::kMaxLength);
    EXPECT_EQ(entry.Text(), "");
    EXPECT_FALSE(entry.AllSelected());
}
} // namespace
