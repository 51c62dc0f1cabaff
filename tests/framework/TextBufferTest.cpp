/*
 * Exercises a text buffer whose setters copy at most a given number of characters, stop at a zero
 * byte and add a terminator. The harder cases pass the buffer its own memory as the source, or
 * make the heap fail during growth.
 */
#include "TextBuffer.h"
#include "FailingAllocator.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(TextBuffer, NeverSetIsEmpty)
{
    TextBuffer text;
    EXPECT_STREQ(text.Get(), "");
    EXPECT_EQ(text.Size(), 0);
}

TEST(TextBuffer, SetTextStopsAtZeroOrMaxLength)
{
    TextBuffer text;
    text.SetText("abcdef", 4);
    EXPECT_STREQ(text.Get(), "abcd");
    // Size counts the terminating zero, so an empty text that was set has size 1 and a buffer
    // never set has 0.
    EXPECT_EQ(text.Size(), 5);
    EXPECT_EQ(text.Capacity(), 133) << "first growth to 5 bytes with granularity 128";

    const char withZero[] = {'x', 'y', 0, 'z', 0};
    text.SetText(withZero, 5);
    EXPECT_STREQ(text.Get(), "xy");
    EXPECT_EQ(text.Size(), 3);

    text.SetText("\0abc", 4);
    EXPECT_STREQ(text.Get(), "");
    EXPECT_EQ(text.Size(), 1);

    text.SetText(nullptr, 10);
    EXPECT_STREQ(text.Get(), "");
}

TEST(TextBuffer, SetTextFromItsOwnBlockSurvivesAMove)
{
    TextBuffer text;
    text.SetText("0123456789", 10);
    const std::string longer(300, 'q');
    text.SetText(longer.c_str(), 300); // grows the block
    // The source lies inside the block being resized, so its last 10 characters must survive any
    // shrinking or moving.
    text.SetText(text.Get() + 290, 10);
    EXPECT_STREQ(text.Get(), "qqqqqqqqqq");
    text.SetText("hello", 5);
    text.SetText(text.Get() + 1, 3); // overlapping source within the block
    EXPECT_STREQ(text.Get(), "ell");
}

TEST(TextBuffer, SetFormattedCutsAtMaxLength)
{
    TextBuffer text;
    text.SetFormatted(3, "%s%s", "ab", "cd");
    EXPECT_STREQ(text.Get(), "abc");
    EXPECT_EQ(text.Size(), 4);

    // The full result, "user preset 3", has 13 characters; the cut at 10 falls inside the first
    // argument.
    text.SetFormatted(10, "%s %d", "user preset", 3);
    EXPECT_STREQ(text.Get(), "user prese");

    text.SetFormatted(31, "%d-%d", 1, 2);
    EXPECT_STREQ(text.Get(), "1-2");
    EXPECT_EQ(text.Size(), 4);

    text.SetFormatted(5, "%s", "");
    EXPECT_STREQ(text.Get(), "");
    EXPECT_EQ(text.Size(), 1);
}

TEST(TextBuffer, NoMemoryKeepsTheOldText)
{
    TextBuffer text;
    text.SetText("keep", 10);
    // Starts failing only after "keep" has its memory.
    FailingAllocator fail;
    const std::string longer(500, 'x');
    text.SetText(longer.c_str(), 500);
    EXPECT_STREQ(text.Get(), "keep");
    text.SetFormatted(400, "%s", longer.c_str());
    EXPECT_STREQ(text.Get(), "keep");
}
} // namespace
