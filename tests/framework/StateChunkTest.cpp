/*
 * Checks the byte layout of a state chunk by writing values and comparing the raw bytes, then
 * reads them back through getters that take a position and return the next one, or -1. Text and
 * header reads are driven by tables of hand-made bytes, so that cut off or contradictory input can
 * be tried as well. One test puts a FailingAllocator in scope to see what a refused growth leaves
 * behind.
 */
#include "StateChunk.h"
#include "ChunkBytes.h"
#include "FailingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
TEST(StateChunk, PutsAreLittleEndianInTheirNativeWidth)
{
    StateChunk chunk;
    ASSERT_TRUE(chunk.PutInt32(-2));
    ASSERT_TRUE(chunk.PutDouble(40.0));
    ASSERT_TRUE(chunk.PutBool(true));
    ASSERT_TRUE(chunk.PutBool(false));
    // PutText returns the chunk's new size, not the bytes it added. Text is stored as a 4-byte
    // length and its characters without a terminating zero, hence 6 for "ab" and 20 in all.
    EXPECT_EQ(chunk.PutText("ab"), 4 + 8 + 2 + 6);
    // As an IEEE double 40.0 is 0x4044000000000000, so six zero bytes come before 0x44 and 0x40.
    EXPECT_EQ(BytesOf(chunk), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0,   0,
                                                    0x44, 0x40, 1,    0,    2, 0, 0, 0, 'a', 'b'}));
}

TEST(StateChunk, GetsReturnTheNextPositionOrMinusOne)
{
    StateChunk chunk;
    chunk.PutInt32(0x12345678);
    chunk.PutDouble(-3.25);
    chunk.PutBool(true);

    int32_t i = 0;
    double d = 0.0;
    bool b = false;
    EXPECT_EQ(chunk.GetInt32(&i, 0), 4);
    EXPECT_EQ(i, 0x12345678);
    EXPECT_EQ(chunk.GetDouble(&d, 4), 12);
    EXPECT_EQ(d, -3.25);
    EXPECT_EQ(chunk.GetBool(&b, 12), 13);
    EXPECT_TRUE(b);

    // The chunk holds 13 bytes, so an int at 10 or a double at 6 would end at 14, one byte too
    // far.
    i = 7;
    EXPECT_EQ(chunk.GetInt32(&i, 10), -1) << "runs past the end";
    EXPECT_EQ(i, 7) << "no value produced";
    EXPECT_EQ(chunk.GetDouble(&d, 6), -1);
    EXPECT_EQ(chunk.GetBool(&b, 13), -1);
    EXPECT_EQ(chunk.GetInt32(&i, -1), -1) << "a negative position fails at once";
    // Adding 4 to this position passes the int32_t maximum; a wrapped, negative sum would slip
    // through a plain comparison with the size.
    EXPECT_EQ(chunk.GetInt32(&i, 0x7FFFFFFE), -1) << "no overflow in position + width";
}

TEST(StateChunk, AppendChunkCopiesAllBytesWithoutLength)
{
    StateChunk a;
    StateChunk b;
    a.PutInt32(1);
    b.PutBool(true);
    b.PutBool(false);
    ASSERT_TRUE(a.AppendChunk(b));
    EXPECT_EQ(BytesOf(a), (std::vector<uint8_t>{1, 0, 0, 0, 1, 0}));
    // Source and destination are the same chunk here: the 6 bytes to copy are those held before
    // growth, and growing may move the block they are read from.
    ASSERT_TRUE(a.AppendChunk(a));
    EXPECT_EQ(a.Size(), 12);
    EXPECT_EQ(BytesOf(a)[6], 1);
}

TEST(StateChunk, PutsReportAFullHeapAndAppendNothing)
{
    StateChunk chunk;
    chunk.ResizeZeroed(3992); // the first block holds 4000 bytes
    StateChunk other;
    other.ResizeZeroed(16);
    // Declared after both resizes, since those need a working heap. From 3992 a text's length ends
    // at 3996, but its 8 characters would end at 4004.
    FailingAllocator fail;
    EXPECT_EQ(chunk.PutText("abcdefgh"), -1) << "the length fits the block, the bytes do not";
    EXPECT_EQ(chunk.Size(), 3992) << "the length is taken back";
    EXPECT_FALSE(chunk.AppendChunk(other));
    // This double fills the block to exactly 4000, so the puts after it must grow and fail.
    EXPECT_TRUE(chunk.PutDouble(5.0)) << "growth within the block needs no heap";
    EXPECT_FALSE(chunk.PutInt32(5));
    EXPECT_FALSE(chunk.PutDouble(5.0));
    EXPECT_EQ(chunk.Size(), 4000);
}

struct TextCase
{
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t position;
    int32_t expectedPosition;
    const char* expectedText; // the buffer starts as "prev"
};

class GetText : public testing::TestWithParam<TextCase>
{
};

TEST_P(GetText, FollowsTheStoredLength)
{
    const TextCase& c = GetParam();
    StateChunk chunk;
    CopyInto(chunk, c.bytes);
    TextBuffer buffer;
    // A known old text tells a read that leaves the buffer alone from one that stores an empty
    // string.
    buffer.SetText("prev", 10);
    EXPECT_EQ(chunk.GetText(&buffer, c.position), c.expectedPosition) << c.what;
    EXPECT_STREQ(buffer.Get(), c.expectedText) << c.what;
}

// The returned position follows the stored length even where the text stops earlier: "zero inside"
// yields "ab" but moves on to 4 + 4 = 8. The negative length is -8, which would put the end before
// the start and so pass a check against the size alone.
INSTANTIATE_TEST_SUITE_P(
    StateChunk, GetText,
    testing::Values(TextCase{"plain", {3, 0, 0, 0, 'a', 'b', 'c'}, 0, 7, "abc"},
                    TextCase{"from an offset", {9, 2, 0, 0, 0, 'x', 'y'}, 1, 7, "xy"},
                    TextCase{"zero inside", {4, 0, 0, 0, 'a', 'b', 0, 'd', 1}, 0, 8, "ab"},
                    TextCase{"leading zero", {2, 0, 0, 0, 0, 'q'}, 0, 6, ""},
                    TextCase{"length 0 keeps the buffer", {0, 0, 0, 0}, 0, 4, "prev"},
                    TextCase{"length past the data", {5, 0, 0, 0, 'a', 'b'}, 0, -1, "prev"},
                    TextCase{"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, 0, -1, "prev"},
                    TextCase{"negative length", {0xF8, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'}, 0, -1, "prev"},
                    TextCase{"no room for the length", {1, 0, 0}, 0, -1, "prev"},
                    TextCase{"negative position", {1, 0, 0, 0, 'a'}, -1, -1, "prev"}));

TEST(StateChunk, GetTextCutsToTheLimit)
{
    StateChunk chunk;
    const std::string name(300, 'n');
    chunk.PutText(name.c_str());
    TextBuffer buffer;
    EXPECT_EQ(chunk.GetText(&buffer, 0), 304) << "reading continues after all L bytes";
    EXPECT_EQ(std::string(buffer.Get()), std::string(255, 'n'));
}

struct HeaderCase
{
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t expectedVersion;
    int32_t expectedPosition;
};

class ChunkHeader : public testing::TestWithParam<HeaderCase>
{
};

TEST_P(ChunkHeader, ReadsMagicAndVersion)
{
    const HeaderCase& c = GetParam();
    StateChunk chunk;
    CopyInto(chunk, c.bytes);
    int32_t position = 0;
    EXPECT_EQ(ReadChunkHeader(chunk, &position), c.expectedVersion) << c.what;
    EXPECT_EQ(position, c.expectedPosition) << c.what;
}

// Without the magic the position stays at 0 and the version is 0, so the data can be read as bare
// state. With the magic but a cut version the position becomes -1.
INSTANTIATE_TEST_SUITE_P(
    StateChunk, ChunkHeader,
    testing::Values(HeaderCase{"header", {0x74, 0x66, 0x66, 0x70, 0, 0, 1, 0, 9}, 0x10000, 8},
                    HeaderCase{"bare state", std::vector<uint8_t>(40, 0), 0, 0},
                    HeaderCase{"magic and 2 bytes", {0x74, 0x66, 0x66, 0x70, 0, 0}, 0, -1},
                    HeaderCase{"too short for the magic", {0x74, 0x66}, 0, 0},
                    HeaderCase{"empty", {}, 0, 0}));

// Writing a header drops what the chunk held, so it has to come before the other puts.
TEST(StateChunk, WriteChunkHeaderReplacesTheContents)
{
    StateChunk chunk;
    chunk.PutDouble(1.0);
    ASSERT_TRUE(WriteChunkHeader(chunk));
    EXPECT_EQ(BytesOf(chunk), (std::vector<uint8_t>{0x74, 0x66, 0x66, 0x70, 0, 0, 1, 0}));
}
} // namespace
